// State that the build driver, the error reporter and the front ends share.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "assembler/records.h"
#include "files/disc_output.h"
#include "files/exe_output.h"

namespace vexa {

enum class BuildMode : int32_t { Single = 0, Project = 1, Packet = 2 };

// The sounds a front end makes; a terminal may make none.
enum class Beep { Default, Information, Warning };

// What the driver needs from the front end besides the console.
class BuildHost {
public:
    virtual ~BuildHost() = default;
    // Locks (false) or unlocks (true) the controls that must not change
    // during a build. Called from the build worker.
    virtual void SetBuildControlsEnabled(bool enabled) = 0;
    virtual void Sound(Beep beep) = 0;
};

struct BuildState {
    BuildMode buildMode = BuildMode::Single;
    std::atomic<bool> busy{false};
    // Copies taken when a build starts.
    std::string inputPath;
    std::string outputPath;
    bool insertCode = true;
    // False for a check of the sources, as an editor asks for: the build runs
    // its passes and the checks of its layout that writing makes, and writes
    // nothing, not even a packet's output.
    bool writeOutput = true;
    // The output as a PS-X EXE; set by the front end before a build starts.
    ExeOptions exe;
    // The output as a CD image that the build goes into (BuildDriver::StartDiscBuild).
    DiscOptions disc;
    uint32_t codeBytes = 0;
    uint32_t variableBytes = 0;
    bool variablesSeparate = false;
    std::vector<UserInfoRecord> userInfoRecords;
    // The "Show user info" option; the window may flip it during a build.
    std::atomic<bool> showUserInfo{false};
    std::string currentModulePath;

    // "/select," and the path of the file of the last build error, or empty.
    std::string ErrorFilePath() const {
        std::lock_guard lock(errorFileMutex_);
        return errorFilePath_;
    }
    void SetErrorFilePath(std::string path) {
        std::lock_guard lock(errorFileMutex_);
        errorFilePath_ = std::move(path);
    }

private:
    mutable std::mutex errorFileMutex_;
    std::string errorFilePath_;
};

}  // namespace vexa
