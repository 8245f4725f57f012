/*
 * Checks that a 1 GiB ReservedMemory grows in steps without moving, keeps bytes already written,
 * and accepts use() up to exactly its capacity.
 */
#include "unpack/reserved_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace scrpack {
namespace unpack {
namespace {

TEST(ReservedMemory, GrowsInPlaceUpToItsCapacity) {
  constexpr size_t kCapacity = size_t{1} << 30;
  ReservedMemory memory(kCapacity);
  ASSERT_NE(memory.data(), nullptr);
  EXPECT_EQ(memory.capacity(), kCapacity);
  unsigned char* const start = memory.data();
  // Used in steps, as standard input arrives; what is written stays.
  size_t used = 0;
  // The 20 MiB step is larger than the 16 MiB the Windows version commits ahead; each step's fill
  // is its size's low seven bits.
  for (size_t step :
       {size_t{1}, size_t{4095}, size_t{20} << 20, size_t{3} << 20}) {
    ASSERT_TRUE(memory.use(used + step));
    std::memset(memory.data() + used, static_cast<int>(step & 0x7F), step);
    used += step;
  }
  EXPECT_EQ(memory.data(), start) << "never moved";
  EXPECT_EQ(memory.data()[0], 1);
  EXPECT_EQ(memory.data()[4095], 4095 & 0x7F);
  EXPECT_EQ(memory.data()[used - 1], ((size_t{3} << 20) & 0x7F));
  EXPECT_TRUE(memory.use(kCapacity));
  EXPECT_FALSE(memory.use(kCapacity + 1));
}

}  // namespace
}  // namespace unpack
}  // namespace scrpack
