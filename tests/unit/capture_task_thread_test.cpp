/*
 * Checks that tasks posted to a TaskThread run one at a time, in posting order, on one thread
 * other than the poster's, and that destroying it runs what was posted before. A task that throws,
 * or a null task, does not stop the ones after it.
 */
#include "capture/task_thread.h"

#include "capture/handoff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vellum {
namespace {

TEST(TaskThreadTest, TasksRunInTurnOnOneThreadOfTheirOwn) {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    Handoff<bool> release;
    {
        TaskThread tasks;
        // The first task holds the thread while the others are posted behind it.
        tasks.Post([&] { (void)release.Take(); });
        for (int i = 1; i <= 20; ++i)
            tasks.Post([&, i] {
                const std::lock_guard<std::mutex> lock(mutex);
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        // Releasing only after all twenty are queued means the order checks see a full backlog,
        // not tasks run as each is posted.
        release.Give(true);
    }  // the end runs every task posted before it
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(order[i], i + 1);
        EXPECT_EQ(threads[i], threads[0]);
    }
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

TEST(TaskThreadTest, ATaskThatThrowsEndsOnlyItself) {
    std::atomic<int> ran{0};
    {
        TaskThread tasks;
        tasks.Post([] { throw std::runtime_error("no screen"); });
        tasks.Post([&] { ++ran; });
        tasks.Post(nullptr);
        tasks.Post([&] { ++ran; });
    }
    EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace vellum
