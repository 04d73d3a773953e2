#include "assembler/work_split.h"

#include <algorithm>
#include <chrono>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace vexa {
namespace {

constexpr size_t kItemsPerThread = 4;
// More threads than this make a project of 50 modules no faster: each one
// costs its start and its wake-up, and the work left for it is small. (Where
// every thread maps a heap of its own, as with the C library's allocator,
// six were faster than eight.)
constexpr size_t kLargestPool = 8;
// How long the calling thread watches for the last helpers of a job before it
// sleeps: about as long as an item takes, and shorter than it takes to wake a
// sleeping thread on a busy machine.
constexpr std::chrono::microseconds kWatchForHelpers{200};

void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    for (int i = 0; i < 32; ++i) __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The processors this process may run on: on Linux those of its affinity
// mask (taskset), which may be fewer than the machine has.
size_t UsableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return static_cast<size_t>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

// Keeps a new helper off the processor the calling thread runs on. Left to
// itself, the system often queues a new thread, and a woken one, on the
// processor of the thread that started or woke it; there it waits until the
// calling thread sleeps, which it does only once it has taken every item, so
// that two processors work no faster than one.
void KeepOffCaller(std::thread& helper) {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    const int caller = sched_getcpu();
    if (caller < 0 || caller >= CPU_SETSIZE || sched_getaffinity(0, sizeof(set), &set) != 0) return;
    CPU_CLR(caller, &set);
    // Without another processor the helper keeps the caller's.
    if (CPU_COUNT(&set) > 0) pthread_setaffinity_np(helper.native_handle(), sizeof(set), &set);
#else
    (void)helper;
#endif
}

}  // namespace

size_t ThreadsFor(size_t count) {
    const size_t processors = std::max<size_t>(1, UsableProcessors());
    return std::max<size_t>(1, std::min({kLargestPool, processors, count / kItemsPerThread}));
}

WorkPool::WorkPool(size_t threads) : threads_(std::max<size_t>(1, threads)), shared_(std::make_shared<Shared>()) {}

// Starting a thread takes the caller tens of microseconds, so the helpers are
// started once the first job is there: each takes items as soon as it runs,
// instead of all waiting for the last one to be started.
void WorkPool::StartHelpers() {
    helpersStarted_ = true;
    for (size_t t = 1; t < threads_; ++t) {
        try {
            std::thread helper(Help, shared_);
            KeepOffCaller(helper);
            helper.detach();
        } catch (...) {
            // Fewer helpers: the others take what is left. Nothing may leave
            // here, for the job is posted and the started helpers use it.
            break;
        }
    }
}

void WorkPool::Release() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
}

WorkPool::~WorkPool() { Release(); }

// Takes items until none is left; the mutex guards only the job's fields,
// not the items' work.
void WorkPool::Work(Shared& shared) {
    std::unique_lock lock(shared.mutex);
    while (shared.next < shared.count) {
        const size_t i = shared.next++;
        lock.unlock();
        try {
            (*shared.body)(i);
        } catch (...) {
            (*shared.failures)[i] = std::current_exception();
        }
        lock.lock();
    }
}

void WorkPool::Help(const std::shared_ptr<Shared>& shared) {
    size_t seen = 0;
    std::unique_lock lock(shared->mutex);
    while (true) {
        shared->wake.wait(lock, [&] { return shared->stopping || shared->job != seen; });
        if (shared->stopping) return;
        seen = shared->job;
        ++shared->busy;
        lock.unlock();
        Work(*shared);
        lock.lock();
        if (shared->busy.fetch_sub(1) == 1) shared->done.notify_all();
    }
}

void WorkPool::ForEachItem(size_t count, const std::function<void(size_t)>& body,
                           std::vector<std::exception_ptr>& failures) {
    failures.assign(count, nullptr);
    Shared& shared = *shared_;
    bool startHelpers = false;
    {
        std::lock_guard lock(shared.mutex);
        startHelpers = !helpersStarted_ && !shared.stopping;
        shared.count = count;
        shared.next = 0;
        shared.body = &body;
        shared.failures = &failures;
        ++shared.job;
    }
    shared.wake.notify_all();
    if (startHelpers) StartHelpers();
    Work(shared);
    AwaitHelpers(shared);
}

// Every item is taken; waits for the helpers still working on theirs, first
// by watching their count, then asleep, and closes the job.
void WorkPool::AwaitHelpers(Shared& shared) {
    const auto until = std::chrono::steady_clock::now() + kWatchForHelpers;
    while (shared.busy.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < until) {
        PauseBriefly();
    }
    std::unique_lock lock(shared.mutex);
    shared.done.wait(lock, [&] { return shared.busy.load() == 0; });
    shared.body = nullptr;
    shared.failures = nullptr;
    shared.count = 0;
}

void ForEachItem(WorkPool* pool, size_t count, const std::function<void(size_t)>& body,
                 std::vector<std::exception_ptr>& failures) {
    if (pool != nullptr && pool->Threads() > 1) {
        pool->ForEachItem(count, body, failures);
        return;
    }
    failures.assign(count, nullptr);
    for (size_t i = 0; i < count; ++i) {
        try {
            body(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    }
}

}  // namespace vexa
