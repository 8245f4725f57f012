#include "status/console_back_end.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "tests/fake_console.h"

namespace scrpack {
namespace {

using test::FakeConsole;

// Keys and close notices alike end the pause; a full ring still counts a
// key (the ring's dropping is KeyRing's, tested with it).
TEST(ConsoleBackEnd, CloseNoticesAndKeysGoIntoTheRing) {
  auto console = std::make_unique<FakeConsole>(false);
  FakeConsole* raw = console.get();
  ConsoleBackEnd backEnd(std::move(console), nullptr);
  EXPECT_FALSE(backEnd.keyTest());
  for (const std::vector<uint32_t>& waiting :
       {std::vector<uint32_t>{'a'}, std::vector<uint32_t>{kCloseRequest},
        std::vector<uint32_t>(600, 'k'), std::vector<uint32_t>{'z'}}) {
    raw->waiting = waiting;
    EXPECT_TRUE(backEnd.keyTest()) << waiting.size();
    EXPECT_FALSE(backEnd.keyTest()) << "the test clears the mark";
  }
}

}  // namespace
}  // namespace scrpack
