#include <string>

#include "unpack/source_probe.h"

namespace scrpack {
namespace unpack {

// Windows folds case in every directory but those that were set apart for
// it one by one; a source made for those would not serve anywhere else.
bool namesIgnoreCase(const std::string&) { return true; }

}  // namespace unpack
}  // namespace scrpack
