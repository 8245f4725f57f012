// UTF-8 as names and lists may hold it: the one strict reading and the one
// encoding that the stored names, the list reader, the consoles,
// scrunpack's names and the Windows file names share. Surrogates, overlong
// forms and code points above U+10FFFF are not UTF-8.
#ifndef SCRPACK_FORMAT_UTF8_H_
#define SCRPACK_FORMAT_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace scrpack {

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at
// |bytes|, with its code point in |codePoint|; 0 when no well-formed
// sequence starts there, or it runs past |size|.
size_t decodeUtf8(const unsigned char* bytes, size_t size, uint32_t* codePoint);
// The same for the bytes of |text| from |at| on.
size_t decodeUtf8(const std::string& text, size_t at, uint32_t* codePoint);

// One character of text that may hold bytes that are not UTF-8: the
// well-formed sequence at the start, or else the one byte there alone.
struct Utf8Character {
  size_t length = 0;       // 1 to 4 bytes; 1 for a byte that is not UTF-8
  uint32_t codePoint = 0;  // the byte itself where it is not UTF-8
  bool wellFormed = false;
};
// The character at |at| of |text|, where |at| < text.size().
Utf8Character readUtf8Character(const std::string& text, size_t at);

// Whether all of |text| is well-formed UTF-8.
bool isUtf8(const std::string& text);

// Whether |text| is UTF-8 text rather than plain bytes: well-formed, with a
// byte above 0x7F. Such a name is stored lowered in A-Z alone, given to
// Windows as its characters, and drawn a glyph per character.
bool isUtf8Text(const std::string& text);

// Appends the UTF-8 encoding of |codePoint|, at most U+10FFFF. A surrogate
// gets the three bytes of its value, which isUtf8() rejects.
void appendUtf8(uint32_t codePoint, std::string* out);

}  // namespace scrpack

#endif  // SCRPACK_FORMAT_UTF8_H_
