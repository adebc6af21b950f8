#pragma once
// One value handed from the thread that makes it to the thread that waits for it: the picture of
// a grab made on the grab thread, taken by its save on the save worker.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace vellum {

template <class T>
class Handoff {
  public:
    // Once; a second value is dropped.
    void Give(T value) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (value_ || taken_)
                return;
            value_.emplace(std::move(value));
        }
        given_.notify_all();
    }

    // Waits for the value; only one Take receives it, a second gets T().
    T Take() {
        std::unique_lock<std::mutex> lock(mutex_);
        given_.wait(lock, [&] { return value_.has_value() || taken_; });
        if (taken_)
            return T();
        taken_ = true;
        T value = std::move(*value_);
        value_.reset();
        return value;
    }

  private:
    std::mutex mutex_;
    std::condition_variable given_;
    std::optional<T> value_;
    bool taken_ = false;
};

}  // namespace vellum
