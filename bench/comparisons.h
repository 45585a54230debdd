#pragma once
// The comparisons the targets are judged on, each an interleaved group: the
// largest stack against one-core and all-core copies of its bytes, every
// convolution filter against OpenCV's filter2D, and the preview frame and
// parameter step against buffer-object drawing.

#include <iosfwd>
#include <string>

namespace vorpel::bench {

class InterleavedGroup;

struct ComparisonOptions {
    int rounds = 9;
    double sampleSeconds = 0.05;
    // Comma-separated names of the groups to run ("stack", "filters",
    // "frames"); empty runs every group.
    std::string groups;
    bool runs(const char* group) const;
};

// Runs every group and prints its table, then the lines against the targets.
void runComparisons(std::ostream& out, const ComparisonOptions& options);

// The preview frame cases, from render_bench.cpp: the frame drawn from static
// buffers (the baseline), then the preview's frame and a parameter step.
void addRenderBaselineCase(InterleavedGroup& group);
void addRenderCases(InterleavedGroup& group);

}  // namespace vorpel::bench
