/*
 * Checks that RunSideBySide calls the function once for each part from 0 to parts - 1, that part 0
 * runs on the calling thread while another part runs at the same time on a different thread, and
 * that threads calling it at once each get exactly their own parts run.
 */
#include "capture/side_by_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellum {
namespace {

TEST(SideBySide, EveryPartRunsOnce) {
    // Counts of -1 and 0 must run no part, and 20 fills every counter.
    for (int parts : {-1, 0, 1, 2, 3, 9, 20}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        std::vector<std::atomic<int>> runs(20);
        RunSideBySide(parts, [&](int part) { ++runs[static_cast<size_t>(part)]; });
        for (int part = 0; part < 20; ++part)
            EXPECT_EQ(runs[static_cast<size_t>(part)].load(), part < parts ? 1 : 0) << part;
    }
}

TEST(SideBySide, ThePartsRunAtOnce) {
    // Part 0 waits for part 1 to have begun: only a second thread can let it go on.
    std::mutex mutex;
    std::condition_variable begun;
    bool second = false;
    bool met = false;
    std::thread::id ids[2];
    RunSideBySide(2, [&](int part) {
        ids[part] = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(mutex);
        if (part == 1) {
            second = true;
            begun.notify_all();
        } else {
            // wait_for with a predicate returns false after ten seconds if part 1 never set
            // second, so parts run one after another fail the test instead of hanging it.
            met = begun.wait_for(lock, std::chrono::seconds(10), [&] { return second; });
        }
    });
    EXPECT_TRUE(met);
    EXPECT_EQ(ids[0], std::this_thread::get_id());
    EXPECT_NE(ids[1], ids[0]);
}

TEST(SideBySide, CallersAtOnceShareTheHelpersAndEachGetsItsWorkDone) {
    constexpr int kCallers = 4;
    constexpr int kCalls = 300;
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            for (int call = 0; call < kCalls; ++call) {
                // Part counts cycle through 1 to 4: caller 2 on call 3 asks for 1 + 5 % 4 = 2.
                const int parts = 1 + (c + call) % 4;
                std::vector<std::atomic<int>> runs(4);
                RunSideBySide(parts, [&](int part) { ++runs[static_cast<size_t>(part)]; });
                for (int part = 0; part < 4; ++part)
                    if (runs[static_cast<size_t>(part)] != (part < parts ? 1 : 0))
                        ++wrong;
            }
        });
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vellum
