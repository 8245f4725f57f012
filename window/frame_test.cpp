#include "window/frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "tests/eventually.h"

namespace scrpack {
namespace {

using test::eventually;

// Takes the lock on a thread of its own and holds it until told to let go.
class OtherThread {
 public:
  explicit OtherThread(FrameLock& lock)
      : thread_([this, &lock] {
          lock.lock();
          holds_ = true;
          while (!release_) std::this_thread::yield();
          lock.unlock();
          holds_ = false;
        }) {}
  ~OtherThread() {
    release_ = true;
    thread_.join();
  }
  bool holds() const { return holds_; }

 private:
  std::atomic<bool> holds_{false};
  std::atomic<bool> release_{false};
  std::thread thread_;
};

TEST(FrameLock, OtherThreadsWaitUntilEveryLevelIsReleased) {
  FrameLock lock;
  lock.lock();
  lock.lock();
  EXPECT_EQ(lock.nesting(), 2);
  OtherThread other(lock);
  lock.unlock();
  EXPECT_EQ(lock.nesting(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(other.holds()) << "taken while still held once";
  lock.unlock();
  EXPECT_EQ(lock.nesting(), 0);
  EXPECT_TRUE(eventually([&] { return other.holds(); }));
  EXPECT_EQ(lock.nesting(), 0) << "another thread's hold is not ours";
}

TEST(FrameLock, UnlockByAThreadThatDoesNotHoldItDoesNothing) {
  FrameLock lock;
  auto other = std::make_unique<OtherThread>(lock);
  ASSERT_TRUE(eventually([&] { return other->holds(); }));
  lock.unlock();
  lock.releaseIfHeld();
  std::atomic<bool> taken{false};
  std::thread third([&] {
    lock.lock();
    taken = true;
    lock.unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(taken) << "the holder's lock was released by another thread";
  other.reset();  // the holder lets go
  third.join();
  EXPECT_TRUE(taken);
}

TEST(FrameLock, ReleaseIfHeldLetsGoOfEveryLevel) {
  FrameLock lock;
  lock.lock();
  lock.lock();
  lock.lock();
  lock.releaseIfHeld();
  EXPECT_EQ(lock.nesting(), 0);
  OtherThread other(lock);
  EXPECT_TRUE(eventually([&] { return other.holds(); }));
}

TEST(Frame, ScrollMovesRowsAndFillsOnlyWhenAsked) {
  Frame frame(4, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) frame.row(y)[x] = static_cast<uint32_t>(y);
  }
  frame.scrollUp(1, 9);
  EXPECT_EQ(frame.picture(),
            (std::vector<uint32_t>{1, 1, 1, 1, 2, 2, 2, 2, 9, 9, 9, 9}));
  frame.moveUp(4);  // a whole turn and one row more
  EXPECT_EQ(frame.picture(),
            (std::vector<uint32_t>{2, 2, 2, 2, 9, 9, 9, 9, 1, 1, 1, 1}))
      << "the freed row keeps what it held";
  frame.scrollUp(5, 7);
  EXPECT_EQ(frame.picture(), std::vector<uint32_t>(12, 7));
}

TEST(Frame, MarksAreClippedToThePicture) {
  Frame frame(2, 5);
  frame.markRows(-3, 1);
  frame.markRows(4, 9);
  frame.markRows(3, 2);  // empty
  std::vector<std::pair<int, int>> bands;
  frame.forEachChangedBand(
      [&bands](int first, int count) { bands.emplace_back(first, count); });
  EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, 2}, {4, 1}}));
}

}  // namespace
}  // namespace scrpack
