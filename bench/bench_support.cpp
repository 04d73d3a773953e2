// The benchmarks' scratch directory.
#include "bench/bench_support.h"

#include <unistd.h>

namespace vexa::bench {

ScratchDir::ScratchDir(const std::string& tag)
    : path_(std::filesystem::temp_directory_path() / ("vexa-bench-" + std::to_string(getpid()) + "-" + tag)) {
    // Clears what an earlier process with the same id and tag may have left.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code error;
    // The form with an error code reports failure instead of throwing out of a destructor.
    std::filesystem::remove_all(path_, error);
}

}  // namespace vexa::bench
