// The build driver: starts one build at a time on a worker thread, calls the
// loader, the passes and the writer for the mode, catches every error and
// prints the summary.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "driver/error_reporter.h"
#include "files/source_loader.h"

namespace vexa {

bool HasExtension(std::string_view path, std::string_view upperExtension);
BuildMode ModeOf(std::string_view inputPath);

enum class BuildOutcome { None, Succeeded, Failed };

struct BuildOptions;
struct PacketShare;
// The values of the build that runs, or of a packet's module (build_driver.cpp).
struct DriverBuild;

class BuildDriver {
public:
    explicit BuildDriver(BuildServices services);
    ~BuildDriver();
    BuildDriver(const BuildDriver&) = delete;
    BuildDriver& operator=(const BuildDriver&) = delete;

    // Ignored while busy. Takes copies of the paths and the insert option.
    // Returns false when no build was started.
    bool StartBuild(std::string_view inputPath, std::string_view outputPath, bool insertCode);
    // A build inserted into a file inside the CD image at `imagePath` (an
    // ISO, a raw BIN or a CUE sheet): the file that `disc.filePath` names,
    // or the boot file. The options stay for the builds after it until the
    // state's `disc` is changed again.
    bool StartDiscBuild(std::string_view inputPath, std::string_view imagePath, DiscOptions disc);
    // Blocks until the running build, if any, has ended.
    void WaitForBuild();
    // The same build on the calling thread, for tests, benchmarks and fuzzing.
    // Returns false while another build runs.
    bool BuildOnThisThread(std::string_view inputPath, std::string_view outputPath, bool insertCode);
    bool Busy() const { return s_.state.busy; }
    BuildOutcome LastOutcome() const { return lastOutcome_; }
    // For a process that ends after its build: a single or project build
    // leaves its values in place instead of freeing them piece by piece,
    // which the end of the process does at once. Every build still makes
    // its own; a packet frees each module's after the module.
    void KeepStateAfterBuild(bool keep) { keepState_ = keep; }

    // The worker bodies, also callable on the current thread.
    void BuildWorker();
    void PacketWorker();
    void PrintUserInfo(BuildMode mode);

    BuildServices& Services() { return s_; }

private:
    template <typename Body>
    void Guarded(bool packet, const std::unique_ptr<DriverBuild>& build, Body body);
    template <typename Report>
    void Reported(Report report);
    void StartFresh();
    // A build's values, made from nothing.
    std::unique_ptr<DriverBuild> NewBuild(PacketShare* share = nullptr);
    // Drops the values of a build that has ended, or, for a process that
    // ends with it, keeps them for the end of the process (kept_).
    void EndBuild(std::unique_ptr<DriverBuild> build, bool keep);
    BuildMode PrepareBuild(std::string_view inputPath, std::string_view outputPath, bool insertCode);
    void RunWorker(BuildMode mode);
    // Tells the observer and keeps the counts for the summary.
    void OutputWritten(const OutputCounts& counts);
    // The counts of the last output written.
    void Summary();
    // Tells the observer; the build's user info goes to the state's records.
    void NotifyPassesDone(DriverBuild& build, const std::string& sourcePath);
    // The state's EXE options.
    ExeOptions ExeForBuild();
    // The observer's other outputs; with `write` false only their paths.
    std::vector<ExtraOutput> ExtraOutputs(bool write) const;
    // The list of a project or packet build and its modules.
    std::vector<std::string> ListedInputs() const;

    BuildServices s_;
    DiskFileAccess files_;
    std::thread worker_;
    std::atomic<BuildOutcome> lastOutcome_{BuildOutcome::None};
    // The loaded sources have not been looked at for warnings yet.
    bool warningsPending_ = false;
    bool keepState_ = false;
    // The values of the last build, with keepState_: left to the end of the
    // process, which ends without destroying the driver.
    std::unique_ptr<DriverBuild> kept_;
};

}  // namespace vexa
