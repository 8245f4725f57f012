/*
 * Decodes UTF-8 strictly, one sequence at a time, and encodes code points. decodeUtf8 is the
 * single check that the other functions build on. readUtf8Character turns a failed decode into a
 * one-byte character. isUtf8 walks a whole string sequence by sequence, and isUtf8Text also
 * requires a byte above 0x7F. appendUtf8 is the encoder.
 */
#include "format/utf8.h"

#include <algorithm>

namespace scrpack {

size_t decodeUtf8(const unsigned char* bytes, size_t size,
                  uint32_t* codePoint) {
  if (size == 0) return 0;
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  size_t length;
  uint32_t value;
  uint32_t least;  // the smallest code point of this length: no overlongs
  // Lead bytes 0xC0 and 0xC1 can only begin overlong two-byte forms, and leads from 0xF5 up would
  // exceed U+10FFFF, so all of these fail here.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the buffer is rejected instead of being read past |size|.
  if (size < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (bytes[i] & 0x3Fu);
  }
  // For example, E0 80 80 decodes to 0, which is below 0x800 and so overlong. ED A0 80 decodes to
  // 0xD800, a surrogate. Both return 0.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  *codePoint = value;
  return length;
}

size_t decodeUtf8(const std::string& text, size_t at, uint32_t* codePoint) {
  if (at >= text.size()) return 0;
  return decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at,
                    text.size() - at, codePoint);
}

Utf8Character readUtf8Character(const std::string& text, size_t at) {
  Utf8Character character;
  character.length = decodeUtf8(text, at, &character.codePoint);
  character.wellFormed = character.length > 0;
  // This fallback reads text[at] and relies on the caller keeping at < text.size().
  if (!character.wellFormed) {
    character.length = 1;
    character.codePoint = static_cast<unsigned char>(text[at]);
  }
  return character;
}

bool isUtf8(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    uint32_t codePoint;
    const size_t length = decodeUtf8(bytes + i, text.size() - i, &codePoint);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool isUtf8Text(const std::string& text) {
  const bool high = std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80;
  });
  // A pure ASCII name returns false here, so lowerName treats it as plain bytes.
  return high && isUtf8(text);
}

// For example, U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
void appendUtf8(uint32_t codePoint, std::string* out) {
  if (codePoint < 0x80) {
    out->push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

}  // namespace scrpack
