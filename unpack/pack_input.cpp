#include "unpack/pack_input.h"

#include <cstdint>
#include <list>
#include <vector>

#include "platform/file.h"
#include "unpack/arguments.h"
#include "unpack/name_text.h"
#include "unpack/standard_streams.h"

namespace scrpack {
namespace unpack {
namespace {

// No entry can reach past this byte, so the packer never writes a longer
// pack.
constexpr size_t kLongestPack = INT32_MAX;

// Standard input to its end. In blocks, put together once at the end: a
// vector grown as it goes would hold up to three times the pack at its last
// growth.
PackError readAll(std::vector<unsigned char>* bytes, std::string* detail) {
  constexpr size_t kBlock = size_t{1} << 20;
  std::list<std::vector<unsigned char>> blocks;
  size_t total = 0;
  for (;;) {
    if (blocks.empty() || blocks.back().size() == kBlock) {
      blocks.emplace_back();
      blocks.back().reserve(kBlock);
    }
    std::vector<unsigned char>& block = blocks.back();
    const size_t used = block.size();
    block.resize(kBlock);
    const long long got =
        readStandardInput(block.data() + used, kBlock - used, detail);
    block.resize(used + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got == 0) break;
    if (got < 0) {
      *detail = "cannot be read: " + *detail;
      return PackError::kCannotRead;
    }
    total += static_cast<size_t>(got);
    if (total > kLongestPack) {
      *detail = "longer than any pack (2 GiB)";
      return PackError::kCannotRead;
    }
  }
  bytes->clear();
  bytes->reserve(total);
  for (; !blocks.empty(); blocks.pop_front()) {
    bytes->insert(bytes->end(), blocks.front().begin(), blocks.front().end());
  }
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
  std::vector<unsigned char> bytes;
  const PackError error = readAll(&bytes, detail);
  if (error != PackError::kNone) return error;
  return reader->openBytes(bytes.data(), bytes.size());
}

std::string openFailure(PackError error, const std::string& detail) {
  return detail.empty() ? describePackFailure(error) : detail;
}

}  // namespace unpack
}  // namespace scrpack
