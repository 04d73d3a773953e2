// vexa build under real faults: killed or failed at each of its write-like
// system calls (strace), killed at random moments, on a full tmpfs, under a
// file-size limit, and racing another build. After each, every output is
// byte for byte as it was before or as the complete build writes it, and
// the exit status says which.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "cli/output_safety_support.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// The system calls through which a build changes files.
constexpr const char* kWriteLikeCalls =
    "write,pwrite64,fsync,copy_file_range,ioctl,fchmod,fchown,ftruncate,linkat,renameat2,renameat,unlinkat";
// At most this many invocations of one call are faulted.
constexpr int kInvocationsPerCall = 12;

// A build whose outputs are known before and after.
struct Scenario {
    Pristine pristine;
    std::vector<std::string> args;
    std::vector<std::string> outputs;
    Files before;
    // Possible outputs of a complete or partly complete build; a packet has
    // one state per module written. The last is the complete build.
    std::vector<Files> states;

    void Record(const std::vector<std::vector<std::string>>& stateArgs) {
        before = Snapshot(pristine.Dir().Path());
        states.push_back(before);
        for (const std::vector<std::string>& a : stateArgs) {
            auto dir = pristine.Fresh();
            ProcessOptions options;
            options.directory = dir->Path().string();
            CommandResult r = RunVexaProcess(a, options);
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            states.push_back(Snapshot(dir->Path()));
        }
    }
    const Files& Complete() const { return states.back(); }

    // Whether an output is as it is in a state.
    bool InState(const Files& after, const std::string& output, size_t state) const {
        auto now = after.find(output);
        auto then = states[state].find(output);
        if (now == after.end() || then == states[state].end()) return now == after.end() && then == states[state].end();
        return now->second == then->second;
    }
    bool InSomeState(const Files& after, const std::string& output) const {
        for (size_t i = 0; i < states.size(); ++i) {
            if (InState(after, output, i)) return true;
        }
        return false;
    }
};

// A project of two modules inserted into an image, with patches, included
// files, variables at their own start, and a symbol file and a listing that
// exist before the build.
void PrepareProject(Scenario& s) {
    ScratchDir& d = s.pristine.Dir();
    d.Write("game.prj", "a.vexa\nb.vexa\n");
    d.Write("a.vexa",
            "file_index 80000000\ncode_start 80010000\nvariables 80012000\n"
            "binc blob \"blob.bin\";\nstart: LI t0, 12345678\nJAL helper\nNOOP\n"
            "ptcs 80000100 \"hello\"\nptcf 80000200 \"patch.bin\"\n");
    d.Write("b.vexa", "helper: ADDIU v0, v0, 1\nJR ra\nNOOP\nbyte flag 5;\n");
    d.Write("blob.bin", RandomBytes(4096, 1));
    d.Write("patch.bin", RandomBytes(100, 2));
    d.Write("image.psx", RandomBytes(0x20000, 3));
    d.Write("old.sym", "old symbols\n");
    d.Write("old.lst", "old listing\n");
    s.args = {"build", "game.prj", "-o", "image.psx", "--sym", "old.sym", "--listing", "old.lst"};
    s.outputs = {"image.psx", "old.sym", "old.lst"};
    s.Record({s.args});
}

// A packet of three modules: each is its own state of the image.
void PreparePacket(Scenario& s) {
    ScratchDir& d = s.pristine.Dir();
    std::vector<std::string> modules;
    for (int m = 0; m < 3; ++m) {
        const std::string name = "p" + std::to_string(m) + ".vexa";
        const std::string address = std::to_string(1 + m);
        d.Write(name, "file_index 80000000\ncode_start 8001" + address + "000\nLI t0, 1234567" + address +
                          "\nptcw 8000" + address + "000 " + address + address + "\nbyte b" + address + " 7;\n");
        modules.push_back(name);
    }
    d.Write("image.psx", RandomBytes(0x20000, 4));
    d.Write("old.sym", "old symbols\n");
    std::vector<std::vector<std::string>> stateArgs;
    std::string list;
    for (int m = 0; m < 3; ++m) {
        list += modules[static_cast<size_t>(m)] + "\n";
        const std::string listName = "first" + std::to_string(m + 1) + ".pkt";
        d.Write(listName, list);
        stateArgs.push_back({"build", listName, "-o", "image.psx"});
    }
    d.Write("all.pkt", list);
    s.args = {"build", "all.pkt", "-o", "image.psx", "--sym", "old.sym"};
    stateArgs.back() = s.args;
    s.outputs = {"image.psx", "old.sym"};
    // The symbol file is written with the last module only.
    s.Record(stateArgs);
}

