// Where scrunpack reads a pack from: a file, or standard input for "-",
// which may be a pipe and is read whole into memory.
#ifndef SCRPACK_UNPACK_PACK_INPUT_H_
#define SCRPACK_UNPACK_PACK_INPUT_H_

#include <string>

#include "reader/pack_reader.h"

namespace scrpack {
namespace unpack {

// The pack's name in messages: "standard input" for "-".
std::string shownPackName(const std::string& pack);

// Opens |pack| in |*reader|. When it fails for a reason the pack error
// does not tell (standard input is a terminal, or longer than any pack),
// |*detail| says it.
PackError openPackSource(const std::string& pack, PackReader* reader,
                         std::string* detail);

// The error message for a failed openPackSource().
std::string openFailure(PackError error, const std::string& detail);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_PACK_INPUT_H_
