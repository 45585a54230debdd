#pragma once
// Splitting one synchronous call of the core over the machine's cores.
//
// The split depends only on the item count and the grain, never on the
// number of threads or on timing, so a body whose chunks write disjoint
// outputs, or that stores one partial result per chunk and combines them in
// chunk order afterwards, gives the same bits on every machine.

#include <cstddef>

#include "base/function_ref.h"

namespace vorpel {

// body(chunk, begin, end): items [begin, end) of chunk number `chunk`.
using ChunkBody = FunctionRef<void(size_t chunk, size_t begin, size_t end)>;

// The most chunks one parallelFor call makes: enough to balance uneven rows
// over many cores, few enough that claiming them costs nothing visible.
inline constexpr size_t kMaxParallelChunks = 256;

// Number of chunks parallelFor splits count items into: 0 for no items, else
// 1 .. kMaxParallelChunks, each of at least `grain` items unless count is
// smaller.
// grain: 1 or more.
size_t parallelChunkCount(size_t count, size_t grain);

// Cores this process may run on (its affinity mask), at least 1.
size_t usableCoreCount();

// Threads a parallelFor call may run on: the caller and the core's workers.
size_t parallelThreadCount();

// The threads that ran at least one chunk since the previous call (64 at
// most are told apart): for benchmarks that hold CPU time against the
// threads that did work.
size_t takeWorkingThreadCount();

// Runs body over [0, count) in parallelChunkCount(count, grain) contiguous
// chunks, in ascending order of item within each chunk, on the calling
// thread and the core's worker threads; returns when every chunk is done.
// Chunk k covers [k * count / chunks, (k + 1) * count / chunks). Of the n
// threads a call runs on, thread s first runs chunks s, s + n, s + 2n ... and
// then any chunk still left: successive calls with the same chunks find each
// chunk's data in the caches of the core that last touched it. body must
// not throw. A call made from inside a body, or while another thread's call
// is running, runs its chunks one after the other on its own thread.
void parallelFor(size_t count, size_t grain, ChunkBody body);

// The same on at most `threads` threads, the caller included (0 counts as
// 1): for a loop whose whole work is too small to pay for waking every
// worker. Only the workers that may take part are woken. The chunks, and so
// the results, are those of the call above.
void parallelFor(size_t count, size_t grain, size_t threads, ChunkBody body);

// While one lives, the workers wait for the next parallelFor spinning rather
// than sleeping in the kernel, and sleeping ones are woken at once: for a run
// of loops with serial steps in between (an evaluation of the mesh stack),
// where a worker that slept through a step would start the next loop late
// (waking a thread costs tens to hundreds of microseconds on a virtual
// machine). Any thread may hold one; they nest.
class KeepWorkersAwake {
  public:
    KeepWorkersAwake();
    ~KeepWorkersAwake();
    KeepWorkersAwake(const KeepWorkersAwake&) = delete;
    KeepWorkersAwake& operator=(const KeepWorkersAwake&) = delete;
};

// One step of a spin wait: the processor's pause instruction, which lets a
// core that shares its pipeline run meanwhile.
inline void relaxCore() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Threads worth waking for `work` units when each should have at least
// `workPerThread` of them: 1 .. parallelThreadCount().
size_t threadsForWork(double work, double workPerThread);

}  // namespace vorpel
