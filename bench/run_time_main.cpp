// vexa_run_time: runs a command once, with its standard output on /dev/null,
// and prints its wall time in microseconds: from just before it is started to
// just after it has ended, so that the time holds no start of a shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

extern char** environ;

namespace {

long long NowMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: vexa_run_time COMMAND [ARG...]\n", stderr);
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const long long start = NowMicroseconds();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[1], &actions, nullptr, argv + 1, environ) != 0) return 127;
    int status = 0;
    if (waitpid(child, &status, 0) < 0) return 127;
    const long long end = NowMicroseconds();
    std::printf("%lld\n", end - start);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
