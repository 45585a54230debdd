// vorpel-history-bench: undo of one edit on the largest stack, against one
// evaluation of that stack measured in the same loop. An undo restores the
// object's image and evaluates the stack once; the target is at most
// 1.2 x one evaluation ("x_evaluation" counter).

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/bench_objects.h"
#include "model/stack_evaluation.h"
#include "session/object_session.h"
#include "ui/edit_history.h"

namespace vorpel::bench {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A displace amount changed in its dialog: one step whose undo keeps the
// library and re-evaluates every entry.
void undoOneStep(benchmark::State& state) {
    ObjectSession session;
    CModelObject& object = session.object();
    buildLargestSphereStack(object);
    if (!regenerateAll(object)) {
        state.SkipWithError("regenerateAll could not allocate the geometry");
        return;
    }
    EditHistory history(session, {});
    object.meshStack[1].displace.amount = uint8_t(object.meshStack[1].displace.amount + 40);
    regenerateAll(object);
    history.recordEdit("Displace amount", 1);

    double undoSeconds = 0.0;
    double evaluationSeconds = 0.0;
    for (auto _ : state) {
        const Clock::time_point undoStart = Clock::now();
        history.undo();
        const double undo = secondsSince(undoStart);
        const Clock::time_point evaluationStart = Clock::now();
        regenerateAll(object);
        evaluationSeconds += secondsSince(evaluationStart);
        undoSeconds += undo;
        state.SetIterationTime(undo);
        history.redo();
        benchmark::ClobberMemory();
    }
    const double iterations = double(state.iterations());
    state.counters["evaluation_ms"] = evaluationSeconds / iterations * 1000.0;
    state.counters["x_evaluation"] = evaluationSeconds > 0 ? undoSeconds / evaluationSeconds : 0.0;
    state.counters["history_bytes"] = double(history.memoryUse());
}

BENCHMARK(undoOneStep)
    ->Name("History/UndoOneStep/LargestSphere")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorpel::bench
