/*
 * Runs pcsxr, Xvfb and genisoimage as child processes and turns what the emulator prints into
 * lines. The constructor writes a configuration into a scratch home and waits for Xvfb to report
 * its display; Run needs both, and returns an empty result at once while problem_ is set, which a
 * failed MakeCd also does. MakeCd builds an image in the same home, and its path can go to RunCd.
 * Children start through Spawn, which gives each its own process group, so KillGroup can signal a
 * program together with its descendants.
 */
#include "emulator/pcsxr_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace vexa::test {
namespace {

#ifdef VEXA_PCSXR
constexpr const char* kPcsxr = VEXA_PCSXR;
#else
constexpr const char* kPcsxr = "";
#endif
#ifdef VEXA_XVFB
constexpr const char* kXvfb = VEXA_XVFB;
#else
constexpr const char* kXvfb = "";
#endif
#ifdef VEXA_STDBUF
constexpr const char* kStdbuf = VEXA_STDBUF;
#else
constexpr const char* kStdbuf = "";
#endif
#ifdef VEXA_GENISOIMAGE
constexpr const char* kGenisoimage = VEXA_GENISOIMAGE;
#else
constexpr const char* kGenisoimage = "";
#endif

// The plugins of the Debian package. The default video plugin needs the X
// video extension, which Xvfb does not have; the OpenGL one runs on it.
constexpr const char* kPluginsDir = "/usr/lib/x86_64-linux-gnu/psemu";

// Memory cards and the BIOS directory point below `home`, so a run uses the session's own cards;
// only the plugins come from the system directory.
std::string Configuration(const std::string& home) {
    std::string text;
    auto set = [&](const std::string& key, const std::string& value) { text += key + " = " + value + "\n"; };
    set("Bios", "HLE");
    set("Gpu", "libpeopsxgl.so");
    set("Spu", "libDFSound.so");
    set("Cdr", "libDFCdrom.so");
    set("Pad1", "libDFInput.so");
    set("Pad2", "libDFInput.so");
    set("Sio1", "libBladeSio1.so");
    set("Net", "Disabled");
    set("Mcd1", home + "/card1.mcr");
    set("Mcd2", home + "/card2.mcr");
    set("BiosDir", home + "/bios");
    set("PluginsDir", kPluginsDir);
    set("PsxOut", "1");
    set("Cpu", "1");
    for (const char* key : {"Xa", "Mdec", "Cdda", "SlowBoot", "Dbg", "SpuIrq", "RCntFix", "VSyncWA", "PsxType"}) {
        set(key, "0");
    }
    set("PsxAuto", "1");
    return text;
}

// A child process in a process group of its own. `outFd` and `errFd` become
// its standard output and error; `passFd`, when not -1, is kept open as fd 3.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int outFd,
            int errFd, int passFd = -1) {
    // Both pointer arrays are built before fork: in the child of a process with several threads,
    // allocating memory could block on a lock that another thread held. They borrow the strings of
    // the arguments, which outlive this call.
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Ends with the test process, even when that is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl took effect would never trigger the death signal; a
        // changed parent id reveals that case.
        if (getppid() != parent) _exit(127);
        setpgid(0, 0);
        if (nullFd >= 0) dup2(nullFd, 0);
        // The copies made by dup2 do not carry close-on-exec, so they survive execve while the
        // O_CLOEXEC originals close.
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (passFd >= 0) dup2(passFd, 3);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and buffered output copied
        // from the test process.
        _exit(127);
    }
    // Parent and child both set the group, so it exists whichever runs first and a later
    // kill(-pid) finds it.
    if (pid > 0) setpgid(pid, pid);
    if (nullFd >= 0) close(nullFd);
    return pid;
}

// Ends the process group and reaps its leader.
void KillGroup(pid_t pid, int signal) {
    // A pid of 0 would signal the test's own group, and -1 would turn into a signal to process 1.
    if (pid <= 0) return;
    kill(-pid, signal);
    if (signal != SIGKILL) {
        // The leader gets 60 waits of 50 ms, about three seconds, to end by itself before SIGKILL
        // follows.
        for (int i = 0; i < 60; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(-pid, SIGKILL);
    }
    // A signal can interrupt the wait; without the retry the leader could stay behind as a zombie.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Only PATH is passed on, so the user's own HOME, DISPLAY and locale do not reach the children;
// Run adds its own values.
std::vector<std::string> BaseEnvironment() {
    std::vector<std::string> env;
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    return env;
}

// Blank lines stay as empty strings, and a last line without a newline is kept: "a\n * b\nc" gives
// "a", "b" and "c". A final newline adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.starts_with(" * ")) line.erase(0, 3);
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::string> EmulatorRun::From(const std::string& first) const {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == first) return {lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end()};
    }
    return {};
}

std::string PcsxrSession::MissingTools() {
    std::string missing;
    const std::pair<const char*, const char*> tools[] = {
        {"pcsxr", kPcsxr}, {"Xvfb", kXvfb}, {"stdbuf", kStdbuf}, {"genisoimage", kGenisoimage}};
    for (const auto& [name, path] : tools) {
        if (*path == '\0' || access(path, X_OK) != 0) missing += std::string(missing.empty() ? "" : ", ") + name;
    }
    // With an error code, a directory that cannot be examined counts as missing plugins instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::exists(std::string(kPluginsDir) + "/libpeopsxgl.so", error)) {
        missing += std::string(missing.empty() ? "" : ", ") + "the pcsxr plugins";
    }
    return missing;
}

