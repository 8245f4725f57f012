// One reader shared by many threads: views, copying reads and lookups at
// once, each thread checking every byte it gets. Built also under
// ThreadSanitizer (tests/thread_sanitizer), which reports any data race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "reader/pack_reader.h"
#include "tests/pack_builder.h"
#include "tests/temp_dir.h"

namespace scrpack {
namespace {

// Each test shares one reader among this many threads.
constexpr int kThreads = 8;
// Slots 1 to 31, each one filled by makePack.
constexpr int kEntries = 31;

// A pack of 31 entries of different lengths and contents.
std::string makePack(std::vector<std::string>* contents) {
  test::PackBuilder builder;
  // Entries start right after the 1536-byte directory and follow each other without gaps. Each
  // offset is the sum of the sizes before it.
  int32_t offset = 1536;
  for (int slot = 1; slot <= kEntries; ++slot) {
    // Slot n holds 997 * n bytes, from 997 for slot 1 up to 30907 for slot 31.
    std::string bytes(static_cast<size_t>(slot * 997), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Each byte depends on its index and its slot, so bytes read from the wrong place or the
      // wrong entry differ from the expected copy.
      bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(slot)) & 0xFF);
    }
    builder.slot(slot, "entry" + std::to_string(slot) + ".jpg", offset,
                 static_cast<int32_t>(bytes.size()));
    builder.data(bytes);
    offset += static_cast<int32_t>(bytes.size());
    contents->push_back(bytes);
  }
  return builder.bytes();
}

// Every thread goes over every entry in its own order, many times; returns
// the number of mismatches it saw.
int useFromThreads(const PackReader& reader,
                   const std::vector<std::string>& contents) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&reader, &contents, &wrong, t] {
      std::vector<unsigned char> copy;
      for (int round = 0; round < 20; ++round) {
        for (int n = 0; n < kEntries; ++n) {
          // 7 and 31 share no factor, so n * 7 visits every slot once per round; t and round only
          // shift the start. For example, thread 1 in round 0 begins at slot 1 + 5 = 6.
          const int slot = 1 + (n * 7 + t * 5 + round) % kEntries;
          const std::string& expected = contents[static_cast<size_t>(slot - 1)];
          const PackItem* item =
              reader.find("ENTRY" + std::to_string(slot) + ".JPG");
          if (!item || item->slot != slot) {
            ++wrong;
            continue;
          }
          PackView view;
          if (reader.view(*item, &view) != PackError::kNone ||
              view.size != expected.size() ||
              std::memcmp(view.data, expected.data(), view.size) != 0) {
            ++wrong;
          }
          if (reader.read(*item, &copy) != PackError::kNone ||
              copy.size() != expected.size() ||
              std::memcmp(copy.data(), expected.data(), copy.size()) != 0) {
            ++wrong;
          }
          char middle[16];
          // Half of an entry's size is at least 498, and 498 + 16 still fits inside the smallest
          // entry of 997 bytes.
          const int64_t start = static_cast<int64_t>(expected.size() / 2);
          if (reader.read(*item, start, middle, sizeof middle) !=
                  PackError::kNone ||
              std::memcmp(middle, expected.data() + start, sizeof middle) !=
                  0) {
            ++wrong;
          }
        }
      }
    });
  }
  // All threads are joined before the count is read, so the reader and contents outlive every use.
  for (std::thread& thread : threads) thread.join();
  return wrong.load();
}

// The reader maps the file written to the temporary directory.
TEST(PackReaderThreads, OneMappedReaderServesEightThreads) {
  std::vector<std::string> contents;
  const std::string pack = makePack(&contents);
  test::TempDir dir;
  dir.write("velkoscr", pack);
  PackReader reader;
  ASSERT_EQ(reader.open(dir.path() / "velkoscr"), PackError::kNone);
  EXPECT_EQ(useFromThreads(reader, contents), 0);
}

// The reader reads the test's string in place; that string lives until every thread has been
// joined.
TEST(PackReaderThreads, OneReaderOfBorrowedBytesServesEightThreads) {
  std::vector<std::string> contents;
  const std::string pack = makePack(&contents);
  PackReader reader;
  ASSERT_EQ(reader.openView(pack.data(), pack.size()), PackError::kNone);
  EXPECT_EQ(useFromThreads(reader, contents), 0);
}

// The failure reason is kept per thread. Another thread's failure, with a different reason, leaves
// this thread's reason unchanged.
TEST(PackReaderThreads, FailuresAreToldPerThread) {
  test::TempDir dir;
  PackReader reader;
  ASSERT_EQ(reader.open(dir.path() / "missing"), PackError::kCannotOpen);
  const std::string mine = lastPackFailure().reason;
  std::string theirs;
  std::thread other([&dir, &theirs] {
    PackReader elsewhere;
    // Opening a directory fails for a different reason than a missing file, so the two reasons can
    // be told apart.
    elsewhere.open(dir.path());  // a directory
    theirs = lastPackFailure().reason;
  });
  other.join();
  EXPECT_FALSE(mine.empty());
  EXPECT_FALSE(theirs.empty());
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(lastPackFailure().reason, mine);
}

}  // namespace
}  // namespace scrpack
