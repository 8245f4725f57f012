// A new file that takes the place of a file (the pack, the sheet) in one
// step once it is complete: until then the old file stays as it was, and a
// run that ends early leaves the old file or the new one, never a part.
//
// Paths here are given to the system as they are: on POSIX a backslash is
// a byte of a name, as the user typed it, and no separator.
#ifndef SCRPACK_PLATFORM_REPLACEMENT_FILE_H_
#define SCRPACK_PLATFORM_REPLACEMENT_FILE_H_

#include <memory>
#include <string>

#include "platform/file.h"

namespace scrpack {
namespace platform {

// A new file that is to take the place of |target| once it is complete.
//
// Where the system allows, the file has no name until putInPlace() gives
// it one, so a process that is killed leaves nothing behind. Elsewhere it
// is named beside |target| as |target| + "." + 16 random hex digits +
// ".tmp": a name that no other process takes, in this container or
// another sharing the folder; while the file is open, a lock on it tells
// other runs that its writer is alive (see removeStaleReplacements()).
enum class NewFileOutcome {
  kMade,
  kDenied,  // the folder takes no new files: read-only, or no permission
  kFailed,  // anything else: no room, no inode, no descriptor...
};

struct NewFile {
  std::unique_ptr<FileHandle> file;  // null unless made
  NewFileOutcome outcome = NewFileOutcome::kFailed;
  std::string reason;  // the system's words when not made
  std::string name;    // its temporary name; empty while it has none
};

NewFile createReplacement(const std::string& target);

// Puts |made| in the place of its target in one step, so that the target
// names either its old file or the new one. |file| must be |made|'s file,
// still open. On failure |reason| gets the system's words, and the new
// file, if it has a name, keeps it.
bool putInPlace(NewFile& made, FileHandle& file, const std::string& target,
                std::string* reason);

// Removes |made|'s temporary name, if it has one.
void removeTemporaryName(NewFile& made);

// Whether |a| and |b| name one file (|b| itself when it is a symbolic
// link); false when either cannot be looked at.
bool isSameFile(const std::string& a, const std::string& b);

// Makes the latest change of the names in |path|'s folder durable.
void syncFolderOf(const std::string& path);

// Removes the named temporary files of createReplacement() for |target|
// whose writers are gone (killed runs); those of live runs stay.
void removeStaleReplacements(const std::string& target);

// Whether |path| names nothing, or something that putInPlace() may put a
// file in place of right now (not a directory; on Windows also not
// read-only and not held open without leave to delete it).
bool mayReplace(const std::string& path);

// Why a file of ours may not take |path|'s place; empty when |path| names
// nothing or a plain file. A symbolic link, a folder, a device or a pipe is
// never replaced: a link is never written through, and writing to a
// device (a disk, /dev/null) is no file written for the user.
std::string replaceRefusal(const std::string& path);

// Writes |bytes| to a new file that then takes |target|'s place, as
// createReplacement() and putInPlace() make and place it. False with the
// system's words in |reason| when it cannot: then |target| is as it was and
// the new file is gone.
bool writeReplacing(const std::string& target, const std::string& bytes,
                    std::string* reason);

}  // namespace platform
}  // namespace scrpack

#endif  // SCRPACK_PLATFORM_REPLACEMENT_FILE_H_
