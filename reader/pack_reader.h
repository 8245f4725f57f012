// Reads the pack file "velkoscr" that scrpack writes: its directory and the
// contents of its entries. This header needs nothing but the C++17 standard
// library; reader/scrpack_reader.h offers the same to C and other languages.
//
// Packs may come from anywhere. Every operation checks the pack's own
// numbers against its real length first: a damaged or hostile pack gives an
// error value, never an exception, a read outside the pack, or an
// allocation larger than the pack.
//
//   scrpack::PackReader pack;
//   if (pack.open("velkoscr") != scrpack::PackError::kNone) ...
//   const scrpack::PackItem* item = pack.find("Title.JPG");
//   scrpack::PackView jpeg;  // the bytes in place, no copy
//   if (item && pack.view(*item, &jpeg) == scrpack::PackError::kNone) ...
//
// Threads: every const member function of an open reader (items, find,
// view, read, ...) may be called from any number of threads at once; reads
// are positioned and share no stream state. open, openBytes, openView,
// close and moving the reader must not overlap with any other use of it.
#ifndef SCRPACK_READER_PACK_READER_H_
#define SCRPACK_READER_PACK_READER_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace scrpack {

enum class PackError {
  kNone = 0,
  kCannotOpen,    // the file could not be opened, or is not a file
  kCannotRead,    // reading the file failed
  kTooShort,      // shorter than the directory: not a pack
  kNotOpen,       // no pack is open
  kOutOfRange,    // the entry lies outside the pack's data area
  kOutsideEntry,  // the bytes asked for lie outside the entry
};

// A short English description, e.g. "the pack is shorter than its
// directory".
const char* describePackError(PackError error);

// Why the latest kCannotOpen or kCannotRead returned on the calling thread
// happened, as errno does: the system's error number (errno on POSIX,
// GetLastError() on Windows; 0 when no system call failed) and its words,
// e.g. "No such file or directory" or "not a file".
struct PackFailure {
  int systemError = 0;
  std::string reason;
};
PackFailure lastPackFailure();
// describePackError(error), followed for kCannotOpen and kCannotRead by the
// calling thread's lastPackFailure() reason in parentheses:
// "cannot open the pack (not a file)".
std::string describePackFailure(PackError error);

// One directory entry as stored: slot 1 to 31, the stored name without its
// zero padding (at most 39 bytes unless the pack is damaged), and offset and
// size as the pack gives them, which may be negative or past the end in a
// damaged pack.
struct PackItem {
  int slot = 0;
  std::string name;
  int32_t offset = 0;
  int32_t size = 0;
};

// Bytes of an open pack in place: valid until the reader is closed, opens
// another pack, or is destroyed. Read-only.
struct PackView {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// How find() lowers the name it is given.
enum class NameCase {
  kAToZ,    // only A-Z, as in every locale
  kLocale,  // also, in a name that is not UTF-8, the bytes above 0x7F that
            // the caller's character-type locale calls upper case, as the
            // packer does in that locale (setlocale must not run on another
            // thread meanwhile)
};

class PackReader {
 public:
  PackReader();
  ~PackReader();
  PackReader(const PackReader&) = delete;
  PackReader& operator=(const PackReader&) = delete;
  PackReader(PackReader&& other) noexcept;
  PackReader& operator=(PackReader&& other) noexcept;

  // Opens the pack at |path| and maps it into memory; reads its directory.
  // Only a regular file is opened: anything else (a directory, a FIFO, a
  // device) gives kCannotOpen at once, never a wait. The narrow forms take
  // the system's narrow encoding; std::filesystem::path is wide on Windows.
  // Any pack opened before is closed first, and stays closed on failure.
  PackError open(const std::filesystem::path& path);
  PackError open(const std::string& path);
  PackError open(const char* path);
  // Takes a copy of |size| bytes of a pack held in memory.
  PackError openBytes(const void* data, size_t size);
  // Reads a pack held in memory in place: the caller keeps the |size| bytes
  // at |data| alive and unchanged until the reader is closed.
  PackError openView(const void* data, size_t size);
  void close();
  bool isOpen() const { return open_; }

  // The pack's length in bytes.
  int64_t length() const { return length_; }
  // The entries in slot order. An all-zero slot is empty and has no item;
  // an empty name with an offset or a size is an item.
  const std::vector<PackItem>& items() const { return items_; }
  // The first item whose stored name equals |name| stored as the packer
  // stores it: lowered (see NameCase), cut to 39 bytes. Null when there is
  // none.
  const PackItem* find(const std::string& name,
                       NameCase nameCase = NameCase::kAToZ) const;

  // Whether the item's bytes all lie in the data area of the pack.
  bool inRange(const PackItem& item) const;
  // Sets |*view| to the item's contents in place, without copying. A pack
  // opened from a file is mapped: the view shows the file, so a file that
  // another program cuts or rewrites in place while it is open may show the
  // change or fault on access. scrpack itself puts a new pack in the old
  // one's place by renaming, which leaves an open reader's file untouched;
  // only in a read-only folder does it overwrite the pack in place.
  PackError view(const PackItem& item, PackView* view) const;
  // Replaces |*bytes| with a copy of the item's contents.
  PackError read(const PackItem& item, std::vector<unsigned char>* bytes) const;
  // Copies |count| bytes from byte |start| of the item into |buffer|. From
  // a file these are positioned reads: a file cut after it was opened gives
  // kCannotRead, not a fault.
  PackError read(const PackItem& item, int64_t start, void* buffer,
                 size_t count) const;

  // True for bytes 0 to 47, which no entry uses, when any of them is set.
  bool slotZeroUsed() const { return slotZeroUsed_; }

  // The file behind an open pack: mapped, with positioned reads.
  class Source;

 private:
  PackError openMemory(const unsigned char* data, size_t size);
  void readDirectory(const unsigned char* directory);
  PackError readPack(int64_t position, void* buffer, size_t count) const;

  bool open_ = false;
  std::unique_ptr<Source> source_;       // set when opened from a path
  std::vector<unsigned char> bytes_;     // set by openBytes
  const unsigned char* data_ = nullptr;  // the whole pack, when in memory
  int64_t length_ = 0;
  std::vector<PackItem> items_;
  bool slotZeroUsed_ = false;
};

}  // namespace scrpack

#endif  // SCRPACK_READER_PACK_READER_H_
