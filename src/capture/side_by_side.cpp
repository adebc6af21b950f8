#include "capture/side_by_side.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vellum {
namespace {

// Helpers beyond this many are never made: the encoders cut a picture into two or a few parts.
constexpr size_t kMostHelpers = 7;

// One call's parts: the next one not yet taken, and how many the helpers are running.
struct Batch {
    const std::function<void(int)>* work;
    int parts;
    int next = 1;  // part 0 is the caller's
    int running = 0;
};

// The helpers, made as the calls first need them and kept until the process ends, each waiting
// for parts to take from the batches of the calls in progress.
class Helpers {
  public:
    static Helpers& Instance() {
        // Never destroyed: its threads wait to the end of the process, which ends them.
        static Helpers* helpers = new Helpers;
        return *helpers;
    }

    void Run(int parts, const std::function<void(int)>& work) {
        Batch batch{&work, parts};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Grow(std::min(static_cast<size_t>(parts - 1), kMostHelpers));
            queue_.push_back(&batch);
        }
        wake_.notify_all();
        work(0);
        std::unique_lock<std::mutex> lock(mutex_);
        while (batch.next < batch.parts) {
            const int part = batch.next++;
            lock.unlock();
            work(part);
            lock.lock();
        }
        const auto queued = std::find(queue_.begin(), queue_.end(), &batch);
        if (queued != queue_.end())
            queue_.erase(queued);
        finished_.wait(lock, [&] { return batch.running == 0; });
    }

  private:
    Helpers() = default;

    // Called with the lock held.
    void Grow(size_t wanted) {
        try {
            while (made_ < wanted) {
                std::thread([this] { Serve(); }).detach();
                ++made_;
            }
        } catch (const std::exception&) {
            // No more threads (std::system_error) or no memory for them: the callers run the
            // parts left over themselves.
        }
    }

    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            Batch* batch = queue_.front();
            if (batch->next >= batch->parts) {
                queue_.pop_front();  // every part taken
                continue;
            }
            const int part = batch->next++;
            ++batch->running;
            lock.unlock();
            (*batch->work)(part);
            lock.lock();
            // The caller may end the batch as soon as this is 0: it is not touched after.
            if (--batch->running == 0)
                finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;      // a batch was queued
    std::condition_variable finished_;  // a batch's helpers are done with it
    std::deque<Batch*> queue_;
    size_t made_ = 0;  // helpers, each running Serve until the process ends
};

}  // namespace

void RunSideBySide(int parts, const std::function<void(int part)>& work) {
    if (parts <= 1) {
        if (parts == 1)
            work(0);
        return;
    }
    Helpers::Instance().Run(parts, work);
}

}  // namespace vellum
