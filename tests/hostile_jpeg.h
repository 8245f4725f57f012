// Hostile JPEG pictures made in memory, byte by byte, for the tests and the
// benchmarks: what no encoder at hand will write.
#ifndef SCRPACK_TESTS_HOSTILE_JPEG_H_
#define SCRPACK_TESTS_HOSTILE_JPEG_H_

#include <string>

namespace scrpack {
namespace test {

// A flat grey progressive picture of one component whose scans walk every
// block again and again for a few bytes each: one DC scan, then for each
// AC coefficient a first scan at the coarsest precision and |refinements|
// (0 to 13) refinement scans, every one of them end-of-block runs. With 13
// refinements it has 883 scans, every one of them legal.
std::string scanBomb(int width, int height, int refinements = 13);

}  // namespace test
}  // namespace scrpack

#endif  // SCRPACK_TESTS_HOSTILE_JPEG_H_
