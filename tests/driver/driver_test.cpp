// The build driver and the error reporter: modes, one build at a time, the
// error file, and builds that share nothing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>

#include "assembler/build_result.h"
#include "assembler/passes.h"
#include "driver/build_pipeline.h"
#include "driver/error_reporter.h"
#include "files/paths.h"
#include "files/source_loader.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

TEST(Driver, ModeFollowsTheExtension) {
    EXPECT_EQ(ModeOf("game.Prj"), BuildMode::Project);
    // Only the part after the last separator counts, and a backslash separates too, so the .prj of
    // a folder does not make a project.
    EXPECT_EQ(ModeOf("C:\\dir.prj\\main"), BuildMode::Single);
    EXPECT_EQ(ModeOf("list.PKT"), BuildMode::Packet);
    EXPECT_EQ(ModeOf("noextension"), BuildMode::Single);
    // The whole extension must match: neither a longer one, as here, nor a shorter one, as below,
    // is enough.
    EXPECT_EQ(ModeOf("x.prjx"), BuildMode::Single);
    EXPECT_FALSE(HasExtension("a.pr", "PRJ"));
}

TEST(Driver, TwoBuildsShareNothing) {
    ScratchDir dir;
    TestApp t;
    const std::string out = dir.Write("out.psx", std::string(0x100, '\0'));
    // The first build sets everything it can and fails in its code pass.
    const std::string first = dir.Write("first.vexa",
                                        "code_start 80010000\nfile_index 80010000\nconst k 1;\nbyte v 2;\n"
                                        "lbl: NOOP\nLI v0, lbl\nBADOP\n");
    EXPECT_EQ(t.Build(first, out, true), "Line 7 error\r\nInstruction name syntax error\r\n");
    // The second defines the same names and relies on the default layout.
    const std::string second = dir.Write("second.vexa", "const k 2;\nbyte v 3;\nlbl: SPU\n");
    // The message speaks of default addresses, so the code_start and file_index of the first build
    // are gone. Left-over names would have been reported as redefined.
    EXPECT_EQ(t.Build(second, out, true), "Default Code start is less than default File index\r\n");
    EXPECT_EQ(t.Build(second, dir.File("new.psx"), false), "Generation is over!\r\n5 bytes was generated\r\n");
    // One word for SPU, then the variable v with the second build's value 3, not the first one's
    // 2.
    EXPECT_EQ(ReadFile(dir.File("new.psx")), Words({0x27BDFFFC}) + "\x03");
}

// A packet hands its shared variables area from module to module, and only
// within one run: the same packet after a good run of it, and after a run
// that failed once its second module had taken the area, writes the same
// bytes and says the same.
TEST(Driver, PacketsInARowShareNothing) {
    ScratchDir dir;
    dir.Write("one.vexa", "file_index 0\ncode_start 10000\nvariables 20000\nbyte a1 1, a2 2;\nSPU\n");
    dir.Write("two.vexa", "file_index 0\ncode_start 10100\nvariables shared\nword w 1111;\nLA v0, w\n");
    dir.Write("bad.vexa", "file_index 0\ncode_start 10100\nvariables shared\nword w 1111;\nBADOP\n");
    const std::string good = dir.Write("good.pkt", "one.vexa\ntwo.vexa\n");
    const std::string bad = dir.Write("bad.pkt", "one.vexa\nbad.vexa\n");
    const std::string blank(0x30000, '\0');
    TestApp t;
    const auto build = [&](const std::string& list) {
        const std::string out = dir.Write("out.psx", blank);
        std::string console = t.Build(list, out, true);
        return std::pair(std::move(console), ReadFile(out));
    };
    const auto [console, bytes] = build(good);
    EXPECT_EQ(bytes.substr(0x20000, 4), "\x01\x02\x11\x11");
    EXPECT_EQ(bytes.substr(0x10100, 8), Words({0x3C020002, 0x24420002}));
    EXPECT_EQ(build(good), std::pair(console, bytes));
    const std::string failed = build(bad).first;
    EXPECT_NE(failed.find("Instruction name syntax error"), std::string::npos) << failed;
    EXPECT_EQ(build(good), std::pair(console, bytes));
}

// The value of one name in each build or packet module the observer is told about.
class ValueObserver final : public BuildObserver {
public:
    explicit ValueObserver(std::string name) : name_(std::move(name)) {}
    void PassesDone(const BuildResult& build, const PrjManager&, BuildMode, const std::string&) override {
        const Symbol* symbol = build.LookupSymbol(name_);
        values.push_back(symbol ? symbol->value : -1);
    }
    void OutputWritten() override {}
    std::vector<int32_t> values;

private:
    std::string name_;
};

