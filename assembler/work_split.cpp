#include "assembler/work_split.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace vexa {
namespace {

constexpr size_t kItemsPerThread = 4;
constexpr size_t kLargestPool = 8;

}  // namespace

size_t ThreadsFor(size_t count) {
    const size_t hardware = std::max<size_t>(1, std::thread::hardware_concurrency());
    return std::max<size_t>(1, std::min({kLargestPool, hardware, count / kItemsPerThread}));
}

void ForEachItem(size_t count, size_t threads, const std::function<void(size_t)>& body,
                 std::vector<std::exception_ptr>& failures) {
    failures.assign(count, nullptr);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) {
            try {
                body(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    if (threads > 1) {
        pool.reserve(threads - 1);
        try {
            for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads: the calling thread takes what is left.
        }
    }
    work();
    for (std::thread& thread : pool) thread.join();
}

}  // namespace vexa
