// What the file-safety tests of vexa build share: snapshots of a directory,
// fresh copies of a prepared one, strace, and a small tmpfs.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {

// Every entry of a directory tree by relative name: a regular file's bytes,
// or what kind of entry it is.
using Files = std::map<std::string, std::string>;
Files Snapshot(const std::filesystem::path& dir);
// The snapshot without the replacement files a killed build may leave
// (".vx" and 16 hexadecimal digits).
Files WithoutTemporaries(Files files);
// The names in `files` that look like replacement files.
std::vector<std::string> Temporaries(const Files& files);

// A directory prepared once and copied afresh for every run.
class Pristine {
public:
    Pristine() = default;
    ScratchDir& Dir() { return dir_; }
    std::unique_ptr<ScratchDir> Fresh() const;

private:
    ScratchDir dir_;
};

bool HaveStrace();
// strace as a prefix that applies one fault (an -e inject= expression)
// to the build and its threads.
std::vector<std::string> StraceInjecting(const std::string& syscall, const std::string& fault);
// How often each of the comma-separated calls happens in the build.
std::map<std::string, int> CountCalls(const std::vector<std::string>& args, const std::string& directory,
                                      const std::string& calls);

// A tmpfs of the given size (as mount's size= option) mounted on a scratch
// directory for as long as the object lives.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const std::string& size);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool Mounted() const { return mounted_; }
    // Remounts it read-only; false, with the reason in Problem(), when it cannot.
    bool MakeReadOnly();
    const std::string& Problem() const { return problem_; }
    std::string File(const std::string& name) const { return dir_.File(name); }
    const std::filesystem::path& Path() const { return dir_.Path(); }

private:
    ScratchDir dir_;
    bool mounted_ = false;
    std::string problem_;
};

// Random bytes, the same for the same seed.
std::string RandomBytes(size_t size, unsigned seed);

}  // namespace vexa::test