// A check of a packet that writes nothing, as an editor asks for, hands the
// shared area on as writing the packet does: by the plain address of the
// variables before it.
TEST(Driver, ACheckOfAPacketSharesTheAreaAsWritingItDoes) {
    ScratchDir dir;
    dir.Write("one.vexa", "file_index 0\ncode_start 10000\nvariables 80020000\nbyte a1 1, a2 2;\nSPU\n");
    dir.Write("two.vexa", "file_index 0\ncode_start 10100\nvariables shared\nword w 1111;\nLA v0, w\n");
    const std::string list = dir.Write("p.pkt", "one.vexa\ntwo.vexa\n");
    const std::string out = dir.Write("out.psx", std::string(0x30000, '\0'));
    std::vector<std::vector<int32_t>> seen;
    for (const bool write : {true, false}) {
        TestApp t;
        ValueObserver observer("w");
        t.app.Driver().Services().observer = &observer;
        t.app.State().writeOutput = write;
        EXPECT_NE(t.Build(list, out, true).find("Generation is over!"), std::string::npos) << write;
        seen.push_back(observer.values);
    }
    EXPECT_EQ(seen[0], (std::vector<int32_t>{-1, 0x20002}));
    EXPECT_EQ(seen[1], seen[0]);
}

// A process that ends with its build keeps the build's values; a build after
// it still makes its own.
TEST(Driver, ABuildAfterAKeptOneStartsFromNothing) {
    ScratchDir dir;
    TestApp t;
    t.app.Driver().KeepStateAfterBuild(true);
    const std::string out = dir.Write("out.psx", std::string(0x100, '\0'));
    const std::string first = dir.Write("first.vexa",
                                        "code_start 80010000\nfile_index 80010000\nconst k 1;\nbyte v 2;\n"
                                        "lbl: NOOP\nLI v0, lbl\n");
    EXPECT_EQ(t.Build(first, out, true), "Generation is over!\r\n13 bytes was generated\r\n");
    const std::string second = dir.Write("second.vexa", "const k 2;\nbyte v 3;\nlbl: SPU\n");
    EXPECT_EQ(t.Build(second, out, true), "Default Code start is less than default File index\r\n");
    EXPECT_EQ(t.Build(second, dir.File("new.psx"), false), "Generation is over!\r\n5 bytes was generated\r\n");
    EXPECT_EQ(ReadFile(dir.File("new.psx")), Words({0x27BDFFFC}) + "\x03");
}

TEST(Driver, ErrorFilePath) {
    ScratchDir dir;
    TestApp t;
    BuildState& state = t.app.State();
    // An input that does not exist leaves no file to show.
    t.Build(dir.File("none.vexa"), dir.File("o.psx"), false);
    EXPECT_EQ(state.ErrorFilePath(), "");
    const std::string empty = dir.Write("empty.vexa", "");
    t.Build(empty, dir.File("o.psx"), false);
    // The path follows /select, which is the argument that makes Windows Explorer open the folder
    // with the file marked.
    EXPECT_EQ(state.ErrorFilePath(), "/select," + empty);
    const std::string include = dir.Write("inc.vexa", "binc b \"missing.bin\";\n");
    EXPECT_EQ(t.Build(include, dir.File("o.psx"), false), "Line 1 error\r\nIncluded file 1 is not exist\r\n");
    // The source that asks for the missing file is named, not the missing file.
    EXPECT_EQ(state.ErrorFilePath(), "/select," + include);
    t.Generate("nop");
    // Generate leaves the path as the last build set it.
    EXPECT_EQ(state.ErrorFilePath(), "/select," + include);
    const std::string good = dir.Write("good.vexa", "code_start default\nNOOP\n");
    // The builds above all failed, so o.psx does not exist, and this build expects it to. The path
    // of the earlier error must be cleared as well.
    t.Build(good, dir.File("o.psx"), true);  // output missing: no error file
    EXPECT_EQ(state.ErrorFilePath(), "");
}

