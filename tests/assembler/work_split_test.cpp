// The pool that reads and encodes the modules of a project: every item runs
// once, what an item throws stays with that item, and the pool serves several
// jobs, also after its helpers were let go.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "assembler/work_split.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace vexa::test {
namespace {

TEST(WorkPool, EveryItemOnceAndFailuresByItem) {
    WorkPool pool(4);
    for (int job = 0; job < 3; ++job) {
        std::vector<std::atomic<int>> runs(200);
        std::vector<std::exception_ptr> failures;
        pool.ForEachItem(
            runs.size(),
            [&](size_t i) {
                ++runs[i];
                if (i % 50 == 7) throw std::runtime_error("item " + std::to_string(i));
            },
            failures);
        ASSERT_EQ(failures.size(), runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].load(), 1) << i;
            EXPECT_EQ(failures[i] != nullptr, i % 50 == 7) << i;
        }
        try {
            std::rethrow_exception(failures[57]);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "item 57");
        }
    }
}

// The helpers start with the first job and take items of it: the first item
// holds the calling thread until another thread has run an item.
TEST(WorkPool, HelpersShareTheFirstJob) {
    WorkPool pool(3);
    std::atomic<bool> otherThreadRan{false};
    const std::thread::id caller = std::this_thread::get_id();
    bool callerWaited = false;
    std::vector<std::exception_ptr> failures;
    pool.ForEachItem(
        40,
        [&](size_t) {
            if (std::this_thread::get_id() != caller) {
                otherThreadRan = true;
            } else if (!callerWaited) {
                callerWaited = true;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!otherThreadRan && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            }
        },
        failures);
    EXPECT_TRUE(otherThreadRan.load());
}

#ifdef __linux__
// A helper may use every processor of the process but one, so that the
// system cannot queue it behind the calling thread, which takes items until
// none is left.
TEST(WorkPool, AHelperKeepsOffOneProcessor) {
    cpu_set_t processSet;
    CPU_ZERO(&processSet);
    ASSERT_EQ(sched_getaffinity(0, sizeof(processSet), &processSet), 0);
    if (CPU_COUNT(&processSet) < 2) GTEST_SKIP() << "one processor";
    WorkPool pool(2);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> helperRan{false};
    cpu_set_t helperSet;
    CPU_ZERO(&helperSet);
    std::vector<std::exception_ptr> failures;
    pool.ForEachItem(
        8,
        [&](size_t) {
            if (std::this_thread::get_id() != caller) {
                if (!helperRan.exchange(true)) sched_getaffinity(0, sizeof(helperSet), &helperSet);
                return;
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!helperRan && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        },
        failures);
    ASSERT_TRUE(helperRan.load());
    cpu_set_t outside;
    CPU_XOR(&outside, &helperSet, &processSet);
    EXPECT_EQ(CPU_COUNT(&helperSet), CPU_COUNT(&processSet) - 1);
    EXPECT_EQ(CPU_COUNT(&outside), 1);
}
#endif

TEST(WorkPool, WorkAfterReleaseRunsOnTheCallingThread) {
    WorkPool pool(3);
    pool.Release();
    std::vector<std::thread::id> ran(20);
    std::vector<std::exception_ptr> failures;
    pool.ForEachItem(ran.size(), [&](size_t i) { ran[i] = std::this_thread::get_id(); }, failures);
    for (const std::thread::id& id : ran) EXPECT_EQ(id, std::this_thread::get_id());
}

// Items that outlast the calling thread's short watch for the helpers: the
// job still ends only once every item has.
TEST(WorkPool, AJobEndsAfterItsSlowestItem) {
    WorkPool pool(4);
    for (int job = 0; job < 2; ++job) {
        std::vector<std::atomic<bool>> done(8);
        std::vector<std::exception_ptr> failures;
        pool.ForEachItem(
            done.size(),
            [&](size_t i) {
                if (i != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10 + 5 * i));
                done[i] = true;
            },
            failures);
        for (size_t i = 0; i < done.size(); ++i) EXPECT_TRUE(done[i].load()) << "job " << job << " item " << i;
    }
}

TEST(WorkPool, NoPoolRunsTheItemsInOrder) {
    std::vector<size_t> order;
    std::vector<std::exception_ptr> failures;
    ForEachItem(nullptr, 5, [&](size_t i) { order.push_back(i); }, failures);
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ThreadsFor(1), 1u);
    EXPECT_EQ(ThreadsFor(3), 1u);
    EXPECT_LE(ThreadsFor(50), 8u);
}

}  // namespace
}  // namespace vexa::test
