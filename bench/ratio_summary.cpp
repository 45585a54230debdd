/*
 * Stands between the benchmark library and a display reporter: the reports are passed on, and the
 * times and counters of runs without errors are gathered in results_ by function name. print()
 * looks its figures up there, so it belongs after the benchmarks have run. A figure that was not
 * measured travels as -1 through the lookups and ratios, and ends as "(missing)" in the printed
 * line.
 */
#include "bench/ratio_summary.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <utility>

#include "bench/bench_names.h"
#include "bench/bench_textures.h"

namespace vorpel::bench {

namespace {

// The targets the performance work is held to.
constexpr double kPeakRatioTarget = 1.20;
constexpr double kGenerateAllTargetMs = 500.0;

// Factor from a run's own time unit to nanoseconds, so that benchmarks registered in different
// units can be compared.
double nanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1.0;
    }
}

double median(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Judges the unrounded value, and equality passes: against 1.20, a value of 1.204 is printed as
// 1.20 yet is not met.
std::string verdict(double value, double target) {
    if (value < 0.0) return "not run";
    return value <= target ? "met" : "NOT MET";
}

// unit follows the value and the target: "x memcpy", "ms".
void printLine(std::ostream& out, const std::string& label, double value, const char* unit,
               double target, int decimals) {
    // The text stays "(missing)" unless a value of zero or more overwrites it.
    char figure[64] = "(missing)";
    if (value >= 0.0) std::snprintf(figure, sizeof figure, "%.*f %s", decimals, value, unit);
    char goal[64];
    std::snprintf(goal, sizeof goal, "<= %.*f %s", decimals, target, unit);
    char line[256];
    std::snprintf(line, sizeof line, "  %-26s = %-20s target %-20s %s\n", label.c_str(), figure,
                  goal, verdict(value, target).c_str());
    out << line;
}

// A figure reported without a target.
void printFigure(std::ostream& out, const std::string& label, double value, const char* unit,
                 int decimals) {
    char figure[64] = "(missing)";
    if (value >= 0.0) std::snprintf(figure, sizeof figure, "%.*f %s", decimals, value, unit);
    char line[256];
    std::snprintf(line, sizeof line, "  %-26s = %s\n", label.c_str(), figure);
    out << line;
}

// A missing operand or a zero denominator gives -1, so a ratio is never formed from the -1 marker.
double ratio(double numerator, double denominator) {
    return numerator < 0.0 || denominator <= 0.0 ? -1.0 : numerator / denominator;
}

}  // namespace

RatioSummary::RatioSummary(std::unique_ptr<benchmark::BenchmarkReporter> display)
    : display_(std::move(display)) {}

// The display's answer is handed back because the library runs no benchmarks when it is false.
bool RatioSummary::ReportContext(const Context& context) {
    return display_->ReportContext(context);
}

void RatioSummary::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        // function_name leaves out suffixes such as "/real_time", so it matches the plain
        // registered names, and the repetitions and aggregates of a benchmark share one entry.
        Result& result = results_[run.run_name.function_name];
        // The adjusted time is per iteration in the run's unit: 2.5 ms becomes 2,500,000 ns.
        const double ns = run.GetAdjustedRealTime() * nanosecondsPer(run.time_unit);
        if (run.run_type == Run::RT_Iteration) {
            result.repetitionNs.push_back(ns);
            // Until a median arrives, the latest repetition's counters stand in; afterwards they
            // must not overwrite the median's.
            if (result.medianNs < 0.0)
                for (const auto& [name, value] : run.counters) result.counters[name] = value;
        } else if (run.aggregate_name == "median") {
            result.medianNs = ns;
            for (const auto& [name, value] : run.counters) result.counters[name] = value;
        }
    }
    display_->ReportRuns(runs);
}

void RatioSummary::Finalize() { display_->Finalize(); }

// Prefers the library's own median and otherwise computes one from the repetitions, so a benchmark
// run once still has a figure. An unknown name gives -1.
double RatioSummary::medianNs(const std::string& name) const {
    const auto found = results_.find(name);
    if (found == results_.end()) return -1.0;
    const Result& result = found->second;
    return result.medianNs >= 0.0 ? result.medianNs : median(result.repetitionNs);
}

// Gives -1 both when the benchmark did not run and when it has no such counter.
double RatioSummary::counter(const std::string& name, const std::string& counterName) const {
    const auto found = results_.find(name);
    if (found == results_.end()) return -1.0;
    const auto value = found->second.counters.find(counterName);
    return value == found->second.counters.end() ? -1.0 : value->second;
}

// The ratios the targets are judged on come from the interleaved
// comparisons that follow; these are the figures of this table alone.
void RatioSummary::print(std::ostream& out) const {
    out << "\nFigures of this table (medians of its repetitions):\n";
    printLine(out, "case 1 peak memory", counter(kLargestSphereStackName, kPeakRatioCounter),
              "x geometry", kPeakRatioTarget, 2);
    // Nanoseconds to milliseconds: 250,000,000 ns prints as 250.0 ms, within the target.
    const double generateAllNs = medianNs(kGenerateAllName);
    printLine(out, "GenerateAll 32 textures", generateAllNs < 0.0 ? -1.0 : generateAllNs / 1e6,
              "ms", kGenerateAllTargetMs, 1);
    printPreviewLines(out);
}

void RatioSummary::printPreviewLines(std::ostream& out) const {
    const double bufferFrameNs = medianNs(kLargestStackBufferFrameName);
    printFigure(out, "immediate-mode frame",
                ratio(medianNs(kLargestStackImmediateFrameName), bufferFrameNs), "x DrawElements",
                2);
    for (const auto& [label, name] : {std::pair{"start-up object 800x600", kStartUpFrameName},
                                      std::pair{"rock example 800x600", kRockExampleFrameName}}) {
        // Frame time to frame rate: 4,000,000 ns gives 250 fps. Zero counts as missing too, which
        // avoids the division.
        const double frameNs = medianNs(name);
        printFigure(out, label, frameNs <= 0.0 ? -1.0 : 1e9 / frameNs, "fps", 1);
    }
}

}  // namespace vorpel::bench