size_t ModulesReported(const std::string& console) {
    size_t count = 0;
    for (size_t at = console.find(" bytes was generated\n"); at != std::string::npos;
         at = console.find(" bytes was generated\n", at + 1)) {
        ++count;
    }
    return count;
}

// Runs the scenario once per invocation of each write-like call with the
// fault, and checks every output after it.
void SweepFaults(const Scenario& s, const std::string& fault, bool killed) {
    auto counting = s.pristine.Fresh();
    const std::map<std::string, int> counts = CountCalls(s.args, counting->Path().string(), kWriteLikeCalls);
    ASSERT_FALSE(counts.empty()) << "strace saw no calls";
    int runs = 0;
    for (const auto& [call, count] : counts) {
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer runtime probes memory with write() to a pipe and
        // stops on any error but the one it expects; vexa itself writes
        // regular files only with pwrite64.
        if (!killed && call == "write") continue;
#endif
        const std::string how = call == "write" || call == "pwrite64" || call == "copy_file_range"
                                    ? std::string("error=ENOSPC")
                                    : std::string("error=EIO");
        for (int n = 1; n <= std::min(count, kInvocationsPerCall); ++n) {
            const std::string label = call + " #" + std::to_string(n);
            auto dir = s.pristine.Fresh();
            ProcessOptions options;
            options.directory = dir->Path().string();
            options.prefix = StraceInjecting(call, (killed ? fault : how) + ":when=" + std::to_string(n));
            const CommandResult r = RunVexaProcess(s.args, options);
            const Files after = WithoutTemporaries(Snapshot(dir->Path()));
            ++runs;
            if (killed) {
                EXPECT_TRUE(r.signal == SIGKILL || r.exitCode == 0) << label << ": " << r.exitCode << r.out << r.err;
            } else {
                EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << label << ": " << r.signal << r.out << r.err;
            }
            // A build that said it succeeded wrote everything; one that said it
            // failed left every output as the modules it reported wrote them.
            const size_t reported = r.exitCode == 0 ? s.states.size() - 1
                                    : s.states.size() > 2 ? ModulesReported(r.out)
                                                          : 0;
            for (const std::string& output : s.outputs) {
                EXPECT_TRUE(s.InSomeState(after, output)) << label << ": " << output << " is in no state of a build";
                if (r.signal == 0) {
                    EXPECT_TRUE(s.InState(after, output, reported))
                        << label << ": " << output << " is not as " << reported << " modules left it\n"
                        << r.out << r.err;
                }
            }
            if (r.exitCode == 1) {
                EXPECT_NE(r.out.find("Output file can't be written"), std::string::npos) << label << r.out;
                EXPECT_NE(r.err.find("vexa: "), std::string::npos) << label << r.err;
            }
            // The other files stay as they were.
            for (const auto& [name, bytes] : s.before) {
                if (std::find(s.outputs.begin(), s.outputs.end(), name) != s.outputs.end()) continue;
                auto now = after.find(name);
                EXPECT_TRUE(now != after.end() && now->second == bytes) << label << ": " << name << " changed";
            }
            if (!killed && r.exitCode == 1) {
                EXPECT_TRUE(Temporaries(Snapshot(dir->Path())).empty()) << label << ": a replacement file was left";
            }
        }
    }
    EXPECT_GT(runs, 10);
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveStrace()) GTEST_SKIP() << "strace is not installed (scripts/install-deps installs it)";
    }
};

