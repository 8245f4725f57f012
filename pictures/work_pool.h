// Runs one task per item on every core, and hands the results over in the
// items' order, each as soon as it and all before it are done.
#ifndef SCRPACK_PICTURES_WORK_POOL_H_
#define SCRPACK_PICTURES_WORK_POOL_H_

#include <cstddef>
#include <functional>

namespace scrpack {

// Calls work(i) for every i below count on up to |threads| threads (0: one
// per core), and deliver(i) on the calling thread in the order 0, 1, 2...,
// each once work(i) has returned. work must keep its result where
// deliver(i) finds it; deliver may free it.
void runInOrder(size_t count, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& deliver,
                unsigned threads = 0);

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_WORK_POOL_H_
