#include "format/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/hex.h"

namespace scrpack {
namespace {

using test::hexBytes;

TEST(Utf8, WellFormedSequencesOnly) {
  struct Case {
    const char* bytes;
    size_t length;  // of the first sequence; 0 when none starts there
    uint32_t codePoint;
  };
  const Case cases[] = {
      {"41", 1, 0x41},
      {"C3 A9", 2, 0xE9},
      {"E6 97 A5", 3, 0x65E5},
      {"F0 9F 98 80", 4, 0x1F600},
      {"F4 8F BF BF", 4, 0x10FFFF},
      {"C0 80", 0, 0},        // overlong
      {"C1 BF", 0, 0},        // overlong
      {"E0 9F BF", 0, 0},     // overlong
      {"F0 8F BF BF", 0, 0},  // overlong
      {"ED A0 80", 0, 0},     // a surrogate
      {"ED BF BF", 0, 0},     // a surrogate
      {"F4 90 80 80", 0, 0},  // past U+10FFFF
      {"F5 80 80 80", 0, 0},  // no such lead byte
      {"80", 0, 0},           // a continuation byte alone
      {"FF", 0, 0},
      {"C3", 0, 0},     // cut short
      {"E6 97", 0, 0},  // cut short
      {"C3 41", 0, 0},  // no continuation byte
  };
  for (const Case& c : cases) {
    const std::string bytes = hexBytes(c.bytes);
    uint32_t codePoint = 0;
    EXPECT_EQ(decodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), &codePoint),
              c.length)
        << c.bytes;
    if (c.length > 0) {
      EXPECT_EQ(codePoint, c.codePoint) << c.bytes;
    }
    EXPECT_EQ(isUtf8(bytes), c.length == bytes.size()) << c.bytes;
  }
}

TEST(Utf8, EncodingRoundTrips) {
  for (uint32_t codePoint :
       {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string bytes;
    appendUtf8(codePoint, &bytes);
    uint32_t decoded = 0;
    EXPECT_EQ(decodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), &decoded),
              bytes.size());
    EXPECT_EQ(decoded, codePoint);
  }
  std::string surrogate;
  appendUtf8(0xD800, &surrogate);
  EXPECT_EQ(surrogate, hexBytes("ED A0 80"));
  EXPECT_FALSE(isUtf8(surrogate));
}

TEST(Utf8, CharactersOfTextWithOtherBytes) {
  // Each byte that starts no well-formed sequence is a character alone, so
  // the bytes after it are read afresh.
  const std::string text = hexBytes("41 C3 A9 C3 41 E6 97 F0 9F 98 80 80 FF");
  struct Expected {
    size_t length;
    uint32_t codePoint;
    bool wellFormed;
  };
  const Expected expected[] = {
      {1, 0x41, true},    {2, 0xE9, true},  {1, 0xC3, false},
      {1, 0x41, true},    {1, 0xE6, false}, {1, 0x97, false},
      {4, 0x1F600, true}, {1, 0x80, false}, {1, 0xFF, false},
  };
  size_t at = 0;
  for (const Expected& e : expected) {
    ASSERT_LT(at, text.size());
    const Utf8Character c = readUtf8Character(text, at);
    EXPECT_EQ(c.length, e.length) << "at " << at;
    EXPECT_EQ(c.codePoint, e.codePoint) << "at " << at;
    EXPECT_EQ(c.wellFormed, e.wellFormed) << "at " << at;
    at += c.length;
  }
  EXPECT_EQ(at, text.size());
  uint32_t codePoint = 0;
  EXPECT_EQ(decodeUtf8(text, text.size(), &codePoint), 0u) << "past the end";
}

// Plain ASCII is no UTF-8 text: it keeps the rules of plain bytes.
TEST(Utf8, TextIsWellFormedWithAByteAboveAscii) {
  EXPECT_TRUE(isUtf8Text("caf\xC3\xA9.jpg"));
  EXPECT_TRUE(isUtf8Text("\xE6\x97\xA5"));
  EXPECT_FALSE(isUtf8Text("cafe.jpg"));
  EXPECT_FALSE(isUtf8Text(""));
  EXPECT_FALSE(isUtf8Text("caf\xE9.jpg"));
  EXPECT_FALSE(isUtf8Text("\xC3\xA9\xFF"));
}

}  // namespace
}  // namespace scrpack
