#include "capture/row_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "busy_wait.h"

namespace vellum {
namespace {

// What the threads did: each run's rows as its coder was given them.
struct Coded {
    std::vector<std::vector<int>> rowsOf;  // by run
};

// Runs `threads` threads that take runs until none is left, each row given to `visit`.
Coded CodeAll(RowRuns& runs, int threads, int most, const std::function<void(int y)>& visit) {
    Coded coded;
    coded.rowsOf.resize(static_cast<size_t>(most));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (int run = runs.Take(); run >= 0; run = runs.Take()) {
                int y = 0;
                while (runs.NextRow(run, y)) {
                    coded.rowsOf[static_cast<size_t>(run)].push_back(y);
                    visit(y);
                }
            }
        });
    }
    for (std::thread& t : pool) t.join();
    return coded;
}

// The runs in row order tile the rows: each run's rows are first..end - 1 in order, and each
// run begins where the one before ended.
void ExpectTiling(const RowRuns& runs, const Coded& coded, int rows) {
    int at = 0;
    for (const int run : runs.InRowOrder()) {
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_EQ(runs.First(run), at);
        const std::vector<int>& got = coded.rowsOf[static_cast<size_t>(run)];
        ASSERT_EQ(static_cast<int>(got.size()), runs.End(run) - runs.First(run));
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], at + static_cast<int>(i));
        at = runs.End(run);
    }
    EXPECT_EQ(at, rows);
}

TEST(RowRuns, OneThreadCodesTheRunsBegunAndCutsNone) {
    const struct {
        int rows, initial;
        std::vector<int> firsts;
    } cases[] = {
        {100, 2, {0, 50}}, {101, 3, {0, 33, 67}}, {2, 5, {0, 1}}, {1, 1, {0}}, {0, 2, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows in " + std::to_string(c.initial));
        RowRuns runs(c.rows, c.initial, 8, 1);
        const Coded coded = CodeAll(runs, 1, 8, [](int) {});
        ExpectTiling(runs, coded, c.rows);
        std::vector<int> firsts;
        for (const int run : runs.InRowOrder()) firsts.push_back(runs.First(run));
        EXPECT_EQ(firsts, c.firsts);
        EXPECT_EQ(runs.Take(), -1);
    }
}

// A thread whose run is slow to code has its later half cut off by the other, again and again
// while the halves stay long enough, never below the least.
TEST(RowRuns, AThreadWithNothingLeftTakesTheLaterHalfOfTheSlowRun) {
    const int rows = 400, least = 10, most = 16;
    RowRuns runs(rows, 2, most, least);
    std::vector<std::atomic<int>> given(rows);
    const Coded coded = CodeAll(runs, 2, most, [&](int y) {
        ++given[static_cast<size_t>(y)];
        if (y >= rows / 2)
            testing::BusyFor(std::chrono::microseconds(200));
    });
    for (int y = 0; y < rows; ++y) EXPECT_EQ(given[static_cast<size_t>(y)].load(), 1) << y;
    ExpectTiling(runs, coded, rows);
    const std::vector<int> order = runs.InRowOrder();
    EXPECT_GE(order.size(), 3u);
    for (const int run : order) EXPECT_GE(runs.End(run) - runs.First(run), least) << run;
}

TEST(RowRuns, CutsStopAtTheMostRuns) {
    const int rows = 10000, most = 5;
    RowRuns runs(rows, 2, most, 1);
    std::vector<std::atomic<int>> given(rows);
    const Coded coded = CodeAll(runs, 4, most, [&](int y) {
        ++given[static_cast<size_t>(y)];
        testing::BusyFor(std::chrono::microseconds(20));
    });
    for (int y = 0; y < rows; ++y) EXPECT_EQ(given[static_cast<size_t>(y)].load(), 1) << y;
    ExpectTiling(runs, coded, rows);
    EXPECT_LE(runs.InRowOrder().size(), static_cast<size_t>(most));
}

}  // namespace
}  // namespace vellum
