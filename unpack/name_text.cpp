/*
 * Renders raw name bytes as text in three ways: for a terminal, as a shell word that pastes back
 * to the same bytes, and as JSON literals or hex. For the terminal, shownLength decides byte by
 * byte what may stand as itself, and everything else becomes an escape inside double quotes.
 * shownName and shellWord share shownLength, so one NameStyle governs both. The one-argument
 * overloads read the process-wide style that setShownNameStyle stores.
 */
#include "unpack/name_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "format/utf8.h"

namespace scrpack {
namespace unpack {
namespace {

// Read by every one-argument call and written only by setShownNameStyle, so it stays kAscii until
// that is called.
NameStyle gStyle = NameStyle::kAscii;

bool printable(unsigned char b) { return b >= 0x20 && b <= 0x7E; }

std::string hexEscape(const char* format, unsigned b) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, format, b);
  return buffer;
}

// Characters that a terminal shows as nothing, as a blank that looks like
// another, or that reorder the text around them.
bool invisible(uint32_t c) {
  struct Range {
    uint32_t first, last;
  };
  static const Range kInvisible[] = {
      {0x00, 0x1F},       {0x7F, 0xA0},     {0xAD, 0xAD},     {0x061C, 0x061C},
      {0x115F, 0x1160},   {0x1680, 0x1680}, {0x180E, 0x180E}, {0x2000, 0x200F},
      {0x2028, 0x202F},   {0x205F, 0x206F}, {0x3000, 0x3000}, {0x3164, 0x3164},
      {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF9, 0xFFFB}, {0xFFFE, 0xFFFF},
      {0xE0000, 0xE007F},
  };
  for (const Range& r : kInvisible) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

// The bytes of |name| from |at| that show as one character in |style|:
// their count, 0 when the byte at |at| must be escaped.
size_t shownLength(const std::string& name, size_t at, NameStyle style) {
  // The cast keeps bytes from 0x80 up above 0x7F; as a signed char they would fall below 0x80 and
  // be taken for ASCII.
  const unsigned char b = static_cast<unsigned char>(name[at]);
  if (b < 0x80) return printable(b) ? 1 : 0;
  // In kAscii every byte from 0x80 up is escaped, so a well-formed two-byte character still comes
  // out as two \xHH escapes.
  if (style == NameStyle::kAscii) return 0;
  uint32_t c = 0;
  const size_t length = decodeUtf8(name, at, &c);
  // A malformed sequence and an invisible character both give 0, so the caller escapes only their
  // first byte and then looks afresh at the next one.
  return length > 0 && !invisible(c) ? length : 0;
}

}  // namespace

std::string shownName(const std::string& name, NameStyle style) {
  // A blank at either end or any double quote forces the quoted form, so a plain result never
  // begins or ends with a blank and never holds a quote; an empty name also fails here and shows
  // as "".
  bool plain = !name.empty() && name.front() != ' ' && name.back() != ' ' &&
               name.find('"') == std::string::npos;
  for (size_t i = 0; plain && i < name.size();) {
    const size_t length = shownLength(name, i, style);
    plain = length > 0;
    i += length;
  }
  if (plain) return name;
  std::string out = "\"";
  for (size_t i = 0; i < name.size();) {
    const size_t length = shownLength(name, i, style);
    // A backslash is kept as itself in the plain form, but here it starts every escape and so must
    // be doubled like the quote.
    if (length > 0 && name[i] != '"' && name[i] != '\\') {
      out.append(name, i, length);
      i += length;
      continue;
    }
    // Only one byte is consumed even when it begins a multi-byte sequence, so each byte of a
    // rejected sequence gets its own escape.
    const unsigned char b = static_cast<unsigned char>(name[i++]);
    switch (b) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Two upper-case hex digits per byte: 0x1B becomes \x1B.
        out += hexEscape("\\x%02X", b);
    }
  }
  return out + "\"";
}

