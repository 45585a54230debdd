/*
 * Asks the processor at run time which instruction sets it can run. The list is built narrowest
 * first by testing each set in turn, and the widest is its last entry, so the order of that list
 * matters.
 */
#include "base/instruction_sets.h"

namespace vorpel {

bool processorHas(InstructionSet set) {
#if defined(__x86_64__) || defined(__i386__)
    switch (set) {
        // All three parts must be present: a processor with F but without VL is not counted as
        // Avx512.
        case InstructionSet::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl");
        case InstructionSet::Avx2:
            return __builtin_cpu_supports("avx2");
        case InstructionSet::Baseline:
            return true;
    }
    return false;
#else
    return set == InstructionSet::Baseline;
#endif
}

std::vector<InstructionSet> supportedInstructionSets() {
    std::vector<InstructionSet> sets;
    for (InstructionSet set :
         {InstructionSet::Baseline, InstructionSet::Avx2, InstructionSet::Avx512}) {
        if (processorHas(set)) sets.push_back(set);
    }
    return sets;
}

InstructionSet widestInstructionSet() {
    // back() needs a non-empty list, which Baseline guarantees by passing on every platform.
    static const InstructionSet widest = supportedInstructionSets().back();
    return widest;
}

const char* instructionSetName(InstructionSet set) {
    switch (set) {
        case InstructionSet::Avx512:
            return "AVX-512";
        case InstructionSet::Avx2:
            return "AVX2";
        default:
            return "baseline";
    }
}

}  // namespace vorpel