TEST_F(Faults, ProjectInsertKilledAtEachWriteLikeCall) {
    Scenario s;
    PrepareProject(s);
    SweepFaults(s, "signal=KILL", true);
}

// Includes a failing rename of the image after the symbol file and the
// listing were renamed: both are put back.
TEST_F(Faults, ProjectInsertFailingAtEachWriteLikeCall) {
    Scenario s;
    PrepareProject(s);
    SweepFaults(s, "", false);
}

TEST_F(Faults, PacketKilledAtEachWriteLikeCall) {
    Scenario s;
    PreparePacket(s);
    SweepFaults(s, "signal=KILL", true);
}

TEST_F(Faults, PacketFailingAtEachWriteLikeCall) {
    Scenario s;
    PreparePacket(s);
    SweepFaults(s, "", false);
}

// Twenty modules of 1,000 lines inserted into a 4 MiB image, killed at
// random moments from its start to past its end.
TEST(RandomKills, LargeProjectInsert) {
    Scenario s;
    ScratchDir& d = s.pristine.Dir();
    std::string list;
    for (int m = 0; m < 20; ++m) {
        std::string text = m == 0 ? "file_index 80000000\ncode_start 80010000\nbinc blob \"blob.bin\";\n" : "";
        for (int j = 0; j < 1000; ++j) {
            text += std::string("m") + std::to_string(m) + "_" + std::to_string(j) + ": ADDIU t0, t0, " +
                    std::to_string(j % 4096) + "\n";
        }
        const std::string name = std::string("m") + std::to_string(m) + ".vexa";
        d.Write(name, text);
        list += name + "\n";
    }
    d.Write("big.prj", list);
    d.Write("blob.bin", RandomBytes(256 * 1024, 5));
    d.Write("image.psx", RandomBytes(4 << 20, 6));
    s.args = {"build", "big.prj", "-o", "image.psx", "--listing", "big.lst"};
    s.outputs = {"image.psx", "big.lst"};
    s.Record({s.args});

    std::random_device seed;
    const unsigned seedValue = seed();
    std::mt19937 random(seedValue);
    std::uniform_int_distribution<int> delay(0, 100000);
    int killedBeforeTheEnd = 0;
    for (int round = 0; round < 20; ++round) {
        auto dir = s.pristine.Fresh();
        ProcessOptions options;
        options.directory = dir->Path().string();
        VexaProcess build(s.args, options);
        const int microseconds = delay(random);
        ::usleep(static_cast<useconds_t>(microseconds));
        ::kill(build.Pid(), SIGKILL);
        const CommandResult r = build.Wait();
        killedBeforeTheEnd += r.signal == SIGKILL;
        const Files after = WithoutTemporaries(Snapshot(dir->Path()));
        for (const std::string& output : s.outputs) {
            EXPECT_TRUE(s.InSomeState(after, output))
                << "seed " << seedValue << ", kill after " << microseconds << " us: " << output;
            if (r.exitCode == 0) {
                EXPECT_TRUE(s.InState(after, output, 1)) << "seed " << seedValue << ": " << output;
            }
        }
    }
    RecordProperty("killed_before_the_end", killedBeforeTheEnd);
}

