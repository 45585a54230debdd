#pragma once
// Collects the results of a run while passing them on to the normal display,
// then prints each case as a ratio to its baseline, beside its target.

#include <benchmark/benchmark.h>

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorpel::bench {

class RatioSummary : public benchmark::BenchmarkReporter {
  public:
    // display: the reporter chosen by --benchmark_format; it gets every call.
    explicit RatioSummary(std::unique_ptr<benchmark::BenchmarkReporter> display);

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // Prints one line per ratio and target; cases that did not run are
    // reported as missing.
    void print(std::ostream& out) const;

  private:
    struct Result {
        std::vector<double> repetitionNs;  // real time per iteration
        double medianNs = -1.0;            // from the median aggregate, when reported
        std::map<std::string, double> counters;
    };

    // Median real time per iteration in nanoseconds, or a negative value.
    double medianNs(const std::string& name) const;
    double counter(const std::string& name, const std::string& counterName) const;
    // The preview frames against their baselines, and the frame rates of the
    // objects `make run` opens.
    void printPreviewLines(std::ostream& out) const;

    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    std::map<std::string, Result> results_;
};

}  // namespace vorpel::bench
