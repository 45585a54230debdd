#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vorpel {
namespace {

struct SplitCase {
    const char* name;
    size_t count;
    size_t grain;
    size_t chunks;
};
const SplitCase kSplitCases[] = {
    {"NoItems", 0, 100, 0},           {"FewerItemsThanTheGrain", 99, 100, 1},
    {"TwoGrains", 200, 100, 2},       {"RemainderSpreadOverTheChunks", 250, 100, 2},
    {"CappedAt256", 1000000, 1, 256}, {"GrainZeroCountsAsOne", 5, 0, 5},
};

TEST(ParallelFor, ChunkCountDependsOnlyOnCountAndGrain) {
    for (const SplitCase& split : kSplitCases) {
        EXPECT_EQ(parallelChunkCount(split.count, split.grain), split.chunks) << split.name;
    }
}

// Each item once, each chunk where the contract puts it, whichever thread
// ran it.
TEST(ParallelFor, CoversEveryItemOnceInTheDocumentedChunks) {
    for (const SplitCase& split : kSplitCases) {
        SCOPED_TRACE(split.name);
        std::vector<std::atomic<int>> visits(split.count);
        std::vector<std::atomic<int>> chunkCalls(split.chunks);
        parallelFor(split.count, split.grain, [&](size_t chunk, size_t begin, size_t end) {
            EXPECT_EQ(begin, chunk * split.count / split.chunks);
            EXPECT_EQ(end, (chunk + 1) * split.count / split.chunks);
            ++chunkCalls[chunk];
            for (size_t k = begin; k < end; ++k) ++visits[k];
        });
        for (size_t k = 0; k < split.count; ++k) ASSERT_EQ(visits[k].load(), 1) << "item " << k;
        for (size_t c = 0; c < split.chunks; ++c)
            ASSERT_EQ(chunkCalls[c].load(), 1) << "chunk " << c;
    }
}

TEST(ParallelFor, ACallFromInsideABodyRunsToCompletion) {
    std::atomic<size_t> inner{0};
    parallelFor(64, 1, [&](size_t, size_t, size_t) {
        parallelFor(100, 10, [&](size_t, size_t begin, size_t end) { inner += end - begin; });
    });
    EXPECT_EQ(inner.load(), 64u * 100u);
}

// A second thread finds the pool busy and runs its own loop itself.
TEST(ParallelFor, CallsFromTwoThreadsAtOnceBothComplete) {
    std::atomic<size_t> total{0};
    auto work = [&] {
        for (int round = 0; round < 50; ++round) {
            parallelFor(10000, 100,
                        [&](size_t, size_t begin, size_t end) { total += end - begin; });
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(total.load(), 2u * 50u * 10000u);
}

// A loop held to fewer threads keeps the same chunks and never runs on more
// threads than it was given; one thread means the caller alone.
TEST(ParallelFor, ALoopHeldToFewThreadsRunsOnNoMore) {
    for (size_t threads : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        for (int round = 0; round < 20; ++round) {
            std::mutex mutex;
            std::set<std::thread::id> ran;
            std::vector<int> chunkCalls(64, 0);
            parallelFor(64 * 1000, 1000, threads, [&](size_t chunk, size_t begin, size_t end) {
                EXPECT_EQ(begin, chunk * 1000);
                EXPECT_EQ(end, (chunk + 1) * 1000);
                // Long enough for every woken worker to claim a chunk.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                std::lock_guard<std::mutex> lock(mutex);
                ++chunkCalls[chunk];
                ran.insert(std::this_thread::get_id());
            });
            EXPECT_EQ(chunkCalls, std::vector<int>(64, 1));
            EXPECT_LE(ran.size(), std::max<size_t>(threads, 1));
            if (threads <= 1) {
                EXPECT_EQ(*ran.begin(), std::this_thread::get_id());
            }
        }
    }
}

TEST(ParallelFor, ThreadsForWorkWakeOneThreadForEachShareOfWork) {
    const size_t most = parallelThreadCount();
    EXPECT_EQ(threadsForWork(0.0, 100.0), 1u);
    EXPECT_EQ(threadsForWork(99.0, 100.0), 1u);
    EXPECT_EQ(threadsForWork(200.0, 100.0), std::min<size_t>(2, most));
    EXPECT_EQ(threadsForWork(1.0e12, 100.0), most);
    EXPECT_EQ(threadsForWork(5.0, 0.0), most);  // no least share: every thread
}

// Workers kept awake through serial steps longer than they would spin, by
// holders nested and on two threads at once, and then let sleep and woken
// again: every loop still runs each item once, and nothing waits forever.
TEST(ParallelFor, LoopsRunWhileWorkersAreKeptAwakeAndAfter) {
    std::atomic<size_t> total{0};
    const auto loops = [&](int rounds) {
        for (int round = 0; round < rounds; ++round) {
            parallelFor(20000, 100,
                        [&](size_t, size_t begin, size_t end) { total += end - begin; });
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    };
    {
        const KeepWorkersAwake awake;
        std::thread other([&] {
            const KeepWorkersAwake alsoAwake;
            loops(10);
        });
        {
            const KeepWorkersAwake nested;
            loops(10);
        }
        loops(10);
        other.join();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the workers fall asleep
    {
        const KeepWorkersAwake awake;
        loops(5);
    }
    EXPECT_EQ(total.load(), 35u * 20000u);
}

TEST(ParallelFor, ThreadCountIncludesTheCaller) { EXPECT_GE(parallelThreadCount(), 1u); }

}  // namespace
}  // namespace vorpel
