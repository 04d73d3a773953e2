/*
 * Turns the state of a directory and the behaviour of a vexa process into plain values that tests
 * can compare. Snapshot reads a tree into a map, and the two filters sort its entries by whether
 * their names look like replacement files. For strace, StraceInjecting only builds a prefix for
 * the caller to run, while CountCalls runs the process itself and parses the log. SmallTmpfs
 * reports a failed mount through Mounted and Problem instead of throwing, so a test has to check
 * before relying on it.
 */
#include "cli/output_safety_support.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace vexa::test {

namespace fs = std::filesystem;

Files Snapshot(const fs::path& dir) {
    Files files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        // Tested first because is_regular_file and the other checks follow a link and would
        // describe its target.
        if (entry.is_symlink()) {
            files[name] = "symbolic link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            files[name] = ReadFile(entry.path().string());
        } else if (entry.is_character_file()) {
            files[name] = "character device";
        } else if (entry.is_fifo()) {
            // Only the kind is recorded: opening a FIFO to read it would block until a writer
            // came.
            files[name] = "FIFO";
        } else if (entry.is_directory()) {
            files[name] = "directory";
        } else {
            files[name] = "other";
        }
    }
    return files;
}

namespace {
bool IsTemporaryName(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    // 19 is the 3 characters of ".vx" plus 16 digits, as in ".vx0123456789abcdef". Uppercase
    // digits do not match.
    if (name.size() != 19 || name.compare(0, 3, ".vx") != 0) return false;
    return name.find_first_not_of("0123456789abcdef", 3) == std::string::npos;
}
}  // namespace

Files WithoutTemporaries(Files files) {
    std::erase_if(files, [](const auto& entry) { return IsTemporaryName(entry.first); });
    return files;
}

std::vector<std::string> Temporaries(const Files& files) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        if (IsTemporaryName(name)) names.push_back(name);
    }
    return names;
}

std::unique_ptr<ScratchDir> Pristine::Fresh() const {
    auto copy = std::make_unique<ScratchDir>();
    // copy_symlinks recreates a link with the same target text, so a relative link points inside
    // the new copy.
    fs::copy(dir_.Path(), copy->Path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    return copy;
}

bool HaveStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

namespace {
// The leak checker of a sanitizer build cannot run under ptrace.
std::string SanitizerOptions() {
    const char* given = std::getenv("ASAN_OPTIONS");
    // detect_leaks=0 comes last so that it wins over a value the caller's environment already
    // gives; the other options are kept.
    return std::string("ASAN_OPTIONS=") + (given ? std::string(given) + ":" : std::string()) + "detect_leaks=0";
}
}  // namespace

std::vector<std::string> StraceInjecting(const std::string& syscall, const std::string& fault) {
    // The trace goes to /dev/null so that it does not mix with the error output of the build.
    // "write" with "error=ENOSPC" becomes "inject=write:error=ENOSPC".
    return {"strace", "-f", "-qq", "-E", SanitizerOptions(), "-o", "/dev/null", "-e", "trace=" + syscall, "-e",
            "inject=" + syscall + ":" + fault};
}

std::map<std::string, int> CountCalls(const std::vector<std::string>& args, const std::string& directory,
                                      const std::string& calls) {
    // The trace has a directory of its own, so it does not show up among the files of the build.
    ScratchDir traceDir;
    const std::string trace = traceDir.File("trace");
    ProcessOptions options;
    options.directory = directory;
    options.prefix = {"strace", "-f", "-qq", "-E", SanitizerOptions(), "-o", trace, "-e", "trace=" + calls};
    RunVexaProcess(args, options);
    std::map<std::string, int> counts;
    const std::string text = ReadFile(trace);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // "PID NAME(ARGS..." ; resumed and exit lines do not count.
        const size_t space = line.find(' ');
        // With -f a line may start with a process number: "12 openat(" is cut to "openat(". The
        // test holds only when digits alone precede the first space.
        if (space != std::string::npos && line.find_first_not_of("0123456789") == space) {
            line.erase(0, line.find_first_not_of(' ', space));
        }
        const size_t paren = line.find('(');
        if (paren == std::string::npos || paren == 0) continue;
        const std::string name = line.substr(0, paren);
        // "<... write resumed> )" fails here because of its "<", so a call split over two lines
        // counts once, at its start. A call that did not happen has no entry in the map.
        if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos) ++counts[name];
    }
    return counts;
}

SmallTmpfs::SmallTmpfs(const std::string& size) {
    const std::string options = "size=" + size;
    if (::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        problem_ = std::string("cannot mount a tmpfs here (needs root): ") + std::strerror(errno);
    }
}

bool SmallTmpfs::MakeReadOnly() {
    // MS_REMOUNT changes the flags of the existing mount, so files already written stay readable.
    // It fails while a file there is open for writing.
    if (::mount(nullptr, dir_.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) return true;
    problem_ = std::string("cannot remount the tmpfs read-only: ") + std::strerror(errno);
    return false;
}

SmallTmpfs::~SmallTmpfs() {
    // This runs before dir_ is destroyed, and MNT_DETACH succeeds even if a file on the mount is
    // still open.
    if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
}

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // The output of mt19937 is fixed by the C++ standard, while that of the distributions is not,
    // so the low byte is taken directly.
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

}  // namespace vexa::test
