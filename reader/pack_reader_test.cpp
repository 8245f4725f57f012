/*
 * Checks PackReader on packs whose data area starts after the 1536-byte directory. A pack comes in
 * as a byte buffer (openBytes), as borrowed bytes read in place (openView) or as a file path
 * (open). The tests then list and find entries and read them whole, in part or as in-place views.
 * They also check that bad entries, short or missing packs, odd file types and a file cut while
 * open give error codes, with reasons from lastPackFailure. Moving an open reader must keep its
 * views working.
 */
#include "reader/pack_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
#include <errno.h>
#include <sys/stat.h>
#endif

#include "format/pack_format.h"
#include "tests/pack_builder.h"
#include "tests/temp_dir.h"

namespace scrpack {
namespace {

using test::PackBuilder;

// Reads the entry with a copying read. EXPECT rather than ASSERT lets a failed read be recorded
// and still return what the vector holds, which is left empty on failure.
std::string contents(const PackReader& reader, const PackItem& item) {
  std::vector<unsigned char> bytes;
  EXPECT_EQ(reader.read(item, &bytes), PackError::kNone);
  return std::string(bytes.begin(), bytes.end());
}

// Like contents, but through an in-place view, turning the view's data pointer and size into a
// string.
std::string viewed(const PackReader& reader, const PackItem& item) {
  PackView view;
  EXPECT_EQ(reader.view(item, &view), PackError::kNone);
  return std::string(reinterpret_cast<const char*>(view.data), view.size);
}

// Slots 1, 3 and 4 are set and are listed in slot order. Slot 2 is never set and does not appear.
// An empty name with a size (slot 3) and a name with size zero (slot 4) both count as entries.
TEST(PackReader, ListsNonEmptySlotsInOrder) {
  const std::string pack = PackBuilder()
                               .slot(1, "a.jpg", 1536, 3)
                               .slot(3, "", 1539, 2)  // empty name, a size
                               .slot(4, "zero", 1541, 0)
                               .data("aaabb")
                               .bytes();
  PackReader reader;
  ASSERT_EQ(reader.openBytes(pack.data(), pack.size()), PackError::kNone);
  ASSERT_EQ(reader.items().size(), 3u);
  // The data "aaabb" starts at 1536, so the pack ends at 1536 + 5 = 1541. Slot 1 covers 1536-1538
  // and slot 3 covers 1539-1540.
  EXPECT_EQ(reader.length(), 1541);
  EXPECT_FALSE(reader.slotZeroUsed());
  const PackItem& a = reader.items()[0];
  EXPECT_EQ(a.slot, 1);
  EXPECT_EQ(a.name, "a.jpg");
  EXPECT_EQ(a.offset, 1536);
  EXPECT_EQ(a.size, 3);
  EXPECT_EQ(reader.items()[1].slot, 3);
  EXPECT_EQ(reader.items()[1].name, "");
  EXPECT_EQ(contents(reader, reader.items()[1]), "bb");
  // Slot 4 starts exactly at the end of the pack with size zero. That is in range and reads as an
  // empty string.
  EXPECT_EQ(contents(reader, reader.items()[2]), "");
}

// The stored name keeps every byte after an embedded zero, so a lookup must match all five bytes.
// The upper-case query matches because A-Z are lowered, while "ab" alone does not.
TEST(PackReader, NameBytesAfterAZeroByteBelongToTheName) {
  const std::string pack =
      PackBuilder().slot(1, std::string("ab\0cd", 5), 1536, 0).bytes();
  PackReader reader;
  ASSERT_EQ(reader.openBytes(pack.data(), pack.size()), PackError::kNone);
  EXPECT_EQ(reader.items()[0].name, std::string("ab\0cd", 5));
  EXPECT_NE(reader.find(std::string("AB\0CD", 5)), nullptr);
  EXPECT_EQ(reader.find("ab"), nullptr);
}

// Lookups lower A-Z in the query and cut it to 39 bytes, then compare it with whole stored names.
TEST(PackReader, FindsByNameAsThePackerStoresIt) {
  const std::string name39(39, 'n');
  const std::string pack = PackBuilder()
                               .slot(1, "title.jpg", 1536, 1)
                               .slot(2, "dup", 1537, 1)
                               .slot(3, "dup", 1538, 1)
                               .slot(4, name39, 1539, 0)
                               .slot(5, "\xC0.jpg", 1539, 0)
                               .data("123")
                               .bytes();
  PackReader reader;
  ASSERT_EQ(reader.openBytes(pack.data(), pack.size()), PackError::kNone);
  struct Case {
    std::string query;
    int slot;  // 0: not found
  };
  // "Title.JPG" lowers to "title.jpg". "title" is only a prefix and fails. "dup" gives slot 2
  // because the first match in slot order wins. 39 'N' plus "EXTRA" is cut to 39 bytes and lowered
  // to name39, while 38 'n' is one byte short. "\xC0.JPG" finds slot 5 because only the ASCII
  // letters are lowered.
  const Case cases[] = {
      {"Title.JPG", 1},
      {"title.jpg", 1},
      {"title", 0},
      {"dup", 2},  // the first of two
      {std::string(39, 'N') + "EXTRA", 4},
      {std::string(38, 'n'), 0},
      {"\xC0.JPG", 5},
      {"\xE0.jpg", 0},  // high bytes are not lowered
      {"", 0},
  };
  for (const Case& c : cases) {
    const PackItem* item = reader.find(c.query);
    // Streaming the query names the failing case in the output; 0 stands for not found.
    EXPECT_EQ(item ? item->slot : 0, c.slot) << c.query;
  }
}

// Each case puts slot 1 outside a data area that ends at 1536 + 10 = 1546. Sums such as 1536 +
// INT32_MAX or INT32_MAX + INT32_MAX exceed int32_t and must still be refused. Zero-size entries
// are refused too when they start in the directory or past the end.
TEST(PackReader, EntriesOutsideTheDataAreaAreNeverRead) {
  struct Case {
    const char* what;
    int32_t offset;
    int32_t size;
  };
  const Case cases[] = {
      {"negative offset", -10, 5},
      {"negative size", 1536, -1},
      {"offset inside the directory", 1000, 10},
      {"offset at zero", 0, 0},
      {"past the end", 1540, 10},
      {"starts past the end", 5000, 0},
      {"size near the limit", 1536, INT32_MAX},
      {"offset near the limit", INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    const std::string pack =
        PackBuilder().slot(1, "x", c.offset, c.size).data("0123456789").bytes();
    PackReader reader;
    ASSERT_EQ(reader.openBytes(pack.data(), pack.size()), PackError::kNone);
    const PackItem& item = reader.items()[0];
    EXPECT_FALSE(reader.inRange(item)) << c.what;
    // The vector is filled with three bytes first, so the test can see that a refused read leaves
    // it untouched rather than cleared or resized.
    std::vector<unsigned char> bytes(3, 'k');
    EXPECT_EQ(reader.read(item, &bytes), PackError::kOutOfRange) << c.what;
    EXPECT_EQ(bytes.size(), 3u) << c.what << ": left as it was";
    char buffer[1];
    // Even a zero-byte partial read gives kOutOfRange, so an entry outside the data area is
    // refused before start and count matter.
    EXPECT_EQ(reader.read(item, 0, buffer, 0), PackError::kOutOfRange)
        << c.what;
  }
}

// The entry covers "hello" at 1538-1542 inside "..hello..". Start 1 for 3 bytes gives "ell". Start
// 5 with count 0 is the end of the entry and is allowed. Start 3 with count 3 would end at byte 6
// of a 5-byte entry. That case, a negative start and a start past the end all give kOutsideEntry.
TEST(PackReader, PartialReadsStayInsideTheEntry) {
  const std::string pack =
      PackBuilder().slot(1, "x", 1538, 5).data("..hello..").bytes();
  PackReader reader;
  ASSERT_EQ(reader.openBytes(pack.data(), pack.size()), PackError::kNone);
  const PackItem& item = reader.items()[0];
  char buffer[8] = {};
  ASSERT_EQ(reader.read(item, 1, buffer, 3), PackError::kNone);
  EXPECT_EQ(std::string(buffer, 3), "ell");
  EXPECT_EQ(reader.read(item, 5, buffer, 0), PackError::kNone);
  EXPECT_EQ(reader.read(item, 3, buffer, 3), PackError::kOutsideEntry);
  EXPECT_EQ(reader.read(item, -1, buffer, 1), PackError::kOutsideEntry);
  EXPECT_EQ(reader.read(item, 6, buffer, 0), PackError::kOutsideEntry);
}

TEST(PackReader, TooShortOrMissingPacksGiveErrors) {
  // 1535 bytes is one short of the directory, so even all-zero bytes are refused as kTooShort. A
  // null buffer of size zero is treated the same way.
  const std::string almost(1535, '\0');
  PackReader reader;
  EXPECT_EQ(reader.openBytes(almost.data(), almost.size()),
            PackError::kTooShort);
  EXPECT_FALSE(reader.isOpen());
  EXPECT_EQ(reader.openBytes(nullptr, 0), PackError::kTooShort);

  test::TempDir dir;
  dir.write("short", almost);
  EXPECT_EQ(reader.open((dir.path() / "short").string()), PackError::kTooShort);
  EXPECT_EQ(reader.open((dir.path() / "missing").string()),
            PackError::kCannotOpen);
  // Opening a directory fails with some error that this test does not pin down. Afterwards the
  // reader is closed, lists nothing, and both reads and views answer kNotOpen.
  EXPECT_NE(reader.open(dir.path().string()), PackError::kNone);
  EXPECT_FALSE(reader.isOpen());
  EXPECT_TRUE(reader.items().empty());
  std::vector<unsigned char> bytes;
  EXPECT_EQ(reader.read(PackItem(), &bytes), PackError::kNotOpen);
  PackView view;
  EXPECT_EQ(reader.view(PackItem(), &view), PackError::kNotOpen);
  // openView applies the same length check as openBytes.
  EXPECT_EQ(reader.openView(almost.data(), almost.size()),
            PackError::kTooShort);
}

// After a failed open, lastPackFailure keeps the system's error number and its text.
// describePackFailure appends that text in parentheses to the kCannotOpen description.
TEST(PackReader, OpenFailuresKeepTheSystemsReason) {
  test::TempDir dir;
  PackReader reader;
  ASSERT_EQ(reader.open(dir.path() / "missing"), PackError::kCannotOpen);
  const PackFailure failure = lastPackFailure();
#ifdef _WIN32
  EXPECT_EQ(failure.systemError, 2);  // ERROR_FILE_NOT_FOUND
#else
  EXPECT_EQ(failure.systemError, ENOENT);
#endif
  EXPECT_FALSE(failure.reason.empty());
  EXPECT_EQ(describePackFailure(PackError::kCannotOpen),
            "cannot open the pack (" + failure.reason + ")");
  // Errors without a system reason are described as before.
  EXPECT_EQ(describePackFailure(PackError::kTooShort),
            describePackError(PackError::kTooShort));
}

// Slots 1 and 2 split "AAAABBB" at 1540. Slot 3 runs 30 bytes past a 7-byte data area and must be
// refused.
TEST(PackReader, ViewsShowTheBytesInPlace) {
  const std::string pack = PackBuilder()
                               .slot(1, "a", 1536, 4)
                               .slot(2, "b", 1540, 3)
                               .slot(3, "bad", 1540, 30)
                               .data("AAAABBB")
                               .bytes();
  PackReader borrowed;
  ASSERT_EQ(borrowed.openView(pack.data(), pack.size()), PackError::kNone);
  PackView view;
  ASSERT_EQ(borrowed.view(borrowed.items()[1], &view), PackError::kNone);
  // No copy: the view points into the caller's bytes.
  EXPECT_EQ(static_cast<const void*>(view.data), pack.data() + 1540);
  EXPECT_EQ(view.size, 3u);
  // The view is reset first, so the next check shows that a refused view sets no data pointer.
  view = PackView();
  EXPECT_EQ(borrowed.view(borrowed.items()[2], &view), PackError::kOutOfRange);
  EXPECT_EQ(view.data, nullptr);

  test::TempDir dir;
  dir.write("velkoscr", pack);
  PackReader mapped;
  ASSERT_EQ(mapped.open(dir.path() / "velkoscr"), PackError::kNone);
  EXPECT_EQ(viewed(mapped, mapped.items()[0]), "AAAA");
  EXPECT_EQ(viewed(mapped, mapped.items()[1]), "BBB");
  EXPECT_EQ(mapped.view(mapped.items()[2], &view), PackError::kOutOfRange);

  // Moving the reader keeps its views; the one moved from is closed.
  PackView before;
  ASSERT_EQ(mapped.view(mapped.items()[0], &before), PackError::kNone);
  // The moved-to reader hands out the same data pointer as before the move, so the mapped bytes
  // stay at the same address.
  PackReader moved(std::move(mapped));
  EXPECT_FALSE(mapped.isOpen());
  EXPECT_TRUE(mapped.items().empty());
  ASSERT_EQ(moved.view(moved.items()[0], &view), PackError::kNone);
  EXPECT_EQ(view.data, before.data);
  PackReader copied;
  ASSERT_EQ(copied.openBytes(pack.data(), pack.size()), PackError::kNone);
  // Move assignment replaces the mapped pack with the one opened from bytes. Views and copying
  // reads then both come from the new pack.
  moved = std::move(copied);
  EXPECT_EQ(viewed(moved, moved.items()[1]), "BBB");
  EXPECT_EQ(contents(moved, moved.items()[0]), "AAAA");
}

TEST(PackReader, OpensPathsOutsideTheAsciiRange) {
  const std::string pack =
      PackBuilder().slot(1, "a", 1536, 2).data("ok").bytes();
  test::TempDir dir;
  // Greek and CJK letters: outside any single ANSI code page on Windows.
  const std::filesystem::path name =
      dir.path() / std::filesystem::u8path("\xCE\xB1\xE5\x9C\x96.pack");
  test::writeFile(name, pack);
  PackReader reader;
  ASSERT_EQ(reader.open(name), PackError::kNone);
  EXPECT_EQ(viewed(reader, reader.items()[0]), "ok");
}

// Plain find lowers only A-Z, so "\xC0.JPG" never matches the stored "\xE0.jpg". With
// NameCase::kLocale, a Latin-1 LC_CTYPE lowers 0xC0 to 0xE0 as well.
TEST(PackReader, FindsLettersAbove0x7FInTheCallersLocaleWhenAsked) {
  const std::string pack = PackBuilder().slot(1, "\xE0.jpg", 1536, 0).bytes();
  PackReader reader;
  ASSERT_EQ(reader.openBytes(pack.data(), pack.size()), PackError::kNone);
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  // Latin-1, or its Windows code page: both have 0xC0 upper and 0xE0 lower.
  const bool latin1 = std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr ||
                      std::setlocale(LC_CTYPE, ".1252") != nullptr;
  const PackItem* asked = reader.find("\xC0.JPG", NameCase::kLocale);
  const PackItem* plain = reader.find("\xC0.JPG");
  // The locale is restored before any assertion, so a failing ASSERT cannot leave later tests
  // running in the changed locale.
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_EQ(plain, nullptr);
  // The skip comes after the plain lookup is checked, because that result does not depend on the
  // locale.
  if (!latin1) GTEST_SKIP() << "no Latin-1 locale";
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->slot, 1);
  // In the C locale no byte above 0x7F is upper case.
  EXPECT_EQ(reader.find("\xC0.JPG", NameCase::kLocale), nullptr);
}

#ifndef _WIN32
// A FIFO with no writer would block a plain open. Each path must be refused within five seconds
// with the reason "not a file" and system error 0, because the refusal comes from the file type,
// not from a failed system call.
TEST(PackReader, RefusesWhatIsNotARegularFileWithoutWaiting) {
  test::TempDir dir;
  const std::filesystem::path fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::filesystem::path path;
  };
  const Case cases[] = {{"a FIFO with no writer", fifo},
                        {"a directory", dir.path()},
                        {"a device", "/dev/null"}};
  for (const Case& c : cases) {
    PackReader reader;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(reader.open(c.path), PackError::kCannotOpen) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << c.what;
    EXPECT_EQ(lastPackFailure().reason, "not a file") << c.what;
    EXPECT_EQ(lastPackFailure().systemError, 0) << c.what;
    EXPECT_FALSE(reader.isOpen()) << c.what;
  }
}
#endif

TEST(PackReader, ReadsFromAFileOnDemand) {
  const std::string pack = PackBuilder()
                               .slot(1, "a", 1536, 4)
                               .slot(2, "b", 1540, 3)
                               .data("AAAABBB")
                               .bytes();
  test::TempDir dir;
  dir.write("velkoscr", pack);
  PackReader reader;
  ASSERT_EQ(reader.open((dir.path() / "velkoscr").string()), PackError::kNone);
  ASSERT_EQ(reader.items().size(), 2u);
  // Views and copying reads of a file opened by path must give the same bytes.
  EXPECT_EQ(viewed(reader, reader.items()[1]), "BBB");
  EXPECT_EQ(contents(reader, reader.items()[1]), "BBB");
  EXPECT_EQ(contents(reader, reader.items()[0]), "AAAA");

  // A pack cut after it was opened: the reads fail, nothing else. Windows
  // refuses to cut a mapped file, so there the reads go on as before.
  dir.write("velkoscr", pack.substr(0, 1538));
#ifdef _WIN32
  EXPECT_EQ(contents(reader, reader.items()[1]), "BBB");
#else
  std::vector<unsigned char> bytes;
  // After the file is cut to 1538 bytes, slot 2 at 1540 lies past the new end. The copying read
  // gives kCannotRead, leaves the vector empty, and the failure text mentions that the file is
  // shorter.
  EXPECT_EQ(reader.read(reader.items()[1], &bytes), PackError::kCannotRead);
  EXPECT_TRUE(bytes.empty());
  EXPECT_NE(describePackFailure(PackError::kCannotRead).find("shorter"),
            std::string::npos);
#endif
}

// One non-zero byte at index 47 of an otherwise empty directory makes slotZeroUsed true. Slot zero
// is still never listed as an item.
TEST(PackReader, NoticesBytesInSlotZero) {
  std::string pack = PackBuilder().bytes();
  pack[47] = 1;
  PackReader reader;
  ASSERT_EQ(reader.openBytes(pack.data(), pack.size()), PackError::kNone);
  EXPECT_TRUE(reader.slotZeroUsed());
  EXPECT_TRUE(reader.items().empty());
}

}  // namespace
}  // namespace scrpack
