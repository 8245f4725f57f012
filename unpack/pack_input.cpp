#include "unpack/pack_input.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/file.h"
#include "unpack/arguments.h"
#include "unpack/name_text.h"
#include "unpack/reserved_memory.h"
#include "unpack/standard_streams.h"

namespace scrpack {
namespace unpack {
namespace {

// No entry can reach past this byte, so the packer never writes a longer
// pack.
constexpr size_t kLongestPack = INT32_MAX;
// Read from standard input at a time.
constexpr size_t kPiece = size_t{1} << 20;

// Standard input's bytes, held once for the rest of the process: the
// reader views them in place. Standard input can be read only once anyway.
std::unique_ptr<ReservedMemory> g_standardInput;

// Standard input to its end, into memory reserved for the longest pack
// and one byte more, so that it grows without a copy and an endless input
// is refused as soon as it is longer than any pack.
PackError readAll(const unsigned char** bytes, size_t* size,
                  std::string* detail) {
  if (g_standardInput) {
    // A reader may still view the bytes of the first read.
    *detail = "cannot be read twice";
    return PackError::kCannotRead;
  }
  g_standardInput = std::make_unique<ReservedMemory>(kLongestPack + 1);
  ReservedMemory& memory = *g_standardInput;
  if (!memory.data()) {
    *detail = "cannot be read: no memory left to hold it";
    return PackError::kCannotRead;
  }
  size_t total = 0;
  for (;;) {
    const size_t want = std::min(kPiece, memory.capacity() - total);
    if (want == 0) {
      g_standardInput.reset();
      *detail = "longer than any pack (2 GiB)";
      return PackError::kCannotRead;
    }
    if (!memory.use(total + want)) {
      g_standardInput.reset();
      *detail = "cannot be read: no memory left to hold it";
      return PackError::kCannotRead;
    }
    const long long got =
        readStandardInput(memory.data() + total, want, detail);
    if (got == 0) break;
    if (got < 0) {
      g_standardInput.reset();
      *detail = "cannot be read: " + *detail;
      return PackError::kCannotRead;
    }
    total += static_cast<size_t>(got);
  }
  *bytes = memory.data();
  *size = total;
  return PackError::kNone;
}

}  // namespace

std::string shownPackName(const std::string& pack) {
  return pack == kStandardInputPack ? "standard input" : shownName(pack);
}

PackError openPackSource(const std::string& pack, PackReader* reader,
                         std::string* detail) {
  detail->clear();
  if (pack != kStandardInputPack) {
    return reader->open(platform::systemPath(pack));
  }
  if (standardInputIsTerminal()) {
    *detail = "is a terminal; pipe a pack into it";
    return PackError::kCannotOpen;
  }
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  const PackError error = readAll(&bytes, &size, detail);
  if (error != PackError::kNone) return error;
  return reader->openView(bytes, size);
}

std::string openFailure(PackError error, const std::string& detail) {
  return detail.empty() ? describePackFailure(error) : detail;
}

}  // namespace unpack
}  // namespace scrpack