// A front end's error hook that throws (out of memory while it reads the
// source for its notes, say) ends the build as an unexpected error; the
// process goes on and the next build runs.
TEST(Reporter, AHookThatThrowsEndsAsAnUnexpectedError) {
    ScratchDir dir;
    TestApp t;
    BuildServices& services = t.app.Driver().Services();
    services.onBuildError = [](const Diagnostic&) { throw std::bad_alloc(); };
    const std::string bad = dir.Write("bad.vexa", "NOOP\nBADOP\n");
    // The ordinary message is printed before the hook runs, so it is not lost, and the text of the
    // exception follows it.
    EXPECT_EQ(t.Build(bad, dir.File("o.psx"), false), "Line 2 error\r\nInstruction name syntax error\r\nstd::bad_alloc");
    // The controls must come back even when the hook throws, or the user could start no further
    // build.
    EXPECT_TRUE(t.host.controlsEnabled);
    // The hook also runs for an error that has no source line.
    EXPECT_EQ(t.Build(dir.File("none.prj"), dir.File("o.psx"), false), "Cant open project file\r\nstd::bad_alloc");
    services.onBuildError = nullptr;
    const std::string good = dir.Write("good.vexa", "NOOP\n");
    EXPECT_EQ(t.Build(good, dir.File("o.psx"), false), "Generation is over!\r\n4 bytes was generated\r\n");
}

TEST(Reporter, KindsAndHeaders) {
    TestApp t;
    BuildServices& s = t.app.Driver().Services();
    errStruct unknown;
    unknown.kind = 0;
    ReportError(s, unknown);
    EXPECT_EQ(t.console.Text(), "Operation error, not define");

    t.console.ClearText();
    s.state.buildMode = BuildMode::Project;
    errStruct layout;
    layout.kind = kBuildError;
    layout.directiveError = 9;
    layout.line = 99;
    ReportError(s, layout);
    EXPECT_EQ(t.console.Text(), "Line 100 error\r\nFile index is more than Code start\r\n");
    EXPECT_EQ(s.state.ErrorFilePath(), "");
    EXPECT_EQ(t.host.lastBeep, Beep::Warning);

    // A project error outside every module names the project list.
    t.console.ClearText();
    s.state.inputPath = "/work/game.prj";
    errStruct limit;
    limit.kind = kBuildError;
    limit.layoutError = 6;
    ReportError(s, limit);
    EXPECT_EQ(t.console.Text(), "game.prj\r\n/work/\r\nUser variables size limit is exceeded\r\n");
    EXPECT_EQ(s.state.ErrorFilePath(), "/select,/work/game.prj");
}

TEST(Writer, IncludedFileThatChangedAfterItWasMeasured) {
    ScratchDir dir;
    for (const char* change : {"remove", "grow"}) {
        const std::string image(0x100, '\x55');
        const std::string out = dir.Write("image.psx", image);
        dir.Write("blob.bin", "ABCD");
        const std::string input = dir.Write("m.vexa", "file_index 80010000\ncode_start 80010000\nbinc b \"blob.bin\";\nSPU\n");
        DiskFileAccess files;
        BuildOptions options;
        options.files = &files;
        options.baseDirectory = DirectoryOf(input);
        FreshBuild build(options);
        LoadSource(build.run, input);
        RunPasses(build.run, true);
        if (std::string(change) == "remove") {
            std::filesystem::remove(dir.File("blob.bin"));
        } else {
            dir.Write("blob.bin", "ABCDE");
        }
        try {
            WriteOutput(build.run, out, true);
            ADD_FAILURE() << change << ": written";
        } catch (const errStruct& e) {
            EXPECT_EQ(e.fileError, std::string(change) == "remove" ? 7 : 11) << change;
            EXPECT_EQ(e.line, -1);
        }
        EXPECT_EQ(ReadFile(out), image) << change;
    }
}

TEST(Writer, FailingNewFileKeepsTheEarlierFile) {
    ScratchDir dir;
    TestApp t;
    const std::string out = dir.Write("out.psx", "EARLIER");
    t.Build(dir.Write("bad.vexa", "code_start 80010100\nvariables 80010000\nbyte a 1;\nNOOP\n"), out, false);
    EXPECT_EQ(ReadFile(out), "EARLIER");
    // A failed build leaves no partial file beside the output either.
    EXPECT_FALSE(std::filesystem::exists(out + ".vexa-part"));
    t.Build(dir.Write("good.vexa", "SPD\n"), out, false);
    // The new file replaces the old one whole: 4 bytes, with nothing left of the 7 in EARLIER.
    EXPECT_EQ(ReadFile(out), Words({0x27BD0004}));
}

