#include "base/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vorpel {

namespace {

// The threads of a job share its chunks out by number: thread slot s first
// runs chunks s, s + threads, s + 2 threads ... and then takes any chunk no
// one has taken yet. Successive loops over the same chunks (the stages of an
// evaluation, each split by the mesh's chunks of vertices) so find the data
// of chunk c on the core that wrote it, in its caches, instead of on another
// core; a thread that starts late or runs slow loses its chunks to the others.
struct Job {
    const ChunkBody* body;
    size_t count;
    size_t chunks;
    size_t threads = 1;
    std::atomic<bool> taken[kMaxParallelChunks] = {};
};

void runChunk(const Job& job, size_t chunk) {
    const size_t begin = chunk * job.count / job.chunks;
    const size_t end = (chunk + 1) * job.count / job.chunks;
    (*job.body)(chunk, begin, end);
}

// Which threads ran a chunk since the mask was last taken: bit 0 for any
// calling thread, bit 1 + k for worker k (the last bit stands for the rest).
std::atomic<uint64_t> workingThreads{0};
thread_local unsigned threadSlot = 0;

void noteWorkingThread() {
    const uint64_t bit = uint64_t{1} << std::min(threadSlot, 63u);
    if ((workingThreads.load(std::memory_order_relaxed) & bit) == 0) {
        workingThreads.fetch_or(bit, std::memory_order_relaxed);
    }
}

// Runs the chunk unless another thread has taken it.
bool takeAndRun(Job& job, size_t chunk) {
    std::atomic<bool>& taken = job.taken[chunk];
    if (taken.load(std::memory_order_relaxed) || taken.exchange(true, std::memory_order_acq_rel)) {
        return false;
    }
    runChunk(job, chunk);
    return true;
}

void runClaimedChunks(Job& job) {
    bool ran = false;
    // A worker that reached the job without being one of its threads only
    // takes what is left.
    if (threadSlot < job.threads) {
        for (size_t chunk = threadSlot; chunk < job.chunks; chunk += job.threads) {
            ran = takeAndRun(job, chunk) || ran;
        }
    }
    for (size_t chunk = 0; chunk < job.chunks; ++chunk) ran = takeAndRun(job, chunk) || ran;
    if (ran) noteWorkingThread();
}

void runInline(Job& job) {
    noteWorkingThread();
    for (size_t chunk = 0; chunk < job.chunks; ++chunk) runChunk(job, chunk);
}

thread_local bool insideParallelBody = false;

// An evaluation issues a dozen parallel loops with short serial steps in
// between, and waking a sleeping thread takes tens of microseconds. So a
// worker that finds nothing to do first spins briefly on the processor's
// pause instruction (no system call, no core taken from another process's
// runnable thread for long), long enough to catch the next loop of the same
// evaluation, and then sleeps in the kernel until it is woken.
constexpr auto kSpinBeforeSleep = std::chrono::microseconds(40);

inline void yieldCore() {
#if defined(__linux__)
    sched_yield();
#else
    std::this_thread::yield();
#endif
}

// Holders of KeepWorkersAwake, and when the last one let go (steady clock
// ticks): a worker kept awake waits the usual pause from then on, as it would
// after the last loop of an evaluation, before it sleeps.
std::atomic<uint32_t> awakeHolders{0};
std::atomic<std::chrono::steady_clock::rep> lastAwakeRelease{0};

// Calls ready() until it returns true, pausing in between; false when the
// time runs out first and no KeepWorkersAwake is held.
template <typename Ready>
bool spinUntil(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + kSpinBeforeSleep;
    for (uint32_t step = 1;; ++step) {
        if (ready()) return true;
        relaxCore();
        if (step % 64 != 0) continue;
        const auto now = std::chrono::steady_clock::now();
        if (now <= deadline) continue;
        if (awakeHolders.load(std::memory_order_relaxed) == 0) {
            const std::chrono::steady_clock::time_point released(
                std::chrono::steady_clock::duration(
                    lastAwakeRelease.load(std::memory_order_relaxed)));
            if (now > released + kSpinBeforeSleep) return false;
            continue;
        }
        // Awake on request, but a thread of another process waiting for
        // this core gets it first.
        yieldCore();
    }
}

// Where one worker is told of a new job: its own counter, on a cache line
// of its own, so that a job wakes only the workers it needs. `sleeping` is
// set while the worker waits in the kernel, so that a worker still spinning
// is told without a system call.
struct alignas(64) WorkerSignal {
    std::atomic<uint32_t> generation{0};
    std::atomic<bool> sleeping{false};
};

// Workers wait for a signal, claim chunks of the published job until none is
// left, and report back. The calling thread claims chunks too, so a job with
// n helpers runs on n + 1 threads.
class WorkerPool {
  public:
    size_t threadCount() const { return workerCount_ + 1; }

