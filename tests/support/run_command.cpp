#include "support/run_command.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace vexa::test {
namespace {

// A normal exit with 3 gives exitCode 3 and signal 0; death by SIGKILL gives exitCode -1 and
// signal 9.
CommandResult FromStatus(int status) {
    CommandResult result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace

CommandResult RunVexa(const std::string& args, const std::string& directory, const std::string& input) {
    ScratchDir capture;
    const std::string out = capture.File("stdout");
    const std::string err = capture.File("stderr");
    const std::string command = "cd '" + directory + "' && '" VEXA_CLI_PATH "' " + args + " >'" + out + "' 2>'" + err + "' <'" + input + "'";
    const int status = std::system(command.c_str());
    CommandResult result = FromStatus(status);
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

VexaProcess::VexaProcess(const std::vector<std::string>& args, const ProcessOptions& options) {
    std::vector<std::string> words = options.prefix;
    words.emplace_back(VEXA_CLI_PATH);
    words.insert(words.end(), args.begin(), args.end());
    // These pointers refer into the strings of words, so words must not change before execvp,
    // which needs the closing null.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // Built before the fork, since allocating memory in the child is not async-signal-safe.
    const std::string out = capture_.File("stdout");
    const std::string err = capture_.File("stderr");
    pid_ = ::fork();
    if (pid_ != 0) return;
    // The child: only async-signal-safe calls from here on.
    if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // Zero is a real limit that stops any file growth.
    if (options.fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    ::signal(SIGXFSZ, options.ignoreFileSizeSignal ? SIG_IGN : SIG_DFL);
    ::alarm(60);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// Waiting after the kill reaps the child before capture_ deletes its output files.
VexaProcess::~VexaProcess() {
    if (pid_ > 0 && !waited_) {
        ::kill(pid_, SIGKILL);
        Wait();
    }
}

CommandResult VexaProcess::Wait() {
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    waited_ = true;
    CommandResult result = FromStatus(status);
    result.peakKilobytes = usage.ru_maxrss;
    result.out = ReadFile(capture_.File("stdout"));
    result.err = ReadFile(capture_.File("stderr"));
    return result;
}

CommandResult RunVexaProcess(const std::vector<std::string>& args, const ProcessOptions& options) {
    return VexaProcess(args, options).Wait();
}

}  // namespace vexa::test
