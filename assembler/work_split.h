// Work over the modules of a build on a few threads: the calling thread and,
// for projects of several modules, a small fixed pool of helpers that lives
// as long as the build, so that reading the modules and encoding them share
// the same threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vexa {

// How many threads share `count` items of work: one for a single item or a
// few, never more than the processors this process may use.
size_t ThreadsFor(size_t count);

class WorkPool {
public:
    // The calling thread and threads - 1 helpers (fewer when the system
    // refuses to start more).
    explicit WorkPool(size_t threads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    size_t Threads() const { return helpers_.size() + 1; }

    // Lets the helpers end once they are idle, without waiting for them; the
    // destructor then has little left to wait for. Work given after this
    // runs on the calling thread.
    void Release();

    // Runs body(i) for every i below count on the pool and the calling
    // thread, and waits for all. What body(i) throws is kept in failures[i]
    // (sized to count), so that the caller can raise the first in item order.
    void ForEachItem(size_t count, const std::function<void(size_t)>& body, std::vector<std::exception_ptr>& failures);

private:
    void Help();
    void Work();

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // The job: bumped for each, read by the helpers under the mutex.
    size_t job_ = 0;
    bool stopping_ = false;
    size_t busy_ = 0;
    size_t count_ = 0;
    size_t next_ = 0;
    const std::function<void(size_t)>* body_ = nullptr;
    std::vector<std::exception_ptr>* failures_ = nullptr;
};

// Without a pool, or with a pool of one thread, the items run in order on
// the calling thread.
void ForEachItem(WorkPool* pool, size_t count, const std::function<void(size_t)>& body,
                 std::vector<std::exception_ptr>& failures);

}  // namespace vexa
