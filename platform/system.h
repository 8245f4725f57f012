// Small process-wide services: sleeping, the bell, the program's path.
// Signals have platform/signals.h.
#ifndef SCRPACK_PLATFORM_SYSTEM_H_
#define SCRPACK_PLATFORM_SYSTEM_H_

#include <cstdint>
#include <string>
#include <vector>

namespace scrpack {
namespace platform {

// Called first in main: keeps the process alive and quiet when an output
// goes away (a closed pipe, a lost display) or a drive is not ready, and
// gives every missing standard stream a place that swallows what it gets,
// so that no file the process opens can take a standard stream's place.
void prepareProcess();

// The program's arguments after its name, as bytes. On Windows they are
// read from the wide command line and given as UTF-8, so that a name typed
// there arrives whole whatever the code page; elsewhere they are |argv|.
std::vector<std::string> commandArguments(int argc, char** argv);

// Sleeps at least |microseconds|; where the system sleeps in whole
// milliseconds, rounded up to the next one.
void sleepMicroseconds(int64_t microseconds);
// Microseconds on a clock that only moves forward, from an arbitrary start.
int64_t steadyMicroseconds();

// Sounds a tone and returns when it has ended, |milliseconds| later. Where
// the platform has no tone generator the terminal bell rings instead.
void beep(int32_t frequencyHz, int32_t milliseconds);

// This process's id.
uint32_t processId();

// The program's own full path, cut to |maxChars| characters; empty when
// it cannot be found.
std::string programPath(size_t maxChars);

// The working directory's full path; empty when it cannot be found.
std::string currentDirectory();

// Writes |text| to standard error as its bytes; what cannot be written is
// dropped.
void writeStandardError(const std::string& text);

// Whether standard error is the very terminal (on Windows, the console)
// that standard output writes to.
bool standardErrorIsOutputTerminal();

}  // namespace platform
}  // namespace scrpack

#endif  // SCRPACK_PLATFORM_SYSTEM_H_