    static WorkerPool& instance() {
        static WorkerPool pool(static_cast<unsigned>(usableCoreCount() - 1));
        return pool;
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    ~WorkerPool() {
        stopping_.store(true);
        signalWorkers(workerCount_);
        for (std::thread& worker : workers_) worker.join();
    }

    // Sleeping workers start spinning (a signal with no job is one they
    // look at and go back to waiting on). A wake is a system call of several
    // microseconds, so the caller wakes the first worker alone and it wakes
    // the others.
    void wakeSleepers() {
        if (workerCount_ == 0) return;
        wakeRequested_.store(true);
        signal(signals_[0]);
    }

    // Runs the job on the caller and `helpers` workers (1 or more). Returns
    // false, having run nothing, when the pool is busy with another thread's
    // job or has no workers.
    bool tryRun(Job& job, size_t helpers) {
        std::unique_lock<std::mutex> owner(runMutex_, std::try_to_lock);
        if (!owner.owns_lock() || workerCount_ == 0) return false;
        job.threads = std::min(helpers, workerCount_) + 1;
        job_.store(&job);
        signalWorkers(std::min(helpers, workerCount_));
        insideParallelBody = true;
        runClaimedChunks(job);
        insideParallelBody = false;
        retire();
        return true;
    }

  private:
    explicit WorkerPool(unsigned workerCount)
        : workerCount_(workerCount), signals_(new WorkerSignal[workerCount]) {
        workers_.reserve(workerCount);
        for (unsigned k = 0; k < workerCount; ++k) {
            workers_.emplace_back([this, k] {
                threadSlot = k + 1;
                workerLoop(signals_[k]);
            });
        }
    }

    // The first `count` workers. A sleeping worker sets `sleeping` before it
    // looks at its counter a last time, and the counter is raised before
    // `sleeping` is read (all sequentially consistent), so either the worker
    // sees the new value or it is woken.
    void signalWorkers(size_t count) {
        for (size_t k = 0; k < count; ++k) signal(signals_[k]);
    }

    static void signal(WorkerSignal& worker) {
        worker.generation.fetch_add(1);
        if (worker.sleeping.load()) worker.generation.notify_one();
    }

    // Every chunk is claimed once the caller's own loop ends. A worker
    // announces itself in busyWorkers_ before it reads job_ (both sequentially
    // consistent), so after job_ is cleared and busyWorkers_ has reached 0 no
    // worker can still reach the job, which then may be destroyed.
    void retire() {
        job_.store(nullptr);
        if (spinUntil([this] { return busyWorkers_.load() == 0; })) return;
        for (size_t busy = busyWorkers_.load(); busy != 0; busy = busyWorkers_.load()) {
            busyWorkers_.wait(busy);
        }
    }

    void workerLoop(WorkerSignal& signal) {
        insideParallelBody = true;
        uint32_t seen = 0;
        for (;;) {
            if (!spinUntil([&] { return signal.generation.load() != seen; })) {
                signal.sleeping.store(true);
                while (signal.generation.load() == seen) signal.generation.wait(seen);
                signal.sleeping.store(false);
            }
            seen = signal.generation.load();
            if (stopping_.load()) return;
            if (&signal == &signals_[0] && wakeRequested_.exchange(false)) wakeOthers();
            busyWorkers_.fetch_add(1);
            if (Job* job = job_.load()) runClaimedChunks(*job);
            if (busyWorkers_.fetch_sub(1) == 1) busyWorkers_.notify_all();
        }
    }

    void wakeOthers() {
        for (size_t k = 1; k < workerCount_; ++k) {
            if (signals_[k].sleeping.load()) signal(signals_[k]);
        }
    }

    std::mutex runMutex_;  // one job at a time
    std::atomic<bool> wakeRequested_{false};
    std::atomic<Job*> job_{nullptr};
    std::atomic<size_t> busyWorkers_{0};
    std::atomic<bool> stopping_{false};
    const size_t workerCount_;
    std::unique_ptr<WorkerSignal[]> signals_;
    std::vector<std::thread> workers_;
};

}  // namespace

// The cores this process may run on: a process confined to two cores (by
// taskset or a container) gains nothing from a thread for every core of the
// machine, and loses to their switching.
size_t usableCoreCount() {
#if defined(__linux__)
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return std::max<size_t>(1, static_cast<size_t>(CPU_COUNT(&cores)));
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

size_t parallelThreadCount() { return WorkerPool::instance().threadCount(); }

KeepWorkersAwake::KeepWorkersAwake() {
    if (awakeHolders.fetch_add(1) == 0) WorkerPool::instance().wakeSleepers();
}

KeepWorkersAwake::~KeepWorkersAwake() {
    lastAwakeRelease.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                           std::memory_order_relaxed);
    awakeHolders.fetch_sub(1);
}

size_t takeWorkingThreadCount() {
    return static_cast<size_t>(std::popcount(workingThreads.exchange(0)));
}

size_t parallelChunkCount(size_t count, size_t grain) {
    if (count == 0) return 0;
    return std::clamp<size_t>(count / std::max<size_t>(grain, 1), 1, kMaxParallelChunks);
}

size_t threadsForWork(double work, double workPerThread) {
    const size_t most = parallelThreadCount();
    if (!(workPerThread > 0.0)) return most;
    const double fitting = std::floor(work / workPerThread);
    if (!(fitting >= 1.0)) return 1;
    return fitting >= static_cast<double>(most) ? most : static_cast<size_t>(fitting);
}

void parallelFor(size_t count, size_t grain, size_t threads, ChunkBody body) {
    Job job;
    job.body = &body;
    job.count = count;
    job.chunks = parallelChunkCount(count, grain);
    if (job.chunks == 0) return;
    // Never more helpers than chunks beyond the caller's own.
    const size_t helpers = std::min(job.chunks, std::max<size_t>(threads, 1)) - 1;
    if (helpers == 0 || insideParallelBody || !WorkerPool::instance().tryRun(job, helpers)) {
        runInline(job);
    }
}

void parallelFor(size_t count, size_t grain, ChunkBody body) {
    parallelFor(count, grain, parallelThreadCount(), body);
}

}  // namespace vorpel
