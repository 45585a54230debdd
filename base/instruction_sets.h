#pragma once
// The vector instruction sets the core has code for beside its baseline,
// found at run time: no shipped code is built for one processor only, and
// every path gives the same bits (tests run each one this processor has).

#include <cstdint>
#include <vector>

namespace vorpel {

// Avx512: F, BW and VL.
enum class InstructionSet : uint8_t { Baseline, Avx2, Avx512 };

bool processorHas(InstructionSet set);

// The sets this processor can run, narrowest (Baseline) first.
std::vector<InstructionSet> supportedInstructionSets();

// The widest of them, found once.
InstructionSet widestInstructionSet();

// "baseline", "AVX2", "AVX-512": for test names and reports.
const char* instructionSetName(InstructionSet set);

}  // namespace vorpel
