// The C interface through the shared library, on sound and damaged packs.
#include "reader/scrpack_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/pack_builder.h"
#include "tests/temp_dir.h"

namespace scrpack {
namespace {

using test::PackBuilder;

// Runs a sound pack through a file path: listing, entry details, lookup, view and partial read.
TEST(CReader, ReadsASoundPackFromAFile) {
  const std::string pack = PackBuilder()
                               .slot(1, "title.jpg", 1536, 5)
                               .slot(3, "b", 1541, 2)
                               .data("helloBB")
                               .bytes();
  test::TempDir dir;
  dir.write("velkoscr", pack);
  scrpack_reader* reader = nullptr;
  ASSERT_EQ(scrpack_reader_open(&reader,
                                (dir.path() / "velkoscr").u8string().c_str()),
            SCRPACK_OK);
  // 1536 bytes for the directory plus 7 data bytes, "helloBB".
  EXPECT_EQ(scrpack_reader_length(reader), 1543);
  ASSERT_EQ(scrpack_reader_count(reader), 2);
  EXPECT_EQ(scrpack_reader_slot(reader, 0), 1);
  EXPECT_EQ(scrpack_reader_slot(reader, 1), 3);
  // Index 2 is past the last of the two entries, so 0 comes back.
  EXPECT_EQ(scrpack_reader_slot(reader, 2), 0);
  const char* name = nullptr;
  size_t nameSize = 0;
  int32_t offset = 0, size = 0;
  ASSERT_EQ(scrpack_reader_entry(reader, 3, &name, &nameSize, &offset, &size),
            SCRPACK_OK);
  EXPECT_EQ(std::string(name, nameSize), "b");
  EXPECT_EQ(offset, 1541);
  EXPECT_EQ(size, 2);
  // Slot 2 is never set, so the handle's table holds null there.
  EXPECT_EQ(scrpack_reader_entry(reader, 2, &name, &nameSize, &offset, &size),
            SCRPACK_NO_ENTRY);

  const int slot = scrpack_reader_find(reader, "Title.JPG");
  ASSERT_EQ(slot, 1);
  const unsigned char* data = nullptr;
  size_t length = 0;
  ASSERT_EQ(scrpack_reader_view(reader, slot, &data, &length), SCRPACK_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "hello");
  char part[3] = {};
  ASSERT_EQ(scrpack_reader_read(reader, slot, 1, part, 3), SCRPACK_OK);
  EXPECT_EQ(std::string(part, 3), "ell");
  EXPECT_EQ(scrpack_reader_find(reader, "title"), 0);
  // A 2-byte query ending in a zero byte still finds the entry named "b" in slot 3.
  EXPECT_EQ(scrpack_reader_find_bytes(reader, "B\0", 2, 0), 3);
  scrpack_reader_close(reader);
}

// Each damaged pack opens as the C++ reader would, and slot 1 gives the
// listed error through both kinds of access, without a crash or a read
// outside the pack.
TEST(CReader, DamagedPacks) {
  // what names the case, open is the code both opens must give, and entry is the code slot 1 must
  // then give.
  struct Case {
    const char* what;
    std::string pack;
    scrpack_error open;
    scrpack_error entry;  // view and read of slot 1
  };
  // A pack that is the directory alone: 1536 bytes and no entries.
  const std::string directory = PackBuilder().bytes();
  const Case cases[] = {
      {"empty", "", SCRPACK_TOO_SHORT, SCRPACK_OK},
      {"cut directory", directory.substr(0, 1535), SCRPACK_TOO_SHORT,
       SCRPACK_OK},
      {"empty directory", directory, SCRPACK_OK, SCRPACK_NO_ENTRY},
      {"sound", PackBuilder().slot(1, "a", 1536, 3).data("abc").bytes(),
       SCRPACK_OK, SCRPACK_OK},
      {"cut data", PackBuilder().slot(1, "a", 1536, 3).data("ab").bytes(),
       SCRPACK_OK, SCRPACK_OUT_OF_RANGE},
      {"negative size", PackBuilder().slot(1, "a", 1536, -1).data("a").bytes(),
       SCRPACK_OK, SCRPACK_OUT_OF_RANGE},
      {"offset in the directory",
       PackBuilder().slot(1, "a", 40, 3).data("abc").bytes(), SCRPACK_OK,
       SCRPACK_OUT_OF_RANGE},
      {"negative offset",
       PackBuilder().slot(1, "a", INT32_MIN, 3).data("abc").bytes(), SCRPACK_OK,
       SCRPACK_OUT_OF_RANGE},
      {"sum past 2^31",
       PackBuilder().slot(1, "a", INT32_MAX, INT32_MAX).data("abc").bytes(),
       SCRPACK_OK, SCRPACK_OUT_OF_RANGE},
      {"name of 40 bytes",
       PackBuilder().slot(1, std::string(40, 'n'), 1536, 1).data("x").bytes(),
       SCRPACK_OK, SCRPACK_OK},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    // The same bytes go to a file and to memory, so both ways of opening are held to the same
    // code.
    dir.write("pack", c.pack);
    const std::string path = (dir.path() / "pack").u8string();
    scrpack_reader* fromFile = nullptr;
    scrpack_reader* fromMemory = nullptr;
    EXPECT_EQ(scrpack_reader_open(&fromFile, path.c_str()), c.open) << c.what;
    EXPECT_EQ(
        scrpack_reader_open_memory(&fromMemory, c.pack.data(), c.pack.size()),
        c.open)
        << c.what;
    // A failed open must leave both handles null, so there is nothing to close.
    if (c.open != SCRPACK_OK) {
      EXPECT_EQ(fromFile, nullptr) << c.what;
      EXPECT_EQ(fromMemory, nullptr) << c.what;
      continue;
    }
    for (scrpack_reader* reader : {fromFile, fromMemory}) {
      const unsigned char* data = nullptr;
      size_t size = 0;
      EXPECT_EQ(scrpack_reader_view(reader, 1, &data, &size), c.entry)
          << c.what;
      if (c.entry == SCRPACK_OK) {
        // Every case that opens and succeeds places slot 1 at 1536, so the view must equal those
        // pack bytes.
        EXPECT_EQ(std::memcmp(data, c.pack.data() + 1536, size), 0) << c.what;
      } else {
        // data started null and a failed view writes no output, so it is still null.
        EXPECT_EQ(data, nullptr) << c.what;
      }
      char byte;
      // The count is 1 for a good entry and 0 otherwise, so even a zero-byte read must report the
      // entry's own error.
      EXPECT_EQ(scrpack_reader_read(reader, 1, 0, &byte, c.entry == SCRPACK_OK),
                c.entry)
          << c.what;
      // A start of -1 is itself wrong for a good entry, giving SCRPACK_OUTSIDE_ENTRY. For a bad
      // entry, that entry's error comes first.
      EXPECT_EQ(scrpack_reader_read(reader, 1, -1, &byte, 1),
                c.entry == SCRPACK_OK ? SCRPACK_OUTSIDE_ENTRY : c.entry)
          << c.what;
      scrpack_reader_close(reader);
    }
  }
}

// One handle, eight threads viewing and reading every entry at once.
TEST(CReader, OneHandleServesEightThreads) {
  // Builds 31 entries of 1000 * slot bytes each, placed end to end after the directory. Each entry
  // is a single letter chosen by slot % 26.
  PackBuilder builder;
  std::vector<std::string> contents;
  int32_t offset = 1536;
  for (int slot = 1; slot <= 31; ++slot) {
    const std::string bytes(static_cast<size_t>(slot * 1000),
                            static_cast<char>('a' + slot % 26));
    builder.slot(slot, "e" + std::to_string(slot), offset,
                 static_cast<int32_t>(bytes.size()));
    builder.data(bytes);
    offset += static_cast<int32_t>(bytes.size());
    contents.push_back(bytes);
  }
  test::TempDir dir;
  dir.write("velkoscr", builder.bytes());
  scrpack_reader* reader = nullptr;
  ASSERT_EQ(scrpack_reader_open(&reader,
                                (dir.path() / "velkoscr").u8string().c_str()),
            SCRPACK_OK);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The handle is captured by value; all threads share it while it stays open.
    threads.emplace_back([reader, &contents, &wrong, t] {
      std::vector<char> copy;
      for (int n = 0; n < 31 * 10; ++n) {
        // Each thread starts at its own offset, t * 3, and goes round all 31 slots ten times in
        // 310 steps.
        const int slot = 1 + (n + t * 3) % 31;
        const std::string& expected = contents[static_cast<size_t>(slot - 1)];
        const unsigned char* data = nullptr;
        size_t size = 0;
        copy.assign(expected.size(), '\0');
        // The query is upper case and find lowers it to the stored "e" name.
        if (scrpack_reader_find(reader, ("E" + std::to_string(slot)).c_str()) !=
                slot ||
            scrpack_reader_view(reader, slot, &data, &size) != SCRPACK_OK ||
            size != expected.size() ||
            std::memcmp(data, expected.data(), size) != 0 ||
            scrpack_reader_read(reader, slot, 0, copy.data(), copy.size()) !=
                SCRPACK_OK ||
            std::memcmp(copy.data(), expected.data(), copy.size()) != 0) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // Close comes only after all joins, so it never overlaps another use of the handle, as the
  // header requires.
  scrpack_reader_close(reader);
}

TEST(CReader, NullsAndFailuresGiveCodesAndReasons) {
  // The handle starts non-null, so the check below proves that a failed open writes null.
  scrpack_reader* reader = reinterpret_cast<scrpack_reader*>(&reader);
  EXPECT_EQ(scrpack_reader_open(&reader, nullptr), SCRPACK_CANNOT_OPEN);
  EXPECT_EQ(reader, nullptr);
  // With no place to put the handle, the open gives SCRPACK_NOT_OPEN whatever the path.
  EXPECT_EQ(scrpack_reader_open(nullptr, "velkoscr"), SCRPACK_NOT_OPEN);
  // Null data with a non-zero size is refused as SCRPACK_TOO_SHORT.
  EXPECT_EQ(scrpack_reader_open_memory(&reader, nullptr, 5000),
            SCRPACK_TOO_SHORT);
  EXPECT_EQ(scrpack_reader_count(nullptr), 0);
  EXPECT_EQ(scrpack_reader_find(nullptr, "a"), 0);
  EXPECT_EQ(scrpack_reader_view(nullptr, 1, nullptr, nullptr),
            SCRPACK_NOT_OPEN);
  EXPECT_EQ(scrpack_reader_read(nullptr, 1, 0, nullptr, 0), SCRPACK_NOT_OPEN);
  scrpack_reader_close(nullptr);

  test::TempDir dir;
  EXPECT_EQ(
      scrpack_reader_open(&reader, (dir.path() / "missing").u8string().c_str()),
      SCRPACK_CANNOT_OPEN);
  // A missing file comes from a failed system call, so its error number is non-zero and the reason
  // is not empty.
  EXPECT_NE(scrpack_last_system_error(), 0);
  EXPECT_STRNE(scrpack_last_failure(), "");
  EXPECT_STREQ(scrpack_error_text(SCRPACK_TOO_SHORT),
               "shorter than the 1536-byte directory of a pack");
  EXPECT_STREQ(scrpack_error_text(SCRPACK_NO_ENTRY), "no entry in that slot");
#ifndef _WIN32
  // A directory is no pack; the reason says so.
  EXPECT_EQ(scrpack_reader_open(&reader, dir.path().c_str()),
            SCRPACK_CANNOT_OPEN);
  // Refusing a directory is the reader's own check, so there is a reason but the system error
  // number is 0.
  EXPECT_STREQ(scrpack_last_failure(), "not a file");
  EXPECT_EQ(scrpack_last_system_error(), 0);
#endif
}

}  // namespace
}  // namespace scrpack