// Two builds to one output at the same time: the file ends as the output of
// one of them applied to the file, or of one applied after the other.
TEST(Race, TwoBuildsToOneOutput) {
    ScratchDir d;
    d.Write("a.vexa", "file_index 80000000\ncode_start 80010000\nLI t0, 11111111\nptcs 80000100 \"AAAA\"\n");
    d.Write("b.vexa", "file_index 80000000\ncode_start 80010000\nLI t0, 22222222\nptcs 80000200 \"BBBB\"\n");
    const std::string original = RandomBytes(0x40000, 7);
    using Run = std::vector<std::string>;
    using Order = std::vector<Run>;
    const Run a = {"build", "a.vexa", "-o", "image.psx"};
    const Run b = {"build", "b.vexa", "-o", "image.psx"};
    ProcessOptions options;
    options.directory = d.Path().string();
    // The possible results, made one after another.
    std::set<std::string> allowed;
    for (const Order& order : {Order{a}, Order{b}, Order{a, b}, Order{b, a}}) {
        d.Write("image.psx", original);
        for (const auto& args : order) ASSERT_EQ(RunVexaProcess(args, options).exitCode, 0);
        allowed.insert(ReadFile(d.File("image.psx")));
    }
    ASSERT_EQ(allowed.size(), 4u);
    std::set<std::string> newImages;
    for (const Run& args : {a, b}) {
        Run fresh = args;
        fresh.push_back("--new");
        ASSERT_EQ(RunVexaProcess(fresh, options).exitCode, 0);
        newImages.insert(ReadFile(d.File("image.psx")));
    }
    for (int round = 0; round < 8; ++round) {
        const bool insert = round % 2 == 0;
        d.Write("image.psx", original);
        Run first = a;
        Run second = b;
        if (!insert) {
            first.push_back("--new");
            second.push_back("--new");
        }
        VexaProcess one(first, options);
        VexaProcess two(second, options);
        const CommandResult r1 = one.Wait();
        const CommandResult r2 = two.Wait();
        EXPECT_EQ(r1.exitCode, 0) << r1.out << r1.err;
        EXPECT_EQ(r2.exitCode, 0) << r2.out << r2.err;
        const std::string result = ReadFile(d.File("image.psx"));
        EXPECT_TRUE(insert ? allowed.count(result) == 1 : newImages.count(result) == 1) << "round " << round;
        EXPECT_TRUE(Temporaries(Snapshot(d.Path())).empty()) << "round " << round;
    }
}

