// PackReader and the check rules on arbitrary bytes as a pack, held three
// ways (copied, borrowed in place, and mapped from a file): no crash, no
// read outside the pack, and what is read or viewed is the pack's own bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "reader/pack_reader.h"
#include "unpack/check_rules.h"

namespace {

// The file that the mapped reader opens, rewritten for every input.
class PackFile {
 public:
  // The temporary file's name carries this object's address, so two PackFile objects in one
  // process never share a file.
  PackFile()
      : path_(std::filesystem::temp_directory_path() /
              ("scrpack_fuzz_" +
               std::to_string(reinterpret_cast<uintptr_t>(this)) + ".pack")) {}
  // The error_code overload keeps the destructor from throwing when the file is already gone or
  // cannot be removed.
  ~PackFile() {
    std::error_code error;
    std::filesystem::remove(path_, error);
  }
  const std::filesystem::path& write(const uint8_t* data, size_t size) {
    // Truncating drops whatever a longer earlier input left in the file.
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data),
              static_cast<std::streamsize>(size));
    // Flushing before returning puts every byte of this input in the file before the mapped reader
    // opens the path.
    FUZZ_CHECK(out.flush());
    return path_;
  }

 private:
  std::filesystem::path path_;
};

void checkReader(const scrpack::PackReader& pack, const uint8_t* data,
                 size_t size) {
  FUZZ_CHECK(pack.length() == static_cast<int64_t>(size));
  FUZZ_CHECK(pack.items().size() <= 31);
  for (const scrpack::PackItem& item : pack.items()) {
    // Every name the packer could store is found, first slot first.
    const scrpack::PackItem* found = pack.find(item.name);
    // A name is storable when it is at most 39 bytes and holds no ASCII capital letter; for such a
    // name find() must return an item with the same name at this slot or an earlier one, so among
    // duplicates the first slot wins.
    const bool storable =
        item.name.size() <= 39 &&
        std::none_of(item.name.begin(), item.name.end(),
                     [](char c) { return c >= 'A' && c <= 'Z'; });
    FUZZ_CHECK(!storable || (found != nullptr && found->name == item.name &&
                             found->slot <= item.slot));
    std::vector<unsigned char> bytes;
    const scrpack::PackError error = pack.read(item, &bytes);
    scrpack::PackView view;
    const scrpack::PackError viewError = pack.view(item, &view);
    // An entry reaching past the pack must be refused by both read() and view() with kOutOfRange,
    // leaving no bytes and a null view.
    if (!pack.inRange(item)) {
      FUZZ_CHECK(error == scrpack::PackError::kOutOfRange && bytes.empty());
      FUZZ_CHECK(viewError == scrpack::PackError::kOutOfRange &&
                 view.data == nullptr);
      continue;
    }
    FUZZ_CHECK(error == scrpack::PackError::kNone);
    FUZZ_CHECK(viewError == scrpack::PackError::kNone);
    FUZZ_CHECK(bytes.size() == static_cast<size_t>(item.size));
    FUZZ_CHECK(view.size == bytes.size());
    // Both copies are compared with the input at item.offset, so every holding of the pack serves
    // the same bytes.
    FUZZ_CHECK(bytes.empty() || std::memcmp(bytes.data(), data + item.offset,
                                            bytes.size()) == 0);
    FUZZ_CHECK(view.size == 0 ||
               std::memcmp(view.data, data + item.offset, view.size) == 0);
    unsigned char middle[4];
    // For an entry of 10 bytes, start is 5 and count is 4; the second read asks for 10 bytes from
    // offset 5, five past the entry's end, and must give kOutsideEntry.
    const int64_t start = item.size / 2;
    const size_t count =
        static_cast<size_t>(item.size - start < 4 ? item.size - start : 4);
    FUZZ_CHECK(pack.read(item, start, middle, count) ==
               scrpack::PackError::kNone);
    FUZZ_CHECK(pack.read(item, start, middle,
                         5 + static_cast<size_t>(item.size - start)) ==
               scrpack::PackError::kOutsideEntry);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so one file per process is rewritten for each input and removed when the process
  // exits.
  static PackFile file;
  scrpack::PackReader copied;
  scrpack::PackReader borrowed;
  scrpack::PackReader mapped;
  // The same bytes opened three ways must give the same error.
  const scrpack::PackError error = copied.openBytes(data, size);
  FUZZ_CHECK(borrowed.openView(data, size) == error);
  FUZZ_CHECK(mapped.open(file.write(data, size)) == error);
  // A refused input must be under 1536 bytes and leave no items, and the mapped reader must not
  // stay open.
  if (error != scrpack::PackError::kNone) {
    FUZZ_CHECK(size < 1536 && copied.items().empty() &&
               mapped.items().empty() && !mapped.isOpen());
    return 0;
  }
  checkReader(copied, data, size);
  checkReader(borrowed, data, size);
  checkReader(mapped, data, size);
  // Each finding of the check rules on a readable pack must carry a message and a slot from 0 to
  // 31.
  for (const scrpack::unpack::Finding& finding :
       scrpack::unpack::checkPack(copied)) {
    FUZZ_CHECK(!finding.message.empty() && finding.slot >= 0 &&
               finding.slot < 32);
  }
  return 0;
}
