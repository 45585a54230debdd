// vorpel-bench: runs every case and baseline, then the interleaved
// comparisons the targets are judged on. Without flags of its own choosing,
// each case of the table is repeated five times and only its aggregates are
// reported, so the figures are medians; any flag on the command line
// overrides these defaults.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_registry.h"
#include "bench/comparisons.h"
#include "bench/ratio_summary.h"

namespace {

// A whole run stays near two minutes: 0.1 s a repetition is plenty for the
// millisecond cases, and the slowest ones time a single iteration anyway.
const char* const kDefaultFlags[] = {
    "--benchmark_repetitions=5",
    "--benchmark_report_aggregates_only=true",
    "--benchmark_min_time=0.1",
};

// Flags of this program, taken out before the rest reach the library:
// --comparisons_only skips the table of every case, --table_only the
// comparisons, --rounds=N sets the rounds of the interleaved comparisons,
// --groups=stack,filters,frames runs only the comparisons named.
struct OwnFlags {
    bool comparisonsOnly = false;
    bool tableOnly = false;
    vorpel::bench::ComparisonOptions comparisons;
};

std::vector<char*> argumentsWithDefaults(int argc, char** argv, OwnFlags& own) {
    std::vector<char*> arguments{argv[0]};
    for (const char* flag : kDefaultFlags) arguments.push_back(const_cast<char*>(flag));
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--comparisons_only") {
            own.comparisonsOnly = true;
        } else if (flag == "--table_only") {
            own.tableOnly = true;
        } else if (flag.rfind("--rounds=", 0) == 0) {
            own.comparisons.rounds = std::max(1, std::atoi(flag.c_str() + 9));
        } else if (flag.rfind("--groups=", 0) == 0) {
            own.comparisons.groups = flag.substr(9);
        } else {
            arguments.push_back(argv[i]);
        }
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    OwnFlags own;
    std::vector<char*> arguments = argumentsWithDefaults(argc, argv, own);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

    vorpel::bench::registerBaselineBenchmarks();
    vorpel::bench::registerMeshStackBenchmarks();
    vorpel::bench::registerTextureBenchmarks();
    vorpel::bench::registerFileBenchmarks();
    vorpel::bench::registerRenderBenchmarks();

    if (!own.comparisonsOnly) {
        vorpel::bench::RatioSummary summary(std::unique_ptr<benchmark::BenchmarkReporter>(
            benchmark::CreateDefaultDisplayReporter()));
        benchmark::RunSpecifiedBenchmarks(&summary);
        summary.print(std::cout);
    }
    // The verdicts: every pair timed by turns, in this same process.
    if (!own.tableOnly) vorpel::bench::runComparisons(std::cout, own.comparisons);
    benchmark::Shutdown();
    return 0;
}
