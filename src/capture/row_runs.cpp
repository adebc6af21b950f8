/*
 * Shares rows among threads through a fixed array of runs, each holding its next and end rows in
 * one 64-bit atomic. NextRow moves a run's next row on by compare-exchange without a lock. Take
 * first hands out the initial runs through a counter, then cuts the longest run in half under a
 * mutex. A cut and a row take race on the same word, so a cut lands only if no row was given out
 * since it was read.
 */
#include "capture/row_runs.h"

#include <algorithm>

namespace vellum {
namespace {

// Example: Span(3, 10) is 10 << 32 | 3; NextOf gives back 3 and EndOf gives back 10.
uint64_t Span(int next, int end) {
    return static_cast<uint64_t>(static_cast<uint32_t>(end)) << 32 | static_cast<uint32_t>(next);
}
int NextOf(uint64_t span) {
    return static_cast<int>(static_cast<uint32_t>(span));
}
int EndOf(uint64_t span) {
    return static_cast<int>(static_cast<uint32_t>(span >> 32));
}

}  // namespace

RowRuns::RowRuns(int rows, int initial, int most, int minRows)
    : rows_(std::max(rows, 0)),
      initial_(std::clamp(initial, 1, std::max(rows_, 1))),
      most_(std::max(most, initial_)),
      minRows_(std::max(minRows, 1)),
      runs_(new Run[static_cast<size_t>(most_)]),
      made_(initial_) {
    for (int i = 0; i < initial_; ++i) {
        // Computed in 64 bits so that rows * i cannot overflow. Example: 10 rows in 3 runs gives
        // [0,3), [3,6), [6,10).
        const int first = static_cast<int>(int64_t{rows_} * i / initial_);
        const int end = static_cast<int>(int64_t{rows_} * (i + 1) / initial_);
        runs_[static_cast<size_t>(i)].first = first;
        runs_[static_cast<size_t>(i)].span.store(Span(first, end));
    }
}

int RowRuns::Take() {
    // The counter keeps rising past initial_ on every later call; those callers go on to cutting.
    const int initial = begun_.fetch_add(1);
    if (initial < initial_)
        return initial;
    const std::lock_guard<std::mutex> lock(cutting_);
    for (;;) {
        if (made_ == most_)
            return -1;
        int longest = -1;
        uint64_t span = 0;
        for (int i = 0; i < made_; ++i) {
            const uint64_t s = runs_[static_cast<size_t>(i)].span.load();
            if (longest < 0 || EndOf(s) - NextOf(s) > EndOf(span) - NextOf(span)) {
                longest = i;
                span = s;
            }
        }
        const int left = EndOf(span) - NextOf(span);
        // Example with minRows 4: a run with 7 rows left is not cut; one with 9 left is cut at
        // next + 4, keeping 4 and giving 5 to the new run.
        if (longest < 0 || left < 2 * minRows_)
            return -1;
        const int cut = NextOf(span) + left / 2;
        // Fails when the run's coder took a row meanwhile: then look again.
        if (!runs_[static_cast<size_t>(longest)].span.compare_exchange_strong(
                span, Span(NextOf(span), cut)))
            continue;
        Run& taken = runs_[static_cast<size_t>(made_)];
        taken.first = cut;
        taken.span.store(Span(cut, EndOf(span)));
        // The new run's span is stored before made_ counts it, so its coder finds the rows in
        // place.
        return made_++;
    }
}

bool RowRuns::NextRow(int run, int& y) {
    std::atomic<uint64_t>& span = runs_[static_cast<size_t>(run)].span;
    uint64_t s = span.load();
    for (;;) {
        if (NextOf(s) >= EndOf(s))
            return false;
        // On failure s is reloaded, so a cut that lowered the end meanwhile is seen before the
        // next row is given out.
        if (span.compare_exchange_weak(s, Span(NextOf(s) + 1, EndOf(s)))) {
            y = NextOf(s);
            return true;
        }
    }
}

int RowRuns::End(int run) const {
    return EndOf(runs_[static_cast<size_t>(run)].span.load());
}

std::vector<int> RowRuns::InRowOrder() const {
    std::vector<int> order;
    for (int i = 0; i < made_; ++i) order.push_back(i);
    // Cuts add later halves at the end of the array, so the runs are sorted by their first rows.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return First(a) < First(b); });
    return order;
}

}  // namespace vellum