// A full file system: the new image does not fit, an insert's copy fits but
// its variables that grow the file do not, and an insert that fits.
TEST(FullDisk, FailingWritesLeaveTheFileAsItWas) {
    SmallTmpfs disk("256k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
    ScratchDir sources;
    sources.Write("big.bin", RandomBytes(300 * 1024, 8));
    sources.Write("growth.bin", RandomBytes(100 * 1024, 9));
    const std::string big = sources.Write("new.vexa", "binc big \"big.bin\";\nNOOP\n");
    const std::string grow = sources.Write(
        "grow.vexa", "file_index 80000000\ncode_start 80010000\nvariables 80019000\nbinc g \"growth.bin\";\nNOOP\n");
    const std::string fits = sources.Write("fits.vexa", "file_index 80000000\ncode_start 80010000\nLI t0, 12345678\n");
    struct Case {
        const char* name;
        std::string source;
        std::string image;
        bool insert;
        bool succeeds;
    } cases[] = {
        {"new image larger than the free space", big, "EARLIER", false, false},
        {"insert whose variables grow the file", grow, RandomBytes(100 * 1024, 10), true, false},
        {"insert that fits", fits, RandomBytes(100 * 1024, 11), true, true},
    };
    for (const Case& c : cases) {
        const std::string image = disk.File("image.psx");
        {
            std::ofstream(image, std::ios::binary | std::ios::trunc) << c.image;
        }
        std::vector<std::string> args = {"build", c.source, "-o", image, "--diagnostics=none"};
        if (!c.insert) args.push_back("--new");
        const CommandResult r = RunVexaProcess(args);
        if (c.succeeds) {
            EXPECT_EQ(r.exitCode, 0) << c.name << r.out << r.err;
            std::string expected = c.image;
            expected.replace(0x10000, 8, Words({0x3C081234, 0x35085678}));
            EXPECT_EQ(ReadFile(image), expected) << c.name;
        } else {
            EXPECT_EQ(r.exitCode, 1) << c.name;
            EXPECT_EQ(r.out, "Output file can't be written\n") << c.name;
            EXPECT_EQ(r.err, "vexa: " + image + ": No space left on device\n") << c.name;
            EXPECT_EQ(ReadFile(image), c.image) << c.name;
        }
        EXPECT_EQ(Snapshot(disk.Path()).size(), 1u) << c.name << ": a replacement file was left";
    }
}

// A read-only file system: a new file cannot be made there and a file there
// cannot be changed, so neither can be opened.
TEST(ReadOnlyDisk, OutputsThereCannotBeOpened) {
    SmallTmpfs disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
    const std::string image = disk.File("image.psx");
    {
        std::ofstream(image, std::ios::binary) << std::string(0x100, 'E');
    }
    if (!disk.MakeReadOnly()) GTEST_SKIP() << disk.Problem();
    ScratchDir sources;
    const std::string source = sources.Write("a.vexa", "file_index 80010000\ncode_start 80010000\nNOOP\n");
    for (const std::string& output : {disk.File("new.psx"), image}) {
        std::vector<std::string> args = {"build", source, "-o", output, "--diagnostics=none"};
        if (output != image) args.push_back("--new");
        const CommandResult r = RunVexaProcess(args);
        EXPECT_EQ(r.exitCode, 1) << output;
        EXPECT_EQ(r.out, "Output file is not exist\n") << output;
        EXPECT_EQ(r.err, "vexa: " + output + ": Read-only file system\n") << output;
    }
    EXPECT_EQ(ReadFile(image), std::string(0x100, 'E'));
    EXPECT_EQ(Snapshot(disk.Path()).size(), 1u);
}

// The same under a file-size limit, with SIGXFSZ ignored by the caller (as
// after trap '' XFSZ) and left to vexa.
TEST(FileSizeLimit, FailingWritesLeaveTheFileAsItWas) {
    ScratchDir d;
    d.Write("big.bin", RandomBytes(100 * 1024, 12));
    d.Write("new.vexa", "binc big \"big.bin\";\nNOOP\n");
    d.Write("grow.vexa", "file_index 80000000\ncode_start 80010000\nvariables 8001F000\nbinc g \"big.bin\";\nNOOP\n");
    d.Write("fits.vexa", "file_index 80000000\ncode_start 80010000\nLI t0, 12345678\n");
    struct Case {
        const char* name;
        const char* source;
        std::string image;
        bool insert;
        bool succeeds;
    } cases[] = {
        {"new image above the limit", "new.vexa", "EARLIER", false, false},
        {"insert into a file above the limit", "fits.vexa", RandomBytes(100 * 1024, 13), true, false},
        {"insert whose variables grow the file above the limit", "grow.vexa", RandomBytes(0x11000, 14), true,
         false},
        {"insert within the limit", "fits.vexa", RandomBytes(0x11000, 15), true, true},
    };
    for (const bool ignoredByCaller : {true, false}) {
        for (const Case& c : cases) {
            const std::string label = std::string(c.name) + (ignoredByCaller ? ", SIGXFSZ ignored" : "");
            d.Write("image.psx", c.image);
            std::vector<std::string> args = {"build", c.source, "-o", "image.psx", "--diagnostics=none"};
            if (!c.insert) args.push_back("--new");
            ProcessOptions options;
            options.directory = d.Path().string();
            options.fileSizeLimit = 96 * 1024;
            options.ignoreFileSizeSignal = ignoredByCaller;
            const CommandResult r = RunVexaProcess(args, options);
            if (c.succeeds) {
                EXPECT_EQ(r.exitCode, 0) << label << r.out << r.err;
                std::string expected = c.image;
                expected.replace(0x10000, 8, Words({0x3C081234, 0x35085678}));
                EXPECT_EQ(ReadFile(d.File("image.psx")), expected) << label;
            } else {
                EXPECT_EQ(r.exitCode, 1) << label << " " << r.signal;
                EXPECT_EQ(r.out, "Output file can't be written\n") << label;
                EXPECT_EQ(r.err, "vexa: image.psx: File too large\n") << label;
                EXPECT_EQ(ReadFile(d.File("image.psx")), c.image) << label;
            }
            EXPECT_TRUE(Temporaries(Snapshot(d.Path())).empty()) << label;
        }
    }
}

}  // namespace
}  // namespace vexa::test
