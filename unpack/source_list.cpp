#include "unpack/source_list.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "list/list_reader.h"
#include "platform/file.h"

namespace scrpack {
namespace unpack {
namespace {

// A list file in memory, for the packer's own list reader.
class MemoryFile final : public platform::FileHandle {
 public:
  explicit MemoryFile(const std::string& bytes) : bytes_(bytes) {}
  int64_t length() override { return static_cast<int64_t>(bytes_.size()); }
  size_t readAt(int64_t position, void* buffer, size_t count) override {
    if (position < 0 || static_cast<uint64_t>(position) >= bytes_.size()) {
      return 0;
    }
    const size_t at = static_cast<size_t>(position);
    const size_t n = std::min(count, bytes_.size() - at);
    std::memcpy(buffer, bytes_.data() + at, n);
    return n;
  }
  size_t writeAt(int64_t, const void*, size_t) override { return 0; }
  bool sync() override { return true; }
  bool resize(int64_t) override { return false; }
  platform::FileId id() override { return {}; }

 private:
  std::string bytes_;
};

}  // namespace

std::string listText(const std::vector<std::string>& names) {
  std::string list;
  if (!names.empty()) {
    // A first name that starts like a byte order mark would be taken for
    // one: a UTF-8 mark before it is taken instead, and only it.
    const std::string& first = names.front();
    const bool markLike = first.compare(0, 3, "\xEF\xBB\xBF") == 0 ||
                          first.compare(0, 2, "\xFF\xFE") == 0 ||
                          first.compare(0, 2, "\xFE\xFF") == 0;
    if (markLike) list += "\xEF\xBB\xBF";
  }
  for (const std::string& name : names) {
    list += name;
    // A line drops one CR before its LF, after the CR LF that the reader
    // turns into LF: a name's own last CR needs one more.
    if (!name.empty() && name.back() == '\r') list += "\r\r";
    list += '\n';
  }
  return list;
}

std::vector<std::string> listedNames(const std::string& list) {
  ListReader reader;
  reader.open(std::make_unique<MemoryFile>(list));
  std::vector<std::string> names;
  while (!reader.atEnd()) names.push_back(reader.readName());
  return names;
}

}  // namespace unpack
}  // namespace scrpack
