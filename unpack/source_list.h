// The list file of a pack's source: written so that the packer's own list
// reader gives back exactly the names it holds.
#ifndef SCRPACK_UNPACK_SOURCE_LIST_H_
#define SCRPACK_UNPACK_SOURCE_LIST_H_

#include <string>
#include <vector>

namespace scrpack {
namespace unpack {

// The list file that makes scrpack read |names|, in order: LF line ends,
// an extra CR where a name ends in one, a UTF-8 byte order mark where the
// first name starts like a mark.
std::string listText(const std::vector<std::string>& names);

// The names scrpack's list reader reads from the list file |list|.
std::vector<std::string> listedNames(const std::string& list);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_SOURCE_LIST_H_
