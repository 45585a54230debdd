/*
 * Times a group of cases by turns and reduces the samples to medians and spreads. run() warms the
 * cases and fixes how many calls each one's samples make, then takes the samples round by round.
 * cases_ and figures_ share an index that run() sets up afresh, so print() and find() show the
 * latest run. A case that fails its warm-up keeps its entry with ran false: print() lists it as
 * skipped and find() passes over it.
 */
#include "bench/interleaved_comparison.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "base/parallel_for.h"

namespace vorpel::bench {

namespace {

// Takes a copy because sorting would disturb the caller's order. An even count averages the middle
// two, so 1, 2, 4, 9 gives 3; no values give -1, which duration() prints as "-".
double medianOf(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// User plus system time summed over the process's threads, which is why parallel work can exceed
// the wall time.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The clock's epoch is arbitrary, so only the difference of two readings means anything.
double wallSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

struct Sample {
    double seconds = 0.0;  // a call
    double cpuOverWall = 0.0;
    size_t workingThreads = 0;
};

// The CPU readings enclose the wall readings. Returns false, with sample untouched, when the case
// cannot run.
bool timeSample(InterleavedCase& c, int iterations, Sample& sample) {
    takeWorkingThreadCount();
    const double cpuStart = processCpuSeconds();
    const double start = wallSeconds();
    if (!c.run(iterations)) return false;
    const double wall = wallSeconds() - start;
    const double cpu = processCpuSeconds() - cpuStart;
    sample.seconds = wall / iterations;
    // 0.4 CPU seconds in 0.05 wall seconds give 8, about eight cores kept busy.
    sample.cpuOverWall = wall > 0.0 ? cpu / wall : 0.0;
    sample.workingThreads = takeWorkingThreadCount();
    return true;
}

}  // namespace

double CaseFigures::median() const { return medianOf(seconds); }
double CaseFigures::lowest() const {
    return seconds.empty() ? -1.0 : *std::min_element(seconds.begin(), seconds.end());
}
double CaseFigures::highest() const {
    return seconds.empty() ? -1.0 : *std::max_element(seconds.begin(), seconds.end());
}

void InterleavedGroup::run(int rounds, double sampleSeconds) {
    figures_.assign(cases_.size(), {});
    std::vector<int> iterations(cases_.size(), 0);
    // Warm-up: one call, then as many as fill a sample, which also counts
    // the calls every later sample makes.
    for (size_t k = 0; k < cases_.size(); ++k) {
        CaseFigures& figures = figures_[k];
        figures.name = cases_[k].name;
        Sample first;
        if (!timeSample(cases_[k], 1, first)) {
            figures.skipped = cases_[k].skipped.empty() ? "cannot run" : cases_[k].skipped;
            continue;
        }
        // A first call of 3 ms and a 0.05 s sample give ceil(16.7) = 17 calls. The 1e-9 floor
        // avoids dividing by zero, and at least one call is made.
        iterations[k] =
            std::max(1, static_cast<int>(std::ceil(sampleSeconds / std::max(first.seconds, 1e-9))));
        Sample warm;
        if (!timeSample(cases_[k], iterations[k], warm)) continue;
        // Set only after both warm-up samples succeed; the rounds below pass over a case without
        // it.
        figures.ran = true;
    }
    std::vector<std::vector<double>> cpu(cases_.size()), threads(cases_.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < cases_.size(); ++k) {
            if (!figures_[k].ran) continue;
            Sample sample;
            // A sample that fails is left out of all three lists, so they stay the same length.
            if (!timeSample(cases_[k], iterations[k], sample)) continue;
            figures_[k].seconds.push_back(sample.seconds);
            cpu[k].push_back(sample.cpuOverWall);
            threads[k].push_back(static_cast<double>(sample.workingThreads));
        }
    }
    for (size_t k = 0; k < cases_.size(); ++k) {
        figures_[k].cpuOverWall = medianOf(cpu[k]);
        figures_[k].workingThreads = medianOf(threads[k]);
    }
}

// Times in the unit that keeps three or four figures.
static std::string duration(double seconds) {
    // 0.00025 s prints as "250.0 us" and 0.0125 s as "12.50 ms".
    char text[32];
    if (seconds < 0.0) return "-";
    if (seconds < 1e-3) {
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    }
    return text;
}

void InterleavedGroup::print(std::ostream& out) const {
    out << "\n"
        << title_ << " (interleaved, " << (figures_.empty() ? 0 : figures_[0].seconds.size())
        << " rounds; median [lowest .. highest] a call, spread, CPU / wall, threads that "
           "worked):\n";
    for (const CaseFigures& figures : figures_) {
        char line[256];
        if (!figures.ran) {
            std::snprintf(line, sizeof line, "  %-40s skipped: %s\n", figures.name.c_str(),
                          figures.skipped.c_str());
        } else {
            const double median = figures.median();
            // A median of 2 ms with samples from 1.9 to 2.2 ms gives 0.15, printed as 15 %.
            const double spread =
                median > 0.0 ? (figures.highest() - figures.lowest()) / median : 0.0;
            std::snprintf(line, sizeof line,
                          "  %-40s %10s [%s .. %s] %5.1f %%  cpu %4.1f x wall  %2.0f threads\n",
                          figures.name.c_str(), duration(median).c_str(),
                          duration(figures.lowest()).c_str(), duration(figures.highest()).c_str(),
                          100.0 * spread, figures.cpuOverWall, figures.workingThreads);
        }
        out << line;
    }
}

// The pointer goes into figures_, so the next run() invalidates it.
const CaseFigures* InterleavedGroup::find(const std::string& name) const {
    for (const CaseFigures& figures : figures_) {
        if (figures.name == name && figures.ran) return &figures;
    }
    return nullptr;
}

}  // namespace vorpel::bench