// Holds a build at its first step until the test lets it go on.
class GateHost : public BuildHost {
public:
    // The build calls this with false when it starts, and that call blocks the worker until
    // Release. The wait gives up the mutex meanwhile, so the test can still call the other
    // methods. A call with true passes straight through.
    void SetBuildControlsEnabled(bool enabled) override {
        std::unique_lock lock(mutex_);
        enabled_ = enabled;
        if (!enabled) {
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
    }
    void Sound(Beep) override {}
    void WaitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        // Never set back, so the gate opens for good, and a Release that comes before the wait is
        // not lost.
        released_ = true;
        changed_.notify_all();
    }
    bool Enabled() {
        std::lock_guard lock(mutex_);
        return enabled_;
    }

private:
    std::mutex mutex_;
    // Serves two conditions, held and released, so each change wakes all waiters and each waiter
    // tests its own flag.
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
    bool enabled_ = true;
};

TEST(Driver, OneBuildAtATime) {
    ScratchDir dir;
    MemoryConsole console;
    GateHost host;
    Application app(console, host);
    const std::string input = dir.Write("a.vexa", "NOOP\n");
    console.Print("old text\r\n");
    // An ASSERT, because without a started build WaitUntilHeld would wait forever.
    ASSERT_TRUE(app.Driver().StartBuild(input, dir.File("a.psx"), false));
    // From here the worker is known to be inside the build, so the checks below do not depend on
    // timing.
    host.WaitUntilHeld();
    EXPECT_TRUE(app.Driver().Busy());
    EXPECT_EQ(console.Text(), "");  // emptied before the worker's first line
    EXPECT_FALSE(app.Driver().StartBuild(input, dir.File("b.psx"), false));
    // Must come before WaitForBuild, or the test and the worker would wait for each other.
    host.Release();
    app.Driver().WaitForBuild();
    EXPECT_FALSE(app.Driver().Busy());
    EXPECT_TRUE(host.Enabled());
    EXPECT_EQ(console.Text(), "Generation is over!\r\n4 bytes was generated\r\n");
    // The refused start was not queued for later either: its output never appears.
    EXPECT_FALSE(std::filesystem::exists(dir.File("b.psx")));
}

// What a front end reads of a build: every use of a name with its place
// (pointer targets too), and where each name is first defined, across the
// modules of a project.
class UsesObserver final : public BuildObserver {
public:
    void PassesDone(const BuildResult& a, const PrjManager&, BuildMode, const std::string&) override {
        for (const SymbolUse& use : SymbolUses(a)) {
            uses.push_back(std::string(use.name) + "@" + std::to_string(use.line) + ":" + std::to_string(use.column) +
                           "-" + std::to_string(use.endColumn));
        }
        for (const char* name : {"start", "k", "v", "p", "none"}) {
            const SourcePlace at = FirstDefinition(a, name);
            definitions.push_back(std::string(name) + "@" + std::to_string(at.line) + ":" + std::to_string(at.column));
        }
    }
    void OutputWritten() override {}
    std::vector<std::string> uses;
    std::vector<std::string> definitions;
};

TEST(Driver, ObserverReadsTheUsesAndDefinitionsOfNames) {
    ScratchDir dir;
    dir.Write("a.vexa", "code_start 80010000\nconst k 5;\nword v 0;\nstart: NOOP\n    LW t0, v\n  JAL start\n");
    dir.Write("b.vexa", "    LUI t1, v_hi\n    ADDIU t1, t1, k\n    BEQ t1, t0, start\n    NOOP\nptcw 80010000 k\n"
                        "dword p 0;\nget_adr p start;\n");
    const std::string list = dir.Write("p.prj", "a.vexa\nb.vexa\n");
    TestApp t;
    UsesObserver observer;
    t.app.Driver().Services().observer = &observer;
    // Inserted, so that the patch is read.
    const std::string out = dir.Write("o.psx", std::string(0x1000, '\0'));
    EXPECT_EQ(t.Build(list, out, true).substr(0, 21), "Generation is over!\r\n");
    // Store lines from 0; b.vexa's lines follow a.vexa's 7 (its last line is empty).
    EXPECT_EQ(observer.uses, (std::vector<std::string>{"v@4:12-13", "start@5:7-12", "v@7:13-14", "k@8:19-20",
                                                       "start@9:17-22", "k@11:15-16", "start@13:11-16"}));
    EXPECT_EQ(observer.definitions, (std::vector<std::string>{"start@3:1", "k@1:7", "v@2:6", "p@12:7", "none@-1:0"}));
}

}  // namespace
}  // namespace vexa::test
