// Work over the modules of a build on a few threads: the calling thread and,
// for projects of several modules, a small fixed pool of helpers that serves
// the build until its state lets the pool go, so that reading the modules,
// encoding them and looking for warnings share the same threads. Helpers
// that are idle when their process ends just end with it: a thread that
// ends by itself first gives back the pages of its stack, which makes every
// other thread of the process flush its address translations.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vexa {

// How many threads share `count` items of work: one for a single item or a
// few, never more than the processors this process may use.
size_t ThreadsFor(size_t count);

class WorkPool {
public:
    // The calling thread and threads - 1 helpers (fewer when the system
    // refuses to start more), which start with the first job.
    explicit WorkPool(size_t threads);
    // Lets the helpers go without waiting for them: they end on their own
    // once they are idle.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // The threads the pool was made for.
    size_t Threads() const { return threads_; }

    // Lets the helpers end once they are idle. Work given after this runs
    // on the calling thread.
    void Release();

    // Runs body(i) for every i below count on the pool and the calling
    // thread, and waits for all. What body(i) throws is kept in failures[i]
    // (sized to count), so that the caller can raise the first in item order.
    void ForEachItem(size_t count, const std::function<void(size_t)>& body, std::vector<std::exception_ptr>& failures);

private:
    // What the helpers share with the pool; each helper holds it until it ends.
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable done;
        // The job: bumped for each, read by the helpers under the mutex.
        size_t job = 0;
        bool stopping = false;
        // Helpers inside the job: changed under the mutex, and read without
        // it by the calling thread while it waits for the job to end.
        std::atomic<size_t> busy{0};
        size_t count = 0;
        size_t next = 0;
        const std::function<void(size_t)>* body = nullptr;
        std::vector<std::exception_ptr>* failures = nullptr;
    };

    static void Help(const std::shared_ptr<Shared>& shared);
    static void Work(Shared& shared);
    static void AwaitHelpers(Shared& shared);

    void StartHelpers();

    size_t threads_ = 1;
    bool helpersStarted_ = false;
    std::shared_ptr<Shared> shared_;
};

// Without a pool, or with a pool of one thread, the items run in order on
// the calling thread.
void ForEachItem(WorkPool* pool, size_t count, const std::function<void(size_t)>& body,
                 std::vector<std::exception_ptr>& failures);

}  // namespace vexa
