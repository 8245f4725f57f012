// The names under which extract writes a file before it is complete:
// hidden beside the file's own name, told apart from any entry's name, and
// found again by a later run when the run that made them was killed.
#ifndef SCRPACK_UNPACK_TEMPORARY_NAME_H_
#define SCRPACK_UNPACK_TEMPORARY_NAME_H_

#include <string>

namespace scrpack {
namespace unpack {

// The temporary name for the file |name| in a run of process |process|,
// on its |attempt|th try (another run may hold the name already).
std::string temporaryName(const std::string& name, unsigned long process,
                          int attempt);

// Whether |name| is a name that temporaryName() gives.
bool isTemporaryName(const std::string& name);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_TEMPORARY_NAME_H_
