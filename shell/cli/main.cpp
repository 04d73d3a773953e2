// The vexa command line: build, gen, dis, pseudo and help on the shared driver.
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "shell/cli/cli_commands.h"

namespace {

// A build reads its modules on several threads, and each thread's heap would
// otherwise grow (and shrink again) a little at a time, each step a change of
// the address space that the other threads wait for. Room is taken in large
// steps instead; pages are still only used once they are touched.
void TuneAllocator() {
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    TuneAllocator();
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return vexa::cli::RunCommandLine(args);
}
