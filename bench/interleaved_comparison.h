#pragma once
// Cases compared with their baselines by turns: every case is warmed first
// (baselines before the cases judged against them), then the group is timed
// round after round in the same order, A B C A B C ..., so that a burst of
// load on a shared machine falls on every case of the round rather than on
// one. Each sample times a fixed number of calls; the figures are medians of
// the samples with their spread.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace vorpel::bench {

// run(iterations): makes whatever it needs current, then does `iterations`
// calls of the work timed. Returns false when the case cannot run (it is
// then reported as skipped, with the reason in `skipped`).
struct InterleavedCase {
    std::string name;
    std::function<bool(int iterations)> run;
    std::string skipped;
};

// Per case, over the rounds: seconds a call, and the process's CPU seconds a
// call over the wall seconds, with the threads that ran parallel work.
struct CaseFigures {
    std::string name;
    std::vector<double> seconds;
    double cpuOverWall = 0.0;     // median over the samples
    double workingThreads = 0.0;  // median over the samples
    bool ran = false;
    std::string skipped;

    double median() const;
    double lowest() const;
    double highest() const;
};

class InterleavedGroup {
  public:
    // title: printed above the group's lines.
    explicit InterleavedGroup(std::string title) : title_(std::move(title)) {}

    // Cases are warmed and timed in the order they are added: baselines first.
    void add(InterleavedCase c) { cases_.push_back(std::move(c)); }

    // rounds: samples of every case; sampleSeconds: the least time of one
    // sample (calls are counted once, from the warm-up, so that every sample
    // of a case times the same number of calls).
    void run(int rounds, double sampleSeconds);

    // One line per case: median, lowest and highest time a call, the spread
    // ((highest - lowest) / median) and the CPU time over wall time.
    void print(std::ostream& out) const;

    // The figures of the case of that name, or null.
    const CaseFigures* find(const std::string& name) const;

  private:
    std::string title_;
    std::vector<InterleavedCase> cases_;
    std::vector<CaseFigures> figures_;
};

}  // namespace vorpel::bench
