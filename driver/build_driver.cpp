#include "driver/build_driver.h"

#include <future>
#include <iterator>
#include <system_error>

#include "assembler/build_run.h"
#include "driver/build_pipeline.h"
#include "files/output_writer.h"
#include "files/paths.h"
#include "files/project_list.h"
#include "files/source_loader.h"
#include "isa/ascii_case.h"

namespace vexa {

struct DriverBuild {
    DriverBuild(BuildOptions options, PacketShare* share) : run(result, std::move(options), share) {}
    BuildResult result;
    BuildRun run;
};

bool HasExtension(std::string_view path, std::string_view upperExtension) {
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    return UpperAscii(path.substr(dot + 1)) == upperExtension;
}

BuildMode ModeOf(std::string_view inputPath) {
    if (HasExtension(inputPath, "PRJ")) return BuildMode::Project;
    if (HasExtension(inputPath, "PKT")) return BuildMode::Packet;
    return BuildMode::Single;
}

// The mode, the busy state and the build's own copies of its settings.
BuildMode BuildDriver::PrepareBuild(std::string_view inputPath, std::string_view outputPath, bool insertCode) {
    BuildState& state = s_.state;
    const BuildMode mode = ModeOf(inputPath);
    state.buildMode = mode;
    state.busy = true;
    state.inputPath.assign(inputPath);
    state.outputPath.assign(outputPath);
    state.insertCode = insertCode;
    return mode;
}

void BuildDriver::RunWorker(BuildMode mode) {
    if (mode == BuildMode::Packet) {
        PacketWorker();
    } else {
        BuildWorker();
    }
}

// True means that the build ran, not that it succeeded; the result is in lastOutcome_. False means
// another build was still busy and nothing was changed.
bool BuildDriver::BuildOnThisThread(std::string_view inputPath, std::string_view outputPath, bool insertCode) {
    if (s_.state.busy) return false;
    WaitForBuild();
    RunWorker(PrepareBuild(inputPath, outputPath, insertCode));
    return true;
}

bool BuildDriver::StartDiscBuild(std::string_view inputPath, std::string_view imagePath, DiscOptions disc) {
    if (s_.state.busy) return false;
    disc.enabled = true;
    s_.state.disc = std::move(disc);
    return StartBuild(inputPath, imagePath, true);
}

bool BuildDriver::StartBuild(std::string_view inputPath, std::string_view outputPath, bool insertCode) {
    BuildState& state = s_.state;
    if (state.busy) return false;
    // A finished build drops the busy flag while its thread is still joinable. It must be joined
    // here, since assigning a new thread to a joinable worker_ terminates the process.
    WaitForBuild();
    const BuildMode mode = PrepareBuild(inputPath, outputPath, insertCode);
    // The worker waits until the console has been emptied.
    std::promise<void> cleared;
    // The lambda keeps its own copy of the shared future, so the wait stays valid after this
    // function returns and the local promise is gone.
    std::shared_future<void> ready = cleared.get_future().share();
    try {
        worker_ = std::thread([this, mode, ready] {
            ready.wait();
            RunWorker(mode);
        });
    } catch (const std::system_error&) {
        // No thread exists to drop the flag in this case; left set, it would make later builds be
        // refused.
        state.busy = false;
        s_.console.Print("Error of create Thread\r\n");
        s_.host.Sound(Beep::Warning);
        return false;
    }
    s_.console.ClearText();
    cleared.set_value();
    return true;
}

void BuildDriver::WaitForBuild() {
    // A hook running on the worker may get here, and a thread that joins itself would fail with a
    // deadlock error, hence the id check.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

// Every build starts with no error file, no user info and no list, with the
// build controls locked.
void BuildDriver::StartFresh() {
    s_.state.SetErrorFilePath({});
    s_.host.SetBuildControlsEnabled(false);
    s_.state.userInfoRecords.clear();
    s_.projectList.Clear();
    warningsPending_ = true;
}

std::unique_ptr<DriverBuild> BuildDriver::NewBuild(PacketShare* share) {
    BuildOptions options;
    options.files = s_.files ? s_.files : &files_;
    options.baseDirectory = DirectoryOf(s_.state.inputPath);
    options.keepWordLines = s_.observer != nullptr;
    options.keepUses = s_.observer != nullptr;
    options.searchWarnings = static_cast<bool>(s_.onBuildWarning);
    options.showUserInfo = &s_.state.showUserInfo;
    return std::make_unique<DriverBuild>(std::move(options), share);
}

void BuildDriver::EndBuild(std::unique_ptr<DriverBuild> build, bool keep) {
    if (keep) kept_ = std::move(build);
}

BuildDriver::BuildDriver(BuildServices services) : s_(std::move(services)) {}

// The worker's lambda holds this object's pointer, so the thread has to end before the members go;
// destroying a joinable std::thread would also terminate the process.
BuildDriver::~BuildDriver() { WaitForBuild(); }

// Reporting a failure can fail in turn (the front end's hooks, the search for
// warnings): that ends as an unexpected error, never out of the build.
template <typename Report>
void BuildDriver::Reported(Report report) {
    try {
        report();
    } catch (const std::exception& e) {
        ReportUnexpected(s_, e.what());
    } catch (...) {
        ReportUnexpected(s_, "Unknown error\r\n");
    }
}

template <typename Body>
void BuildDriver::Guarded(bool packet, const std::unique_ptr<DriverBuild>& build, Body body) {
    BuildOutcome outcome = BuildOutcome::Failed;
    try {
        outcome = body();
    } catch (const errStruct& record) {
        s_.host.SetBuildControlsEnabled(true);
        Reported([&] {
            if (warningsPending_ && build) ReportWarnings(s_, build->result, build->run.pool.get(), false);
            ReportError(s_, record, build ? &build->result : nullptr);
        });
    } catch (errPrjManager* list) {
        s_.host.SetBuildControlsEnabled(true);
        const std::string message = ListErrorMessage(list->errorCode, packet);
        list->errorCode = 0;
        Reported([&] {
            s_.console.Print(message);
            if (s_.onBuildError && !message.empty()) {
                Diagnostic diagnostic = MessageDiagnostic(s_.state.inputPath, -1, message.substr(0, message.size() - 2));
                diagnostic.reason = list->reason;
                diagnostic.id = "list";
                s_.onBuildError(diagnostic);
            }
            list->reason.clear();
            s_.host.Sound(Beep::Warning);
        });
    } catch (const std::exception& e) {
        s_.host.SetBuildControlsEnabled(true);
        ReportUnexpected(s_, e.what());
    } catch (...) {
        s_.host.SetBuildControlsEnabled(true);
        ReportUnexpected(s_, "Unknown error\r\n");
    }
    lastOutcome_ = outcome;
}

void BuildDriver::NotifyPassesDone(DriverBuild& build, const std::string& sourcePath) {
    // Printed once the whole build, every module of a packet, is written.
    std::vector<UserInfoRecord>& userInfo = build.result.userInfo;
    s_.state.userInfoRecords.insert(s_.state.userInfoRecords.end(), std::make_move_iterator(userInfo.begin()),
                                    std::make_move_iterator(userInfo.end()));
    userInfo.clear();
    ReportWarnings(s_, build.result, build.run.pool.get(), true);
    warningsPending_ = false;
    if (s_.observer) s_.observer->PassesDone(build.result, s_.projectList, s_.state.buildMode, sourcePath);
}

ExeOptions BuildDriver::ExeForBuild() { return s_.state.exe; }

std::vector<ExtraOutput> BuildDriver::ExtraOutputs(bool write) const {
    std::vector<ExtraOutput> extras;
    if (s_.observer) extras = s_.observer->ExtraOutputs(write);
    // The flag is forced onto each entry, whatever the observer put there, so the caller alone
    // decides whether these files are written or only listed.
    for (ExtraOutput& extra : extras) extra.write = write;
    return extras;
}

std::vector<std::string> BuildDriver::ListedInputs() const {
    // The list file itself comes first, then its entries. The entries exist only after the project
    // list has been read, so callers load it before they ask.
    std::vector<std::string> inputs{s_.state.inputPath};
    for (const ProjectEntry& entry : s_.projectList.entries) inputs.push_back(entry.path);
    return inputs;
}

void BuildDriver::OutputWritten(const OutputCounts& counts) {
    if (s_.observer) s_.observer->OutputWritten();
    BuildState& state = s_.state;
    state.codeBytes = counts.codeBytes;
    state.variableBytes = counts.variableBytes;
    state.variablesSeparate = counts.variablesSeparate;
}

void BuildDriver::Summary() {
    const BuildState& state = s_.state;
    s_.console.Print(std::to_string(state.codeBytes) + " bytes was generated\r\n");
    if (state.variablesSeparate) {
        s_.console.Print(std::to_string(state.variableBytes) + " bytes of variables was generated\r\n");
    }
}

void BuildDriver::BuildWorker() {
    BuildState& state = s_.state;
    StartFresh();
    std::unique_ptr<DriverBuild> build;
    Guarded(false, build, [&] {
        build = NewBuild();
        BuildRun& run = build->run;
        const ExeOptions exe = ExeForBuild();
        OutputCounts counts;
        const auto passesDone = [&] { NotifyPassesDone(*build, state.inputPath); };
        if (state.buildMode == BuildMode::Single && state.writeOutput) {
            counts = BuildSource(run, state.inputPath, state.outputPath, state.insertCode, passesDone,
                                 [&] { return ExtraOutputs(true); }, exe, state.disc);
        } else {
            if (state.buildMode == BuildMode::Single) {
                LoadSource(run, state.inputPath);
            } else {
                LoadProjectSources(run, s_.projectList, state.inputPath);
            }
            counts = PassesAndOutput(run, state.insertCode, passesDone, [&] {
                if (!state.writeOutput) return CheckOutputLayout(run, state.insertCode);
                const OutputPlan plan{ListedInputs(), ExtraOutputs(true), exe, state.disc};
                return WriteOutput(run, state.outputPath, state.insertCode, plan);
            });
        }
        OutputWritten(counts);
        s_.host.SetBuildControlsEnabled(true);
        if (state.showUserInfo) PrintUserInfo(state.buildMode);
        s_.projectList.Clear();
        s_.console.Print("Generation is over!\r\n");
        Summary();
        s_.host.Sound(Beep::Information);
        return BuildOutcome::Succeeded;
    });
    EndBuild(std::move(build), keepState_);
    state.busy = false;
}

void BuildDriver::PacketWorker() {
    BuildState& state = s_.state;
    StartFresh();
    // Handed from each module to the next.
    PacketShare share;
    std::unique_ptr<DriverBuild> build;
    Guarded(true, build, [&] {
        if (!state.insertCode) {
            s_.host.SetBuildControlsEnabled(true);
            s_.console.Print("Packet files can be generated only with insert code flag\r\n");
            s_.host.Sound(Beep::Warning);
            return BuildOutcome::Failed;
        }
        const ExeOptions exe = ExeForBuild();
        const uint32_t modules = s_.projectList.Read(state.inputPath);
        // Every module and the list are checked against the outputs before
        // the first module is written; the other outputs are written with
        // the last module.
        OutputPlan plan{ListedInputs(), ExtraOutputs(false), exe, state.disc};
        build = NewBuild(&share);
        if (state.writeOutput) {
            OpenPacketOutput(build->run, state.outputPath, plan);
        } else {
            StartPacketCheck(build->run);
        }
        for (uint32_t m = 0; m < modules; ++m) {
            state.currentModulePath = s_.projectList.EntryPath(m);
            warningsPending_ = true;
            build = NewBuild(&share);
            BuildRun& run = build->run;
            LoadSource(run, state.currentModulePath);
            OutputCounts counts = PassesAndOutput(
                run, state.insertCode, [&] { NotifyPassesDone(*build, state.currentModulePath); },
                [&] {
                    if (!state.writeOutput) return CheckOutputLayout(run, state.insertCode);
                    plan.extras = ExtraOutputs(m + 1 == modules);
                    return WritePacketModule(run, state.outputPath, plan);
                });
            OutputWritten(counts);
            s_.console.WriteReversedPath(state.currentModulePath);
            Summary();
        }
        build.reset();
        s_.projectList.Clear();
        s_.host.SetBuildControlsEnabled(true);
        s_.console.Print("\r\n");
        if (state.showUserInfo) PrintUserInfo(BuildMode::Packet);
        s_.console.Print("Generation is over!\r\n");
        s_.host.Sound(Beep::Information);
        return BuildOutcome::Succeeded;
    });
    state.busy = false;
}

void BuildDriver::PrintUserInfo(BuildMode mode) {
    for (UserInfoRecord& record : s_.state.userInfoRecords) {
        s_.console.Print(record.text + "\r\n");
        // Works on a copy, so the record keeps its own line. Lines count from zero, and a value of
        // 41 is printed as 42.
        int32_t line = record.line;
        if (mode == BuildMode::Project) {
            s_.console.WriteFileLocation(s_.projectList.FindModuleByLine(line));
        } else if (mode == BuildMode::Packet) {
            s_.console.WriteFileLocation(record.sourcePath);
        }
        s_.console.Print("Line " + std::to_string(line + 1) + "\r\n");
        s_.console.Print("\r\n");
    }
    s_.state.userInfoRecords.clear();
}

}  // namespace vexa
