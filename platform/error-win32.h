// The system's words for a Win32 error code, for every message that names
// one.
#ifndef SCRPACK_PLATFORM_ERROR_WIN32_H_
#define SCRPACK_PLATFORM_ERROR_WIN32_H_

#include <string>

namespace scrpack {
namespace platform {

// The system's message for |error|, in English where the system has it,
// without its closing full stop and line end; "error N" when it has none.
std::string errorText(unsigned long error);

}  // namespace platform
}  // namespace scrpack

#endif  // SCRPACK_PLATFORM_ERROR_WIN32_H_
