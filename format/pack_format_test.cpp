#include "format/pack_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "tests/hex.h"

namespace scrpack {
namespace {

using test::hexBytes;
using test::toHex;

TEST(PackFormat, EntryBytesAreNameThenLittleEndianOffsetAndSize) {
  PackEntry entry;
  setEntryName(&entry, std::string(kEntryNameSize, 'x'));  // none zero
  entry.offset = 0x01020304;
  entry.size = -2;
  unsigned char bytes[kSlotSize];
  encodePackEntry(entry, bytes);

  for (size_t i = 0; i < kStoredNameBytes; ++i) EXPECT_EQ(bytes[i], 'x') << i;
  EXPECT_EQ(bytes[39], 0) << "the 40th name byte is always zero";
  const unsigned char tail[8] = {0x04, 0x03, 0x02, 0x01,
                                 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(bytes + 40, tail, 8), 0);

  const PackEntry back = decodePackEntry(bytes);
  EXPECT_EQ(back.offset, entry.offset);
  EXPECT_EQ(back.size, entry.size);
  EXPECT_EQ(std::memcmp(back.name, entry.name, kEntryNameSize), 0);
}

TEST(PackFormat, DirectoryGeometry) {
  EXPECT_EQ(kDirectoryLength, 1536);
  EXPECT_EQ(kFirstEntryOffset, 48);
}

TEST(PackFormat, FittedSizeKeepsThePackWithinSignedThirtyTwoBits) {
  struct Case {
    int64_t offset;
    int64_t length;
    int32_t expected;
  };
  const Case cases[] = {
      {1536, 0, 0},
      {1536, 10, 10},
      {1536, INT32_MAX - 1536, INT32_MAX - 1536},  // ends exactly at the limit
      {1536, INT32_MAX - 1535, 0},                 // one byte past it
      {1536, INT32_MAX, 0},                        // 2^31 - 1 bytes
      {1536, int64_t{1} << 32, 0},        // low 32 bits would say 0 anyway
      {1536, (int64_t{1} << 32) + 5, 0},  // low 32 bits would say 5
      {int64_t{INT32_MAX}, 1, 0},
      {int64_t{INT32_MAX}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fittedSize(c.offset, c.length), c.expected)
        << "offset " << c.offset << " length " << c.length;
  }
}

std::string storedField(const std::string& name) {
  PackEntry entry;
  setEntryName(&entry, name);
  return std::string(reinterpret_cast<const char*>(entry.name), kEntryNameSize);
}

TEST(EntryName, StoredNameField) {
  const std::string n39 = std::string(38, 'A') + "B";
  const std::string l39 = std::string(38, 'a') + "b";
  struct Case {
    std::string name;
    std::string stored;  // followed by zero bytes up to 40
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"Title.JPG", "title.jpg"},
      {n39, l39},
      {n39 + "C", l39},
      {n39 + "CD", l39},
      {"", ""},
      {hexBytes("61 62 00 63 64"), hexBytes("61 62 00 63 64")},
      {"pics/Cat.jpg", "pics/cat.jpg"},
      {" x.jpg", " x.jpg"},
      {"@[`{Z", "@[`{z"},  // neighbours of A-Z stay
  };
  for (const Case& c : cases) {
    std::string expected = c.stored;
    expected.resize(kEntryNameSize, '\0');
    EXPECT_EQ(toHex(storedField(c.name)), toHex(expected)) << c.name;
  }
}

// Restores the character-type locale that the test binary runs in.
class LocaleGuard {
 public:
  LocaleGuard() : saved_(std::setlocale(LC_CTYPE, nullptr)) {}
  ~LocaleGuard() { std::setlocale(LC_CTYPE, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST(EntryName, HighBytesFollowASingleByteLocale) {
  LocaleGuard guard;
  const char* names[] = {"en_US.ISO-8859-1", "en_US.iso88591",
                         "de_DE.ISO-8859-1", ".1252"};
  const char* found = nullptr;
  for (const char* name : names) {
    if (std::setlocale(LC_CTYPE, name)) {
      found = name;
      break;
    }
  }
  if (!found) {
    GTEST_SKIP() << "no Latin-1 locale here; scripts/test makes one with "
                    "localedef";
  }
  // À (C0) -> à (E0), Ö (D6) -> ö (F6); × (D7) and ß (DF) are no capitals.
  EXPECT_EQ(toHex(lowerName(hexBytes("C0 D6 D7 DF 41 E0"))),
            "E0 F6 D7 DF 61 E0")
      << found;
}

TEST(EntryName, HighBytesStayInUtf8AndC) {
  LocaleGuard guard;
  for (const char* name : {"C", "C.UTF-8"}) {
    if (!std::setlocale(LC_CTYPE, name)) continue;
    std::string all;
    for (int b = 0x80; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(lowerName(all), all) << name;
    EXPECT_EQ(lowerName("ABCXYZ"), "abcxyz") << name;
  }
}

// Names lowered in a single-byte locale, where the bytes above 0x7F that
// are capitals there would be lowered one by one.
TEST(PackFormat, Utf8NamesAreLoweredInAToZAloneInEveryLocale) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  const char* latin1 = nullptr;
  for (const char* name :
       {"en_US.ISO-8859-1", "en_US.iso88591", "de_DE.ISO-8859-1", ".1252"}) {
    if (std::setlocale(LC_CTYPE, name)) {
      latin1 = name;
      break;
    }
  }
  if (!latin1) {
    GTEST_SKIP() << "no Latin-1 locale here; scripts/test makes one with "
                    "localedef";
  }
  struct Case {
    const char* name;
    const char* lowered;
  };
  const Case cases[] = {
      // UTF-8 text: A-Z alone, every other byte as it was.
      {"63 61 66 C3 A9 2E 6A 70 67", "63 61 66 C3 A9 2E 6A 70 67"},  // café
      {"43 41 46 C3 89 32 2E 4A 50 47",  // CAFÉ2.JPG: É stays
       "63 61 66 C3 89 32 2E 6A 70 67"},
      {"E6 97 A5 E6 9C AC 2E 4A 50 47",  // 日本.JPG
       "E6 97 A5 E6 9C AC 2E 6A 70 67"},
      {"D0 A4 D0 BE D1 82 D0 BE 2E 6A 70 67",  // Фото.jpg
       "D0 A4 D0 BE D1 82 D0 BE 2E 6A 70 67"},
      // Not UTF-8: byte by byte in the locale, as always.
      {"C0 D6 D7 DF 41 E0", "E0 F6 D7 DF 61 E0"},
      {"C3 A9 C9 41", "E3 A9 E9 61"},  // UTF-8 with a stray byte
      {"43 3A C3", "63 3A E3"},        // cut inside a character
      {"41 42 43", "61 62 63"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toHex(lowerName(hexBytes(c.name))), c.lowered)
        << c.name << " in " << latin1;
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace scrpack
