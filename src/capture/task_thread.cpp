/*
 * Runs posted tasks in turn on one thread that starts lazily. Post and that thread share the queue
 * under one mutex. The destructor sets stopping_ and joins, and the thread empties the queue
 * before it returns.
 */
#include "capture/task_thread.h"

#include <utility>

namespace vellum {

TaskThread::~TaskThread() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TaskThread::Post(Task task) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(std::move(task));
        // The thread is started under the lock, so two Posts cannot both start one.
        if (!thread_.joinable())
            thread_ = std::thread([this] { Run(); });
    }
    changed_.notify_all();
}

void TaskThread::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
        if (queued_.empty())
            return;  // stopping, with nothing left to run
        Task task = std::move(queued_.front());
        queued_.pop_front();
        // The lock is let go while the task runs, so Post can queue more meanwhile.
        lock.unlock();
        try {
            if (task)
                task();
        } catch (...) {
            // A task reports its own faults (a grab through its promise).
        }
        lock.lock();
    }
}

}  // namespace vellum
