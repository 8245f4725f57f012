// What file-posix.cpp shares with the other POSIX files of this folder:
// the system's words for errors, and file handles around descriptors.
#ifndef SCRPACK_PLATFORM_NATIVE_FILE_POSIX_H_
#define SCRPACK_PLATFORM_NATIVE_FILE_POSIX_H_

#include <string>

#include "platform/file.h"

namespace scrpack {
namespace platform {

// The system's words for errno value |error|.
std::string errorText(int error);
// open(2), repeated while a signal cuts it short; never a controlling
// terminal, never inherited, never blocking on a FIFO.
int openRetrying(const char* path, int flags);
// Wraps |fd| if it is a plain file; else closes it and refuses.
OpenResult adoptDescriptor(int fd, OpenOutcome outcome, std::string reason);
// The descriptor of a file that openFile() or adoptDescriptor() made; -1
// for any other handle.
int descriptorOf(FileHandle& file);

}  // namespace platform
}  // namespace scrpack

#endif  // SCRPACK_PLATFORM_NATIVE_FILE_POSIX_H_
