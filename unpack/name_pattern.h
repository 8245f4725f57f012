// The NAME operands of `scrunpack extract`: shell patterns matched against
// the names stored in a pack. Pure logic: the same on every system and in
// every locale.
#ifndef SCRPACK_UNPACK_NAME_PATTERN_H_
#define SCRPACK_UNPACK_NAME_PATTERN_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reader/pack_reader.h"

namespace scrpack {
namespace unpack {

// A pattern as the shell's: '*' matches any run of characters, '/' and '\'
// included; '?' one character; "[...]" one of a set, with ranges (a-z),
// classes ([:digit:]), and '!' or '^' first for the complement; '\' before
// one of *?[]\ takes it literally. A '\' before anything else is a path
// separator, as on Windows, and '/' and '\' match each other, since both
// separate directories in a stored name.
//
// Characters are the UTF-8 sequences of the pattern and the name where
// well-formed, single bytes elsewhere. Names are stored lowered, so capitals
// A-Z in the pattern match their small letters; a pattern without
// wildcards is cut to 39 bytes as the packer cuts names. A pattern also
// selects the names below it, as a directory: "pics" selects "pics/a.jpg";
// one that ends in a separator selects only those: "pics/" is the
// directory, not a name "pics".
class NamePattern {
 public:
  explicit NamePattern(const std::string& pattern);

  // Whether the stored name |name|, or one of its leading directories,
  // matches.
  bool selects(const std::string& name) const;
  // Whether the whole stored name |name| matches.
  bool matches(const std::string& name) const;

 private:
  enum class Kind { kCharacter, kSeparator, kAny, kStar, kSet };
  struct Element {
    Kind kind = Kind::kCharacter;
    uint32_t character = 0;
    bool complement = false;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // kSet
  };

  bool matchesOne(const Element& element, uint32_t character) const;
  bool matchesCharacters(const std::vector<uint32_t>& name) const;

  std::vector<Element> elements_;
  bool belowOnly_ = false;  // the pattern ended in a separator
};

// The items that any of |patterns| selects, in slot order, each once; all
// of them when there are no patterns. The patterns that select none go to
// |*unmatched|.
std::vector<const PackItem*> selectItems(
    const std::vector<PackItem>& items,
    const std::vector<std::string>& patterns,
    std::vector<std::string>* unmatched);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_NAME_PATTERN_H_
