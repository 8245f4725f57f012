// scrunpack's standard streams as the system sees them: whether one is a
// terminal, how that terminal shows text, standard output in binary, and
// standard input read whole for a pack given as "-".
#ifndef SCRPACK_UNPACK_STANDARD_STREAMS_H_
#define SCRPACK_UNPACK_STANDARD_STREAMS_H_

#include <cstddef>
#include <string>

#include "unpack/name_text.h"

namespace scrpack {
namespace unpack {

bool standardInputIsTerminal();
bool standardOutputIsTerminal();

// kUtf8 where the user's text is UTF-8: the character type locale's code
// set on POSIX (set from the environment first), the console's output code
// page on Windows; kAscii elsewhere.
NameStyle outputNameStyle();

// Makes standard output carry bytes unchanged (Windows turns LF into
// CR LF in text mode).
void setStandardOutputBinary();

// Reads up to |count| bytes of standard input, unchanged, into |buffer|:
// the number read, 0 at its end, -1 when reading fails (|*error| says why).
long long readStandardInput(unsigned char* buffer, size_t count,
                            std::string* error);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_STANDARD_STREAMS_H_
