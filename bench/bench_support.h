// What the benchmarks share: a console and a host that keep nothing, and a
// scratch directory for generated files.
#pragma once

#include <filesystem>
#include <string>

#include "driver/build_state.h"
#include "driver/console.h"

namespace vexa::bench {

class NullConsole : public Console {
public:
    void Print(std::string_view) override {}
    void ClearText() override {}
    void MoveCaretToEnd() override {}
};

class QuietHost : public BuildHost {
public:
    void SetBuildControlsEnabled(bool) override {}
    void Sound(Beep) override {}
};

// A directory under the system's temporary directory, with the process id and
// a tag in its name; removed with everything in it at the end.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vexa::bench
