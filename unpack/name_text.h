// Names from a pack as text: for a terminal, where no byte of a name may
// act as a control, and for JSON, where every name must come back as the
// same bytes.
#ifndef SCRPACK_UNPACK_NAME_TEXT_H_
#define SCRPACK_UNPACK_NAME_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/utf8.h"

namespace scrpack {
namespace unpack {

// How a terminal shows text: ASCII only, or UTF-8.
enum class NameStyle { kAscii, kUtf8 };

// The well-formed UTF-8 sequence at |at| of |text|, as decodeUtf8() reads
// it: its length, with its code point in |*codePoint|, or 0.
inline size_t utf8Sequence(const std::string& text, size_t at,
                           uint32_t* codePoint) {
  return decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at,
                    text.size() - at, codePoint);
}

// The name as it is when every character is shown as itself and it has no
// blank at either end; otherwise in double quotes, with \\, \", \t, \n, \r
// and \xHH escapes for every other byte that is not shown. kAscii shows
// 0x20-0x7E; kUtf8 also shows well-formed UTF-8 characters, except
// controls and invisible or reordering ones (bidirectional marks,
// zero-width and unusual spaces). An empty name shows as "".
std::string shownName(const std::string& name, NameStyle style);
// The same in the style set for this process (kAscii until set).
std::string shownName(const std::string& name);
// Sets the style of shownName(name) once, at start-up, before any thread.
void setShownNameStyle(NameStyle style);

// A JSON string literal, quotes included, of the text a JSON reader should
// show for |bytes|: their characters when they are well-formed UTF-8,
// otherwise one character per byte (bytes 0x80-0xFF as U+0080-U+00FF).
// Control characters are escaped.
std::string jsonText(const std::string& bytes);
// Always one character per byte, as jsonText gives names that are not
// UTF-8.
std::string jsonString(const std::string& bytes);
// The bytes as lower-case hexadecimal digits, two per byte.
std::string hexBytes(const std::string& bytes);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_NAME_TEXT_H_
