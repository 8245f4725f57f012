// The pack file "velkoscr" as the run writes it.
//
// Where the working directory allows, the new pack is written to a new
// file of our own (platform::createReplacement(): without a name where the
// system allows, else under a temporary name beside "velkoscr") and put in
// its place in one step once it is complete and on the disk: an old pack
// stays untouched until then, and a run that ends early leaves either the
// old pack or the complete new one. An interrupt before that removes the
// new file; after it, the run ends with the status it has earned.
//
// Only where the folder takes no new files (read-only, no permission) is
// "velkoscr" itself written in place, cut to the new length at the end;
// being the only copy then, it is finished before an interrupt ends the
// run. Any other failure to make the new file keeps the old pack.
//
// Neither file is ever opened through a symbolic link, and the copy pass
// writes only to the very file that the directory pass wrote.
#ifndef SCRPACK_PACK_PACK_FILE_H_
#define SCRPACK_PACK_PACK_FILE_H_

#include <cstdint>
#include <string>

#include "pack/file_stream.h"
#include "platform/replacement_file.h"

namespace scrpack {

class Problems;

extern const char kPackPath[];  // "velkoscr"

class PackFile {
 public:
  explicit PackFile(Problems& problems) : problems_(problems) {}
  // Removes a new pack that finish() did not put in place.
  ~PackFile();
  PackFile(const PackFile&) = delete;
  PackFile& operator=(const PackFile&) = delete;

  // Opens the pack for the directory pass; says so when it cannot be
  // written, and then the stream stays closed for the whole run.
  void beginDirectoryPass();
  // Writes out the pack after the directory pass; a pack written in place
  // is closed.
  void endPass();
  // Makes the pack ready for the copy pass: a pack written in place is
  // opened again, and when its path names another file now, the run says
  // so and leaves the stream closed.
  void beginCopyPass();
  // The pack's stream while a pass has it open; closed and inert otherwise.
  FileStream& stream() { return stream_; }
  // Says the first failed write of the run.
  void checkWrites();
  // Ends the pack at |end| bytes, writes it through to the disk and closes
  // it; a new pack then takes the place of "velkoscr" (or is copied over
  // it), unless a write failed or |listChanged| (the copy pass read another
  // list than the directory pass), when it is removed and the old pack
  // stays.
  void finish(int64_t end, bool listChanged);

  // Drops a new pack that is not yet in place, for a failure of the run
  // itself: the old pack stays, and the stream is closed for the rest of
  // the run. False, and nothing done, when the old pack is the one being
  // written (in place): then the run goes on as it would.
  bool abandon();

  // Whether finish() left a complete new pack in the place of "velkoscr".
  bool placed() const { return placed_; }
  // What an interrupt that ended the run now would leave of "velkoscr",
  // as the phrase of its problem line.
  const char* interruptedPhrase() const;

 private:
  void say(const char* phrase, const std::string& reason = std::string());
  void dropTemporary();
  bool openInPlace();
  // Where the complete new pack cannot take the old pack's place (another
  // program holds it open), the old pack is overwritten with it in place.
  void copyInPlace();
  // Prepares what an interrupt that ends the run at once says.
  void setInterruptNotice() const;

  Problems& problems_;
  bool temporary_ = false;
  bool writable_ = false;
  bool writeFailed_ = false;
  bool placed_ = false;
  bool overwritten_ = false;  // the old pack itself was written to
  platform::NewFile new_;     // the new pack's name, while it is ours
  platform::FileId id_;
  FileStream stream_;
};

}  // namespace scrpack

#endif  // SCRPACK_PACK_PACK_FILE_H_
