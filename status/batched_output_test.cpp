/*
 * Tests BatchedOutput through a Sink, which records each write and flags two writes that overlap,
 * and through a helper that appends a string's bytes. The cases check that bytes arrive unchanged
 * and in order, that only full batches leave before the end, and that held bytes wait for flush()
 * or the delay. They also check that the caller blocks once kBatchLimit batches are held behind a
 * slow reader, and that a batch of one is written at once. Several tests close a scope before
 * comparing, so the destructor's last flush is counted.
 */
#include "status/batched_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/eventually.h"

namespace scrpack {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using test::eventually;

// Records every write; fails the test if two writes overlap.
class Sink {
 public:
  BatchedOutput::WriteFunction function() {
    return [this](const unsigned char* bytes, size_t size) {
      // exchange() returns the old flag, so a write that starts before another has cleared it sees
      // true and fails the test.
      EXPECT_FALSE(inWrite_.exchange(true)) << "two writes at once";
      {
        std::lock_guard<std::mutex> guard(mutex_);
        writes_.emplace_back(reinterpret_cast<const char*>(bytes), size);
      }
      inWrite_ = false;
    };
  }
  std::vector<std::string> writes() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Returns a copy taken under the lock, so the test can read while the batch thread may still
    // be writing.
    return writes_;
  }
  std::string all() {
    std::string out;
    for (const std::string& w : writes()) out += w;
    return out;
  }

 private:
  std::atomic<bool> inWrite_{false};
  std::mutex mutex_;
  std::vector<std::string> writes_;
};

void append(BatchedOutput& output, const std::string& bytes) {
  output.append(reinterpret_cast<const unsigned char*>(bytes.data()),
                bytes.size());
}

TEST(BatchedOutput, BytesLeaveUnchangedInFullBatches) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
  };
  const std::string every = [] {
    std::string s;
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
  }();
  const Case cases[] = {
      {"status lines", {"Cat.JPG", "\r\n", "", "\r\n", "dog.jpg", "\r\n"}},
      {"every byte value", {every, every, std::string(3, '\0')}},
      {"a piece larger than a batch", {"ab", std::string(100, 'x'), "cd"}},
      {"pieces that end a batch exactly", {std::string(16, 'a'), "b"}},
  };
  for (const Case& c : cases) {
    Sink sink;
    std::string expected;
    {
      // The hour-long delay means the thread writes only full batches. In the third case, "ab" is
      // held, then adding the 100 x's makes 102 bytes, which leave as one write; "cd" stays held.
      BatchedOutput output(sink.function(), /*batchBytes=*/16, hours(1));
      for (const std::string& piece : c.pieces) {
        append(output, piece);
        expected += piece;
      }
      // Whatever is left below 16 bytes is still held here; it goes out when the destructor runs
      // at the end of this scope.
      for (const std::string& w : sink.writes())
        EXPECT_GE(w.size(), 16u) << c.what << ": only full batches so far";
    }
    EXPECT_EQ(sink.all(), expected) << c.what << ": the rest at the end";
  }
}

TEST(BatchedOutput, HoldsSmallWritesUntilFlushed) {
  Sink sink;
  BatchedOutput output(sink.function(), kBatchBytes, hours(1));
  append(output, "one\r\n");
  append(output, "two\r\n");
  EXPECT_TRUE(sink.writes().empty());
  output.flush();
  // Both appends arrive as a single write, since neither filled a batch.
  EXPECT_EQ(sink.writes(), std::vector<std::string>{"one\r\ntwo\r\n"});
  output.flush();
  EXPECT_EQ(sink.writes().size(), 1u) << "nothing held, nothing written";
}

TEST(BatchedOutput, HeldBytesGoOutAfterTheDelayWithoutFurtherCalls) {
  Sink sink;
  BatchedOutput output(sink.function(), kBatchBytes, milliseconds(20));
  append(output, "first\r\n");
  // The 20 ms delay counts from the first held byte, so "first" leaves alone, with no further
  // append or flush.
  EXPECT_TRUE(eventually([&] { return sink.writes().size() == 1; }));
  append(output, "second\r\n");
  EXPECT_TRUE(eventually([&] { return sink.writes().size() == 2; }));
  EXPECT_EQ(sink.writes(),
            (std::vector<std::string>{"first\r\n", "second\r\n"}));
}

TEST(BatchedOutput, OrderHoldsWhileTheThreadAndTheCallerBothWrite) {
  Sink sink;
  std::string expected;
  {
    // A delay of 0 makes held bytes due at once, so the thread takes them while the caller keeps
    // appending 20000 lines; all must still arrive in order.
    BatchedOutput output(sink.function(), /*batchBytes=*/64, milliseconds(0));
    for (int i = 0; i < 20000; ++i) {
      const std::string line = "line " + std::to_string(i) + "\r\n";
      append(output, line);
      expected += line;
    }
  }
  EXPECT_EQ(sink.all(), expected);
}

// A reader that takes nothing until opened, as a full pipe or a busy
// terminal: the caller goes on until the limit of held batches, and waits
// there.
TEST(BatchedOutput, CallerGoesOnWhileAReaderIsSlowUntilTheLimit) {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::string written;
  const auto slowWrite = [&](const unsigned char* bytes, size_t size) {
    std::unique_lock<std::mutex> lock(mutex);
    opened.wait(lock, [&] { return open; });
    written.append(reinterpret_cast<const char*>(bytes), size);
  };
  constexpr size_t kBatch = 16;
  // More than the limit lets the caller hand over while the reader waits.
  constexpr size_t kPieces = 4 * (kBatchLimit + 1);
  std::vector<std::string> pieces;
  for (size_t i = 0; i < kPieces; ++i)
    pieces.emplace_back(kBatch, static_cast<char>('a' + i));
  {
    BatchedOutput output(slowWrite, kBatch, hours(1));
    std::atomic<size_t> appended{0};
    std::thread caller([&] {
      for (const std::string& piece : pieces) {
        append(output, piece);
        ++appended;
      }
    });
    EXPECT_TRUE(eventually([&] { return appended > kBatchLimit; }))
        << "the caller goes on past full batches";
    std::this_thread::sleep_for(milliseconds(50));
    const size_t settled = appended;
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(appended, settled) << "the caller waits at the limit";
    // The write under way took what was held; as much is held again.
    EXPECT_LE(settled, 2 * (kBatchLimit + 1));
    {
      std::lock_guard<std::mutex> guard(mutex);
      // Opening lets the stuck write finish; the caller then runs to its last piece, and the
      // destructor writes what remains.
      open = true;
    }
    opened.notify_all();
    caller.join();
  }
  std::string expected;
  for (const std::string& piece : pieces) expected += piece;
  EXPECT_EQ(written, expected);
}

TEST(BatchedOutput, BatchOfOneWritesEveryAppendBeforeItReturns) {
  Sink sink;
  // With a batch of one, no thread is started, so every append is full and is flushed on the
  // caller's thread before it returns.
  BatchedOutput output(sink.function(), /*batchBytes=*/1, hours(1));
  append(output, "one\r\n");
  EXPECT_EQ(sink.writes(), std::vector<std::string>{"one\r\n"});
  append(output, "two\r\n");
  EXPECT_EQ(sink.writes(), (std::vector<std::string>{"one\r\n", "two\r\n"}));
}

}  // namespace
}  // namespace scrpack
