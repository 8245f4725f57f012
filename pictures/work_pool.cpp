/*
 * Workers take indices from a shared counter and run work(i) in parallel; the calling thread waits
 * on a condition variable for each index in turn and calls deliver(i) once done[i] is set. deliver
 * runs outside the lock, so workers keep working meanwhile.
 */
#include "pictures/work_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace scrpack {

void runInOrder(size_t count, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& deliver, unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Never more threads than items; with count 0 none starts, nothing is delivered and the join
  // loop is empty.
  const size_t workers = std::min<size_t>(threads, count);
  // lock guards next and done.
  std::mutex lock;
  std::condition_variable finished;
  size_t next = 0;
  std::vector<char> done(count, 0);
  auto worker = [&] {
    for (;;) {
      size_t i;
      {
        std::lock_guard<std::mutex> hold(lock);
        if (next == count) return;
        i = next++;
      }
      work(i);
      {
        std::lock_guard<std::mutex> hold(lock);
        done[i] = 1;
      }
      finished.notify_all();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (size_t t = 0; t < workers; ++t) pool.emplace_back(worker);
  for (size_t i = 0; i < count; ++i) {
    {
      std::unique_lock<std::mutex> hold(lock);
      finished.wait(hold, [&] { return done[i] != 0; });
    }
    deliver(i);
  }
  for (std::thread& t : pool) t.join();
}

}  // namespace scrpack
