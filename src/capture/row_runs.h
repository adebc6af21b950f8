#pragma once
// A picture's rows shared out among threads in runs, the rows of each run taken in order by the
// one thread that codes it. A thread with no run left to begin takes the later half of the run
// with the most rows left, so that the threads end together even when one starts late or is
// slowed by another process; a run is cut only while its halves stay long, since each new run
// costs its coder a fresh start.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vellum {

class RowRuns {
  public:
    // `rows` rows in `initial` runs of (nearly) equal length (at most one a row; one empty run
    // when there are no rows), at most `most` runs in all; a run is cut only when at least
    // 2 * minRows of its rows are left.
    RowRuns(int rows, int initial, int most, int minRows);

    // A run for the calling thread to code, -1 when none is left: one not yet begun, else the
    // later half of the run with the most rows left. A run has at least one row when the
    // picture has.
    int Take();
    // The run's next row into `y`; false when the run has ended.
    bool NextRow(int run, int& y);
    int First(int run) const { return runs_[static_cast<size_t>(run)].first; }
    // Once NextRow has given false, the row after the run's last.
    int End(int run) const;
    // The runs made, in the order of their rows; once every thread is done.
    std::vector<int> InRowOrder() const;

  private:
    struct Run {
        int first = 0;
        // The next row to give out (low half) and the end (high half), changed together so that
        // a cut cannot take a row its coder has already been given.
        std::atomic<uint64_t> span{0};
    };

    int rows_;
    int initial_;
    int most_;
    int minRows_;
    std::unique_ptr<Run[]> runs_;
    std::atomic<int> begun_{0};  // initial runs taken
    std::mutex cutting_;         // one cut at a time; NextRow takes no lock
    int made_;                   // runs in runs_, changed under cutting_
};

}  // namespace vellum