PcsxrSession::PcsxrSession() {
    const std::string home = home_.Path().string();
    home_.Write(".pcsxr/pcsxr.cfg", Configuration(home));
    std::filesystem::create_directories(home_.Path() / "bios");

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        problem_ = "no pipe for Xvfb";
        return;
    }
    const int log = open(home_.File("xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Spawn puts the pipe's write end on descriptor 3, the number given to -displayfd; the two
    // must agree.
    displayPid_ = Spawn({kXvfb, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24"},
                        BaseEnvironment(), log, log, fds[1]);
    // While this process held a write end too, the read below could not see end of file if Xvfb
    // died early, and would wait out the full 15 seconds.
    close(fds[1]);
    if (log >= 0) close(log);
    // Xvfb writes the display number it chose once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // The newline proves the number is complete: "99\n" gives display ":99", while "9" alone may
    // be only its first digit.
    if (displayPid_ <= 0 || number.find('\n') == std::string::npos) {
        problem_ = "Xvfb did not start: " + ReadFile(home_.File("xvfb.log"));
        StopDisplay();
        return;
    }
    display_ = std::string(":") + number.substr(0, number.find('\n'));
}

PcsxrSession::~PcsxrSession() { StopDisplay(); }

void PcsxrSession::StopDisplay() {
    KillGroup(displayPid_, SIGTERM);
    // Resetting the pid makes a second call do nothing, as when the constructor has failed and the
    // destructor runs afterwards.
    displayPid_ = -1;
}

EmulatorRun PcsxrSession::RunExe(const std::string& exePath, const std::string& lastLine,
                                 std::chrono::seconds limit) {
    return Run({"-nogui", "-psxout", exePath}, lastLine, limit);
}

EmulatorRun PcsxrSession::RunCd(const std::string& isoPath, const std::string& lastLine,
                                std::chrono::seconds limit) {
    return Run({"-nogui", "-psxout", "-cdfile", isoPath}, lastLine, limit);
}

std::string PcsxrSession::MakeCd(const std::string& exePath,
                                 const std::vector<std::pair<std::string, std::string>>& more) {
    const std::filesystem::path tree = home_.Path() / "cd";
    std::error_code error;
    // Files from an earlier call must not end up on the new image. The image path is also the same
    // for each call, so a path returned before names the new image from then on.
    std::filesystem::remove_all(tree, error);
    std::filesystem::create_directories(tree);
    home_.Write("cd/SYSTEM.CNF", "BOOT = cdrom:\\MAIN.EXE;1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n");
    home_.Write("cd/MAIN.EXE", ReadFile(exePath));
    for (const auto& [name, bytes] : more) home_.Write("cd/" + name, bytes);
    const std::string iso = home_.File("cd.iso");
    const int log = open(home_.File("genisoimage.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = Spawn({kGenisoimage, "-quiet", "-o", iso, "-V", "VEXA", tree.string()}, BaseEnvironment(),
                            log, log);
    if (log >= 0) close(log);
    int status = 0;
    // A program that could not be executed shows up here too, as Spawn's exit status 127.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem_ = "genisoimage failed: " + ReadFile(home_.File("genisoimage.log"));
        return {};
    }
    return iso;
}

EmulatorRun PcsxrSession::Run(std::vector<std::string> arguments, const std::string& lastLine,
                              std::chrono::seconds limit) {
    EmulatorRun run;
    if (!problem_.empty()) return run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return run;
    const std::string logPath = home_.File("pcsxr.log");
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    // Output into a pipe is normally buffered in blocks. With -o0 each line arrives at once;
    // otherwise the expected line could sit in the emulator's buffer until the time limit.
    arguments.insert(arguments.begin(), {kStdbuf, "-o0", kPcsxr});
    std::vector<std::string> env = BaseEnvironment();
    env.push_back("HOME=" + home_.Path().string());
    env.push_back("DISPLAY=" + display_);
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    const pid_t pid = Spawn(arguments, env, fds[1], log);
    close(fds[1]);
    if (log >= 0) close(log);

    std::string text;
    // The newlines on both sides demand a whole line: for "OK", neither " * OK2" nor an unfinished
    // " * OK" matches. The search puts a newline before the text so that the very first line can
    // match as well.
    const std::string wanted = "\n * " + lastLine + "\n";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        // Waiting at most 200 ms at a time keeps the deadline check regular, and never sleeps past
        // the time left.
        const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 200)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the emulator has ended
        text.append(buffer, static_cast<size_t>(n));
        // The whole text is searched, not just the new bytes, because one read may end in the
        // middle of the line.
        if (("\n" + text).find(wanted) != std::string::npos) {
            run.sawLastLine = true;
            break;
        }
    }
    KillGroup(pid, SIGKILL);
    close(fds[0]);
    // After a timeout the output so far is still returned, with sawLastLine left false.
    run.lines = SplitLines(text);
    run.log = ReadFile(logPath);
    return run;
}

}  // namespace vexa::test