std::string shownName(const std::string& name) {
  return shownName(name, gStyle);
}

void setShownNameStyle(NameStyle style) { gStyle = style; }

std::string shellWord(const std::string& text, NameStyle style, Shell shell) {
  // Characters that the shell gives no meaning in the middle of a word.
  const char* plainSigns = shell == Shell::kPosix ? "_%+,./:=@-" : "_+,./:@-\\";
  bool plain = !text.empty();
  bool shown = true;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const size_t length = shownLength(text, i, style);
    shown = shown && length > 0;
    // The Windows set of plain signs also holds the backslash, so a word ending in a backslash
    // comes back unquoted there but in single quotes for POSIX.
    plain = plain &&
            ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') ||
             (b >= 'A' && b <= 'Z') || (b != 0 && std::strchr(plainSigns, b)));
    // An unshown byte is stepped over alone, as in shownName's escape loop, so the scan never
    // stalls on a length of 0.
    i += length > 0 ? length : 1;
  }
  if (plain) return text;
  if (shell == Shell::kWindows) {
    // Text holding a byte that does not show takes shownName's escaped and quoted form instead of
    // command-line quoting.
    if (!shown) return shownName(text, style);
    // As the C runtime splits a command line: backslashes count only
    // before a quote, where each is doubled.
    std::string out = "\"";
    size_t backslashes = 0;
    for (const char c : text) {
      // Each quote gets the run of backslashes before it doubled, plus one of its own: for hi\"
      // the single backslash becomes three before the quote.
      if (c == '"') out += std::string(backslashes + 1, '\\');
      backslashes = c == '\\' ? backslashes + 1 : 0;
      out += c;
    }
    // Trailing backslashes are doubled too, so none of them escapes the closing quote: "dir \"
    // ends in two backslashes before it.
    return out + std::string(backslashes, '\\') + "\"";
  }
  if (shown) {
    std::string out = "'";
    // Inside single quotes only the quote itself is special, so it closes the quoting, adds an
    // escaped quote and reopens: it's becomes 'it'\''s'.
    for (const char c : text) out += c == '\'' ? "'\\''" : std::string(1, c);
    return out + "'";
  }
  // Used only when some byte would not show, since this form is the one that takes \xHH escapes.
  std::string out = "$'";
  for (size_t i = 0; i < text.size();) {
    const size_t length = shownLength(text, i, style);
    if (length > 0 && text[i] != '\'' && text[i] != '\\') {
      out.append(text, i, length);
      i += length;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(text[i++]);
    out += b == '\'' ? "\\'" : b == '\\' ? "\\\\" : hexEscape("\\x%02X", b);
  }
  return out + "'";
}

std::string shellWord(const std::string& text) {
#ifdef _WIN32
  return shellWord(text, gStyle, Shell::kWindows);
#else
  return shellWord(text, gStyle, Shell::kPosix);
#endif
}

std::string jsonText(const std::string& bytes) {
  // Any malformed byte sends the whole name to the one-character-per-byte form, never a mix of the
  // two.
  if (!isUtf8(bytes)) return jsonString(bytes);
  std::string out = "\"";
  uint32_t c = 0;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = decodeUtf8(bytes, i, &c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 ||
               c == 0x2029) {
      out += hexEscape("\\u%04X", c);
    } else {
      // Other characters are copied as their original UTF-8 bytes, not re-encoded from the code
      // point.
      out.append(bytes, i, length);
    }
    i += length;
  }
  return out + "\"";
}

std::string jsonString(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char b : bytes) {
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b < 0x20 || b == 0x7F) {
      out += hexEscape("\\u%04X", b);
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      // Each high byte is read as the code point of the same value and written in its two-byte
      // UTF-8 form: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out + "\"";
}

std::string hexBytes(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High nibble first, so 0xC3 gives "c3".
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

}  // namespace unpack
}  // namespace scrpack
