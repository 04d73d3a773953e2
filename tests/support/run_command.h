// Runs the built vexa command line and captures what it prints.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace vexa::test {

struct CommandResult {
    int exitCode = -1;  // -1 when a signal ended the process
    int signal = 0;     // the signal that ended it, or 0
    std::string out;
    std::string err;
    // The peak resident memory of a VexaProcess, which includes what the
    // forked child shared of the test process before it started vexa.
    long peakKilobytes = 0;
};

// Runs `vexa ARGS` through the shell (ARGS is shell text) in `directory`,
// with the file `input` (a path in `directory` or an absolute one) as its
// standard input.
CommandResult RunVexa(const std::string& args, const std::string& directory = ".",
                      const std::string& input = "/dev/null");

// How to start vexa without a shell.
struct ProcessOptions {
    std::string directory = ".";
    // A program and its arguments that run vexa, such as strace.
    std::vector<std::string> prefix;
    // RLIMIT_FSIZE in bytes; negative for none.
    long long fileSizeLimit = -1;
    // SIGXFSZ ignored in the child, as a shell's trap '' XFSZ does.
    bool ignoreFileSizeSignal = false;
};

// A running `vexa ARGS`. Every child is ended by SIGALRM after 60 seconds,
// so that a build that hangs fails its test instead of the whole suite.
class VexaProcess {
public:
    VexaProcess(const std::vector<std::string>& args, const ProcessOptions& options = {});
    ~VexaProcess();
    VexaProcess(const VexaProcess&) = delete;
    VexaProcess& operator=(const VexaProcess&) = delete;
    pid_t Pid() const { return pid_; }
    CommandResult Wait();

private:
    ScratchDir capture_;
    pid_t pid_ = -1;
    bool waited_ = false;
};

CommandResult RunVexaProcess(const std::vector<std::string>& args, const ProcessOptions& options = {});

}  // namespace vexa::test
