// Helpers for the tests: a scratch directory, file writing and a console
// test application.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "assembler/build_run.h"
#include "driver/console.h"
#include "shell/common/application.h"

namespace vexa::test {

// A fresh directory under the system's temporary directory, removed at the end.
// A build's values made from nothing, as the driver makes them for each build.
struct FreshBuild {
    explicit FreshBuild(BuildOptions options = {}) : run(result, std::move(options)) {}
    BuildResult result;
    BuildRun run;
};

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    // Writes bytes as they are; returns the path.
    std::string Write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::string& path);

// Records the sounds and the control locks a build asks for.
class RecordingHost : public BuildHost {
public:
    void SetBuildControlsEnabled(bool enabled) override { controlsEnabled = enabled; }
    void Sound(Beep beep) override { lastBeep = beep; ++beeps; }
    bool controlsEnabled = true;
    Beep lastBeep = Beep::Default;
    int beeps = 0;
};

// An application on an in-memory console.
struct TestApp {
    MemoryConsole console;
    RecordingHost host;
    Application app{console, host};

    // Runs a build on the current thread and returns the console text.
    std::string Build(const std::string& input, const std::string& output, bool insert);
    std::string Generate(std::string_view text, Direction direction = Direction::Forward);
};

// Bytes of little-endian words.
std::string Words(std::initializer_list<uint32_t> words);

}  // namespace vexa::test
