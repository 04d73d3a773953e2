// Work over the modules of a build on a few threads: the calling thread and,
// for projects of several modules, a small fixed number of helpers.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace vexa {

// How many threads share `count` items of work: one for a single item or a
// few, never more than the machine has.
size_t ThreadsFor(size_t count);

// Runs body(i) for every i below count on `threads` threads, the calling one
// among them, and waits for all. What body(i) throws is kept in failures[i]
// (sized to count), so that the caller can raise the first in item order.
void ForEachItem(size_t count, size_t threads, const std::function<void(size_t)>& body,
                 std::vector<std::exception_ptr>& failures);

}  // namespace vexa
