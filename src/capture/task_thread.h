#pragma once
// One thread that runs the tasks given to it, one at a time and in the order given: the grabs of
// the PrintScreen key and of continuous capture run there, so that neither a large screen nor a
// tick holds up the window's thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vellum {

class TaskThread {
  public:
    using Task = std::function<void()>;

    TaskThread() = default;
    // Runs the tasks already given, then ends the thread.
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // The thread starts with the first task. A task that throws ends only itself.
    void Post(Task task);

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> queued_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vellum
