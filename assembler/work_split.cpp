#include "assembler/work_split.h"

#include <algorithm>
#include <system_error>

#ifdef __linux__
#include <sched.h>
#endif

namespace vexa {
namespace {

constexpr size_t kItemsPerThread = 4;
constexpr size_t kLargestPool = 8;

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

}  // namespace

size_t ThreadsFor(size_t count) {
    const size_t processors = std::max<size_t>(1, UsableProcessors());
    return std::max<size_t>(1, std::min({kLargestPool, processors, count / kItemsPerThread}));
}

WorkPool::WorkPool(size_t threads) {
    if (threads <= 1) return;
    helpers_.reserve(threads - 1);
    try {
        for (size_t t = 1; t < threads; ++t) helpers_.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
        // Fewer helpers: the calling thread takes what is left.
    }
}

void WorkPool::Release() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

WorkPool::~WorkPool() {
    Release();
    for (std::thread& helper : helpers_) helper.join();
}

// Takes items until none is left; the mutex guards only the job's fields,
// not the items' work.
void WorkPool::Work() {
    std::unique_lock lock(mutex_);
    while (next_ < count_) {
        const size_t i = next_++;
        lock.unlock();
        try {
            (*body_)(i);
        } catch (...) {
            (*failures_)[i] = std::current_exception();
        }
        lock.lock();
    }
}

void WorkPool::Help() {
    size_t seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || job_ != seen; });
        if (stopping_) return;
        seen = job_;
        ++busy_;
        lock.unlock();
        Work();
        lock.lock();
        if (--busy_ == 0) done_.notify_all();
    }
}

void WorkPool::ForEachItem(size_t count, const std::function<void(size_t)>& body,
                           std::vector<std::exception_ptr>& failures) {
    failures.assign(count, nullptr);
    {
        std::lock_guard lock(mutex_);
        count_ = count;
        next_ = 0;
        body_ = &body;
        failures_ = &failures;
        ++job_;
    }
    wake_.notify_all();
    Work();
    std::unique_lock lock(mutex_);
    // Every item is taken; wait for the helpers still working on theirs.
    done_.wait(lock, [&] { return busy_ == 0; });
    body_ = nullptr;
    failures_ = nullptr;
    count_ = 0;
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
