// What the fuzz targets share: the process's scratch directory, the existing
// image that insert builds change, running a build on the current thread and
// the properties every finished build must have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "driver/build_driver.h"
#include "driver/console.h"
#include "shell/common/application.h"

namespace vexa::fuzz {

// One directory per process, /tmp/vexa-fuzz-TAG-PID, made on first use with
// the small files that binc and ptcf lines of the seeds name: data.bin
// (16 bytes), patch.bin (8 bytes) and empty.bin (no bytes). Removed at exit.
class Scratch {
public:
    static const Scratch& Get(std::string_view tag);
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    ~Scratch();

private:
    explicit Scratch(std::string_view tag);
    std::filesystem::path path_;
};

void WriteBytes(const std::string& path, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);

// The image an insert build writes into: 4 KiB of a fixed pattern, written
// anew before every insert build.
constexpr size_t kImageSize = 0x1000;
void ResetImage(const std::string& path);

// A test host that records nothing.
class QuietHost : public BuildHost {
public:
    void SetBuildControlsEnabled(bool) override {}
    void Sound(Beep) override {}
};

// An application on a memory console, with "Show user info" on.
struct FuzzApp {
    FuzzApp() { app.State().showUserInfo = true; }
    MemoryConsole console;
    QuietHost host;
    Application app{console, host};
};

// Runs one build of the input on the current thread, as the worker does,
// then checks what every build must leave behind; aborts with the console
// text when it does not hold.
void BuildAndCheck(FuzzApp& f, const std::string& input, const std::string& output, bool insert);

}  // namespace vexa::fuzz
