#include "capture/handoff.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace vellum {
namespace {

TEST(HandoffTest, TheValueReachesTheOneWhoTakesItWhicheverComesFirst) {
    Handoff<std::unique_ptr<int>> early;  // given before the take
    early.Give(std::make_unique<int>(1));
    early.Give(std::make_unique<int>(2));  // a second value is dropped
    std::unique_ptr<int> first = early.Take();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 1);
    EXPECT_FALSE(early.Take()) << "only one take receives the value";

    Handoff<std::unique_ptr<int>> late;  // the take waits for the give
    std::unique_ptr<int> taken;
    std::thread taker([&] { taken = late.Take(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    late.Give(std::make_unique<int>(3));
    taker.join();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 3);
}

}  // namespace
}  // namespace vellum
