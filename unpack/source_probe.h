// What the file system under a directory does with names, for planning a
// pack's source there.
#ifndef SCRPACK_UNPACK_SOURCE_PROBE_H_
#define SCRPACK_UNPACK_SOURCE_PROBE_H_

#include <string>

namespace scrpack {
namespace unpack {

// Whether names that differ only in the case of A-Z lead to one file in
// the existing directory |dir|. False when that cannot be found out: the
// writing then fails on its own.
bool namesIgnoreCase(const std::string& dir);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_SOURCE_PROBE_H_
