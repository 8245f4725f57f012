/*
 * Table-driven checks that pin the exact text each formatter gives for fixed names: shownName in
 * both styles, shellWord for the two shells, jsonText with hexBytes, and jsonString. Each row
 * pairs input bytes with the expected literal, so a change to any escaping rule shows up as a
 * failing row.
 */
#include "unpack/name_text.h"

#include <gtest/gtest.h>

#include <string>

#include "format/utf8.h"

namespace scrpack {
namespace unpack {
namespace {

// Every row runs in kAscii, so each byte from 0x80 up is escaped even where it forms valid UTF-8.
TEST(NameText, ShownNamesNeverCarryControlOrHighBytes) {
  struct Case {
    std::string name;
    const char* shown;
  };
  // Backslashes and inner blanks stay plain. A leading blank, a quote, a control, NUL or a high
  // byte quotes the whole name, and inside the quotes backslash and quote are escaped too. The NUL
  // row is built with an explicit length, since the literal would otherwise end before it.
  const Case cases[] = {
      {"cat.jpg", "cat.jpg"},
      {"pics/a b.jpg", "pics/a b.jpg"},
      {"pics\\a.jpg", "pics\\a.jpg"},
      {"", "\"\""},
      {" lead.jpg", "\" lead.jpg\""},
      {"say\"hi\"", "\"say\\\"hi\\\"\""},
      {"a\x1B[2Jb", "\"a\\x1B[2Jb\""},
      {"tab\there\r\n", "\"tab\\there\\r\\n\""},
      {std::string("ab\0cd", 5), "\"ab\\x00cd\""},
      {"caf\xC3\xA9\x7F", "\"caf\\xC3\\xA9\\x7F\""},
      {"\\\xFF", "\"\\\\\\xFF\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownName(c.name, NameStyle::kAscii), c.shown);
  }
}

// Words for a command to paste: the shell gives back the same bytes.
TEST(NameText, ShellWordsAreQuotedWhereTheShellWouldChangeThem) {
  struct Case {
    std::string text;
    NameStyle style;
    const char* posix;
    const char* windows;
  };
  const NameStyle A = NameStyle::kAscii, U = NameStyle::kUtf8;
  // Each row gives both shells' words for one input and style. A trailing backslash stays plain on
  // Windows, but is doubled before the closing quote once a blank forces quoting. The café name in
  // kAscii has unshown bytes, which moves POSIX to $'...' and Windows to shownName's escapes.
  const Case cases[] = {
      {"velkoscr", A, "velkoscr", "velkoscr"},
      {"pics/a-b_c.jpg", A, "pics/a-b_c.jpg", "pics/a-b_c.jpg"},
      {"UPPER CASE.JPG", A, "'UPPER CASE.JPG'", "\"UPPER CASE.JPG\""},
      {"*.JPG", A, "'*.JPG'", "\"*.JPG\""},
      {"it's", A, "'it'\\''s'", "\"it's\""},
      {"$HOME;rm", A, "'$HOME;rm'", "\"$HOME;rm\""},
      {"", A, "''", "\"\""},
      {"say\"hi\\\"", A, "'say\"hi\\\"'", "\"say\\\"hi\\\\\\\"\""},
      {"dir\\", A, "'dir\\'", "dir\\"},
      {"dir \\", A, "'dir \\'", "\"dir \\\\\""},
      {"caf\xC3\xA9.jpg", U, "'caf\xC3\xA9.jpg'", "\"caf\xC3\xA9.jpg\""},
      {"caf\xC3\xA9.jpg", A, "$'caf\\xC3\\xA9.jpg'", "\"caf\\xC3\\xA9.jpg\""},
      {"a\x1B[2J'\\", U, "$'a\\x1B[2J\\'\\\\'", "\"a\\x1B[2J'\\\\\""},
  };
  // In the control-byte row, POSIX escapes the quote and backslash inside $'...', while
  // shownName's Windows form escapes the backslash and keeps the single quote as it is.
  for (const Case& c : cases) {
    EXPECT_EQ(shellWord(c.text, c.style, Shell::kPosix), c.posix) << c.text;
    EXPECT_EQ(shellWord(c.text, c.style, Shell::kWindows), c.windows) << c.text;
  }
}

TEST(NameText, Utf8ShowsCharactersButNoControlsOrInvisibleOnes) {
  struct Case {
    std::string name;
    const char* shown;
  };
  // Each malformed row fails at its first byte, so every byte of it is escaped alone and the rest
  // of the name still shows. The U+009B row is well-formed but falls in an invisible range, so its
  // two bytes are escaped like malformed ones.
  const Case cases[] = {
      {"caf\xC3\xA9.jpg", "caf\xC3\xA9.jpg"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.jpg", "\xE6\x97\xA5\xE6\x9C\xAC.jpg"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a b\xC3\xA9", "a b\xC3\xA9"},
      {"pics\\\xC3\xA9", "pics\\\xC3\xA9"},
      // Not UTF-8: a Latin-1 byte, a cut sequence, overlong and surrogate
      // forms, a code point above U+10FFFF.
      {"ol\xE9.jpg", "\"ol\\xE9.jpg\""},
      {"\xC3", "\"\\xC3\""},
      {"\xE6\x97.jpg", "\"\\xE6\\x97.jpg\""},
      {"\xC0\xAF", "\"\\xC0\\xAF\""},
      {"\xE0\x80\xAF", "\"\\xE0\\x80\\xAF\""},
      {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\""},
      {"\xF4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\""},
      // Controls, C1 controls (U+009B is a CSI), reordering marks, zero
      // width and unusual blanks.
      {"\x1B[2J\xC3\xA9", "\"\\x1B[2J\xC3\xA9\""},
      {"\xC2\x9B"
       "2J",
       "\"\\xC2\\x9B2J\""},
      {"\xE2\x80\xAEgpj.exe", "\"\\xE2\\x80\\xAEgpj.exe\""},
      {"a\xE2\x80\x8B"
       "b",
       "\"a\\xE2\\x80\\x8Bb\""},
      {"\xC2\xA0lead", "\"\\xC2\\xA0lead\""},
      {"\xEF\xBB\xBF"
       "bom",
       "\"\\xEF\\xBB\\xBFbom\""},
      {"tag\xF3\xA0\x80\x81", "\"tag\\xF3\\xA0\\x80\\x81\""},
      {"\xC3\xA9 \"q\"", "\"\xC3\xA9 \\\"q\\\"\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownName(c.name, NameStyle::kUtf8), c.shown) << c.shown;
  }
}

TEST(NameText, JsonTextIsTheUtf8WhenValidAndHexKeepsTheBytes) {
  struct Case {
    std::string bytes;
    const char* text;
    const char* hex;
  };
  const Case cases[] = {
      {"cat.jpg", "\"cat.jpg\"", "6361742e6a7067"},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\"", "636166c3a9"},
      {"caf\xE9", "\"caf\xC3\xA9\"", "636166e9"},
      {"\xE2\x80\xA8\xC2\x85", "\"\\u2028\\u0085\"", "e280a8c285"},
      {"q\"\\\x1F", "\"q\\\"\\\\\\u001F\"", "71225c1f"},
      {"", "\"\"", ""},
  };
  for (const Case& c : cases) {
    // The hex is printed with a failure because the text alone cannot tell rows like the two café
    // names apart.
    EXPECT_EQ(jsonText(c.bytes), c.text) << c.hex;
    EXPECT_EQ(hexBytes(c.bytes), c.hex);
  }
  // A four-byte sequence cut after three bytes is rejected, while the whole sequence followed by
  // ASCII passes.
  EXPECT_TRUE(isUtf8("\xF0\x9F\x98\x80 a"));
  EXPECT_FALSE(isUtf8("\xF0\x9F\x98"));
}

TEST(NameText, JsonKeepsEveryByteAsOneCharacter) {
  struct Case {
    std::string bytes;
    const char* json;
  };
  const Case cases[] = {
      {"cat.jpg", "\"cat.jpg\""},
      {"", "\"\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {std::string("\0\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001F\\u007F\""},
      {"\x80\xE9\xFF", "\"\xC2\x80\xC3\xA9\xC3\xBF\""},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonString(c.bytes), c.json);
}

}  // namespace
}  // namespace unpack
}  // namespace scrpack
