/*
 * Compiles a shell-style pattern into a list of Elements and matches them against stored names.
 * Both the pattern and the name are first turned into characters: code points for well-formed
 * UTF-8, and offset raw bytes otherwise. matchesCharacters walks the elements with single-star
 * backtracking. selects tries the whole name, then each leading directory. selectItems runs every
 * pattern over every item and keeps item order.
 */
#include "unpack/name_pattern.h"

#include <cstring>

#include "format/pack_format.h"
#include "format/utf8.h"

namespace scrpack {
namespace unpack {
namespace {

// A byte that is not part of a well-formed UTF-8 sequence stands for itself
// as a character above every code point.
constexpr uint32_t kRawByte = 0x110000;

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

std::vector<uint32_t> characters(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const Utf8Character c = readUtf8Character(text, i);
    // Adding kRawByte keeps a stray byte apart from every real code point; bytesOf subtracts it
    // again.
    out.push_back(c.wellFormed ? c.codePoint : kRawByte + c.codePoint);
    i += c.length;
  }
  return out;
}

// The bytes that |characters()| read |c| from.
std::string bytesOf(uint32_t c) {
  std::string out;
  if (c >= kRawByte) {
    out += static_cast<char>(c - kRawByte);
  } else {
    appendUtf8(c, &out);
  }
  return out;
}

bool isSeparator(uint32_t c) { return c == '/' || c == '\\'; }
// Only ASCII capitals are lowered, matching the A-Z rule for stored names.
uint32_t lowered(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
bool escapable(uint32_t c) {
  return c == '*' || c == '?' || c == '[' || c == ']' || c == '\\';
}

// The ASCII characters of a class such as "digit"; false when unknown.
bool classRanges(const std::string& name, Ranges* ranges) {
  struct Class {
    const char* name;
    Ranges ranges;
  };
  static const Class kClasses[] = {
      {"alpha", {{'A', 'Z'}, {'a', 'z'}}},
      {"digit", {{'0', '9'}}},
      {"alnum", {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}},
      {"upper", {{'A', 'Z'}}},
      {"lower", {{'a', 'z'}}},
      {"space", {{'\t', '\r'}, {' ', ' '}}},
      {"blank", {{'\t', '\t'}, {' ', ' '}}},
      {"punct", {{'!', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}}},
      {"xdigit", {{'0', '9'}, {'A', 'F'}, {'a', 'f'}}},
      {"print", {{' ', '~'}}},
      {"graph", {{'!', '~'}}},
      {"cntrl", {{0, 0x1F}, {0x7F, 0x7F}}},
  };
  for (const Class& c : kClasses) {
    if (name == c.name) {
      ranges->insert(ranges->end(), c.ranges.begin(), c.ranges.end());
      return true;
    }
  }
  return false;
}

// Reads the set that starts after the '[' at |p[at - 1]|; the index after
// its ']', or 0 when it is not closed (the '[' is then a plain character).
size_t readSet(const std::vector<uint32_t>& p, size_t at, bool* complement,
               Ranges* ranges) {
  size_t i = at;
  *complement = i < p.size() && (p[i] == '!' || p[i] == '^');
  if (*complement) ++i;
  for (bool first = true; i < p.size(); first = false) {
    // A ']' in first place is a member, not the end: "[]x]" holds ']' and 'x'.
    if (p[i] == ']' && !first) return i + 1;
    // "[:name:]" adds a known class. For an unknown name, or one with no closing ":]", the '['
    // falls through as an ordinary member.
    if (p[i] == '[' && i + 1 < p.size() && p[i + 1] == ':') {
      size_t end = i + 2;
      while (end + 1 < p.size() && !(p[end] == ':' && p[end + 1] == ']')) {
        ++end;
      }
      std::string name;
      for (size_t k = i + 2; k < end && k < p.size(); ++k) {
        name += bytesOf(p[k]);
      }
      if (end + 1 < p.size() && classRanges(name, ranges)) {
        i = end + 2;
        continue;
      }
    }
    // A backslash takes the next character literally, so "[\]]" holds ']'.
    if (p[i] == '\\' && i + 1 < p.size()) ++i;
    uint32_t last = p[i++];
    const uint32_t low = last;
    // A '-' makes a range only when something other than ']' follows it. For "[a-]", 'a' is pushed
    // alone, then '-' on the next pass, then ']' closes the set.
    if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
      i += p[i + 1] == '\\' && i + 2 < p.size() ? 2 : 1;
      last = p[i++];
    }
    ranges->emplace_back(low, last);
  }
  // Any ranges already pushed are ignored, because the caller then makes the '[' a plain
  // character.
  return 0;
}

}  // namespace

NamePattern::NamePattern(const std::string& pattern) {
  std::vector<uint32_t> p = characters(pattern);
  // "holiday/beach/" is the folder: what is below it, as tar takes it.
  size_t kept = p.size();
  // Strips trailing separators, except when the last two characters are backslashes. "a\\" is an
  // escaped backslash and stays whole, while "beach//" loses both slashes.
  while (kept > 0 && isSeparator(p[kept - 1]) &&
         !(kept >= 2 && p[kept - 2] == '\\' && p[kept - 1] == '\\')) {
    --kept;
  }
  // A pattern made only of separators is kept as it is and does not become belowOnly_.
  if (kept > 0 && kept < p.size()) {
    belowOnly_ = true;
    p.resize(kept);
  }
  bool literal = true;
  std::string literalBytes;
  for (size_t i = 0; i < p.size();) {
    Element e;
    const uint32_t c = p[i++];
    if (c == '*') {
      e.kind = Kind::kStar;
    } else if (c == '?') {
      e.kind = Kind::kAny;
    } else if (c == '[') {
      const size_t end = readSet(p, i, &e.complement, &e.ranges);
      e.kind = end ? Kind::kSet : Kind::kCharacter;
      e.character = '[';
      if (end) i = end;
    } else if (c == '\\' && i < p.size() && escapable(p[i])) {
      e.character = p[i++];
    } else {
      e.character = lowered(c);
      if (isSeparator(c)) e.kind = Kind::kSeparator;
    }
    // Escaped characters count as literal, so "\*" does not stop the pattern from being cut.
    if (e.kind == Kind::kCharacter || e.kind == Kind::kSeparator) {
      literalBytes += bytesOf(e.character);
    } else {
      literal = false;
    }
    elements_.push_back(e);
  }
  // A wildcard-free pattern is cut to kStoredNameBytes bytes and rebuilt from those bytes, as the
  // packer cuts names. The 49-byte pattern in the tests then matches its 39-byte stored name.
  if (literal && !belowOnly_ && literalBytes.size() > kStoredNameBytes) {
    elements_.clear();
    for (uint32_t c : characters(literalBytes.substr(0, kStoredNameBytes))) {
      Element e;
      e.character = c;
      if (isSeparator(c)) e.kind = Kind::kSeparator;
      elements_.push_back(e);
    }
  }
}

bool NamePattern::matchesOne(const Element& element, uint32_t c) const {
  switch (element.kind) {
    case Kind::kCharacter:
      return c == element.character;
    case Kind::kSeparator:
      return isSeparator(c);
    case Kind::kAny:
      return true;
    case Kind::kSet: {
      // Names are stored lowered: a capital in the set stands for its
      // small letter too, and either separator for both.
      const uint32_t capital = c >= 'a' && c <= 'z' ? c - 32 : c;
      const uint32_t other = c == '/' ? '\\' : c == '\\' ? '/' : c;
      bool in = false;
      for (const auto& range : element.ranges) {
        for (const uint32_t k : {c, capital, other}) {
          in = in || (k >= range.first && k <= range.second);
        }
      }
      return in != element.complement;
    }
    case Kind::kStar:
      break;
  }
  return false;
}

bool NamePattern::matchesCharacters(const std::vector<uint32_t>& name) const {
  // The classic walk: on a mismatch, go back to the last star and let it
  // take one more character.
  const size_t kNone = static_cast<size_t>(-1);
  // starP is the element after the latest star, and starN the name position that star currently
  // stops before. Each mismatch goes back only to that star, so many stars do not cost exponential
  // time.
  size_t p = 0, n = 0, starP = kNone, starN = 0;
  while (n < name.size()) {
    if (p < elements_.size() && elements_[p].kind == Kind::kStar) {
      starP = ++p;
      starN = n;
    } else if (p < elements_.size() && matchesOne(elements_[p], name[n])) {
      ++p;
      ++n;
    } else if (starP != kNone) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < elements_.size() && elements_[p].kind == Kind::kStar) ++p;
  return p == elements_.size();
}

bool NamePattern::matches(const std::string& name) const {
  return matchesCharacters(characters(name));
}

bool NamePattern::selects(const std::string& name) const {
  const std::vector<uint32_t> all = characters(name);
  // A belowOnly_ pattern skips the whole name, so "pics/" never selects a name "pics".
  if (!belowOnly_ && matchesCharacters(all)) return true;
  // Tries each prefix that ends just before a separator. For "pics/deep/cat.jpg" those are "pics"
  // and "pics/deep". Starting at 1 skips the empty prefix before a leading separator.
  for (size_t i = 1; i < all.size(); ++i) {
    if (isSeparator(all[i]) && matchesCharacters(std::vector<uint32_t>(
                                   all.begin(), all.begin() + i))) {
      return true;
    }
  }
  return false;
}

std::vector<const PackItem*> selectItems(
    const std::vector<PackItem>& items,
    const std::vector<std::string>& patterns,
    std::vector<std::string>* unmatched) {
  // With no patterns, every item starts chosen.
  std::vector<bool> chosen(items.size(), patterns.empty());
  for (const std::string& text : patterns) {
    const NamePattern pattern(text);
    bool any = false;
    for (size_t i = 0; i < items.size(); ++i) {
      // Every pattern is tried on every item, so an item chosen twice still appears once, and each
      // pattern's own hits are known.
      if (pattern.selects(items[i].name)) chosen[i] = any = true;
    }
    if (!any) unmatched->push_back(text);
  }
  std::vector<const PackItem*> selected;
  for (size_t i = 0; i < items.size(); ++i) {
    if (chosen[i]) selected.push_back(&items[i]);
  }
  return selected;
}

}  // namespace unpack
}  // namespace scrpack
