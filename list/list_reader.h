// The list file "data\flist" and the names derived from its lines.
//
// The list is read in text mode: CR LF becomes LF, any other CR stays, and
// a 0x1A byte ends the file. One line is one name, without its terminator;
// a name may be empty and may hold any byte, zero included.
//
// A byte order mark at the start is no part of any name. After a UTF-8 one
// the list is read as above. After a UTF-16 one (either byte order) the
// list is read as the same text in UTF-8, and the rules above apply to
// those bytes: so a name holds the UTF-8 bytes of what the list says. A
// unit that is not UTF-16 (a lone surrogate, an odd last byte) leaves
// bytes that are not UTF-8 in its name, which then counts as misread.
#ifndef SCRPACK_LIST_LIST_READER_H_
#define SCRPACK_LIST_LIST_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "list/read_digest.h"
#include "platform/file.h"

namespace scrpack {

extern const char kListPath[];  // "data\flist"

// The most bytes of a line that a name keeps: more than any path that
// Linux or Windows opens. The rest of a longer line is read and dropped.
constexpr size_t kMaxNameBytes = 32768;

class ListReader {
 public:
  ListReader() = default;
  ~ListReader() { close(); }
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  // Opens kListPath; or, for tests, another list file or an open file.
  // False when the file cannot be opened; openReason() gives the system's
  // words for it.
  bool open() { return open(kListPath); }
  bool open(const std::string& path);
  void open(std::unique_ptr<platform::FileHandle> file);
  const std::string& openReason() const { return openReason_; }
  // True when the reader is closed or no further byte can be delivered.
  bool atEnd();
  // The next name, at most kMaxNameBytes of it; call only after atEnd()
  // gave false.
  std::string readName();
  // Whether the latest name was longer than kMaxNameBytes and was cut.
  bool nameCut() const { return nameCut_; }
  // Whether the latest name came from a UTF-16 list that does not hold
  // UTF-16 there: its bytes are no name the list meant.
  bool nameMisread() const { return nameMisread_; }
  // Whether reading failed before the end of the file (the list then ends
  // there), and the system's words for it.
  bool readFailed() const { return !readFailure_.empty(); }
  const std::string& readFailure() const { return readFailure_; }
  // A digest of the file's bytes read since open: equal for two readers
  // that read the same bytes.
  uint64_t digest() const { return digest_.value(); }
  void close();

 private:
  static constexpr size_t kChunk = 64 * 1024;

  enum class Encoding { kUnknown, kBytes, kUtf16Le, kUtf16Be };

  int rawPeek();
  // Fills chunk_ with the next bytes the list gives, before translation:
  // the file's own, or the UTF-8 of its UTF-16. Empty at the end.
  void fillChunk();
  // Reads up to |count| bytes of the file at filePos_; notes its end and
  // a failure.
  size_t readRaw(unsigned char* into, size_t count);
  // Takes a byte order mark off the first bytes read, in chunk_.
  void detectEncoding();
  // Appends the UTF-8 of |size| bytes of UTF-16 to chunk_; |last| ends the
  // text, so that a unit left open counts as not UTF-16.
  void decodeUtf16(const unsigned char* bytes, size_t size, bool last);
  void appendCodePoint(uint32_t codePoint);
  std::string readLine();
  int rawGet();
  // Consumes the rest of a line longer than kMaxNameBytes, keeping only
  // what decides where its name ends.
  struct Dropped;
  void dropRest(Dropped* dropped);
  // The next byte after text-mode translation, or -1 at the end.
  int peekDelivered();
  int getDelivered();
  // Moves the bytes that translation leaves as they are, from the read
  // chunk to |name| in one go, up to the name's limit.
  void takePlainRun(std::string* name);

  std::unique_ptr<platform::FileHandle> file_;
  std::string openReason_;
  std::string readFailure_;
  ReadDigest digest_;
  bool nameCut_ = false;
  bool nameMisread_ = false;
  Encoding encoding_ = Encoding::kUnknown;
  std::vector<unsigned char> raw_;  // UTF-16 as read
  int carry_ = -1;                  // an odd byte of UTF-16 waiting
  uint32_t highSurrogate_ = 0;      // waiting for its low half; 0 if none
  std::string utf8_;                // one character's bytes
  std::vector<unsigned char> chunk_;
  size_t chunkPos_ = 0;
  int64_t filePos_ = 0;
  bool rawEnd_ = false;
  bool ended_ = false;  // a 0x1A byte or the end of the raw bytes was met
  int peeked_ = -2;     // -2: nothing peeked yet
};

// "data\" + name, slashes turned into backslashes, ending before the name's
// first zero byte.
std::string inputPath(const std::string& name);

// Whether a listed name's file is opened at all: not for a name that the
// reader cut for its length or misread, nor for an empty one.
inline bool opensInput(const std::string& name, bool cut, bool misread) {
  return !cut && !misread && !name.empty();
}

}  // namespace scrpack

#endif  // SCRPACK_LIST_LIST_READER_H_
