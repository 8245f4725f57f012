// Loads one picture from a pack: the example in the README.
#include <cstdio>

#include "reader/pack_reader.h"

int main() {
  scrpack::PackReader pack;
  const scrpack::PackError error = pack.open("velkoscr");
  if (error != scrpack::PackError::kNone) {
    std::printf("velkoscr: %s\n", scrpack::describePackFailure(error).c_str());
    return 1;
  }
  for (const scrpack::PackItem& item : pack.items())
    std::printf("slot %d: %d bytes\n", item.slot, static_cast<int>(item.size));
  scrpack::PackView jpeg;  // the bytes in place, while the pack is open
  const scrpack::PackItem* sun = pack.find("Sun.jpg");  // as listed
  if (sun && pack.view(*sun, &jpeg) == scrpack::PackError::kNone)
    std::printf("sun.jpg: %zu bytes, ready to decode\n", jpeg.size);
  return 0;
}
