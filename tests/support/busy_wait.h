#pragma once
// Keeps the calling thread busy for a while, as slow work would: a sleep this short may not
// sleep at all on Windows, where sleeps go by whole milliseconds.
#include <chrono>

namespace vellum::testing {

inline void BusyFor(std::chrono::microseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
    }
}

}  // namespace vellum::testing
