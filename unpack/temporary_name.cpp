#include "unpack/temporary_name.h"

#include <cstddef>

namespace scrpack {
namespace unpack {
namespace {

constexpr char kPrefix[] = ".";
constexpr char kSuffix[] = ".scrunpack-part";
// Room in a file name of 255 bytes for the rest of the temporary name.
constexpr size_t kKeptBytes = 160;

// |name| cut to at most |limit| bytes, never inside a UTF-8 sequence.
std::string cut(const std::string& name, size_t limit) {
  if (name.size() <= limit) return name;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
    --end;
  }
  return name.substr(0, end);
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string temporaryName(const std::string& name, unsigned long process,
                          int attempt) {
  return kPrefix + cut(name, kKeptBytes) + "." + std::to_string(process) + "-" +
         std::to_string(attempt) + kSuffix;
}

bool isTemporaryName(const std::string& name) {
  if (name.size() <= sizeof kSuffix || name.compare(0, 1, kPrefix) != 0 ||
      !endsWith(name, kSuffix)) {
    return false;
  }
  // ".NAME.PROCESS-ATTEMPT" before the suffix.
  const std::string rest = name.substr(0, name.size() - (sizeof kSuffix - 1));
  const size_t dot = rest.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string numbers = rest.substr(dot + 1);
  const size_t dash = numbers.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == numbers.size()) {
    return false;
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i != dash && (numbers[i] < '0' || numbers[i] > '9')) return false;
  }
  return true;
}

}  // namespace unpack
}  // namespace scrpack
