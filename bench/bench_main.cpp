// vorpel-bench: runs every case and baseline, then prints the ratios.
// Without flags of its own choosing, each case is repeated five times and
// only its aggregates are reported, so the figures are medians; any flag on
// the command line overrides these defaults.

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <vector>

#include "bench/bench_registry.h"
#include "bench/ratio_summary.h"

namespace {

// A whole run stays near two minutes: 0.1 s a repetition is plenty for the
// millisecond cases, and the slowest ones time a single iteration anyway.
const char* const kDefaultFlags[] = {
    "--benchmark_repetitions=5",
    "--benchmark_report_aggregates_only=true",
    "--benchmark_min_time=0.1",
};

std::vector<char*> argumentsWithDefaults(int argc, char** argv) {
    std::vector<char*> arguments{argv[0]};
    for (const char* flag : kDefaultFlags) arguments.push_back(const_cast<char*>(flag));
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments = argumentsWithDefaults(argc, argv);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

    vorpel::bench::registerBaselineBenchmarks();
    vorpel::bench::registerMeshStackBenchmarks();
    vorpel::bench::registerTextureBenchmarks();
    vorpel::bench::registerFileBenchmarks();
    vorpel::bench::registerRenderBenchmarks();

    vorpel::bench::RatioSummary summary(
        std::unique_ptr<benchmark::BenchmarkReporter>(benchmark::CreateDefaultDisplayReporter()));
    benchmark::RunSpecifiedBenchmarks(&summary);
    summary.print(std::cout);
    benchmark::Shutdown();
    return 0;
}
