// The conventions of a Unix command line in vexa build: "-" as the source
// reads standard input, "-o -" writes the image to standard output (the
// console text going to standard error), --quiet, and --depfile with Make.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Runs vexa through RunVexa with one argument string and, where needed, a file as standard input,
// then compares both output streams and the files written. The first two tests cover the streams,
// --quiet and what is reported about a source read from standard input. The depfile tests first
// compare the rule's exact text, then let Make use it to decide whether a rebuild is due. kDone
// and kSpu are the console text and the image of a build of one SPU instruction.
const std::string kDone = "Generation is over!\n4 bytes was generated\n";
const std::string kSpu = Words({0x27BDFFFC});

TEST(UnixConventions, StandardStreamsAndQuiet) {
    ScratchDir dir;
    // The CRLF line ends are deliberate: the build must give the same single word as it would with
    // plain newlines.
    dir.Write("good.vexa", "code_start 80010000\r\nSPU\r\n");
    dir.Write("bad.vexa", "SPU\nLI t0, nothing\n");
    dir.Write("binc.vexa", "binc t \"t.bin\";\nNOOP\n");
    dir.Write("t.bin", "TTTT");
    struct Case {
        const char* args;
        // Cases that name their source get /dev/null, so they cannot pass by reading standard
        // input. In the last case, where the source is "-", it stands for an empty source.
        const char* input;  // the standard input
        int exitCode;
        std::string out;
        // Columns count from 1: in "LI t0, nothing" the unknown name starts at column 8, hence
        // <stdin>:2:8.
        std::string err;
        std::string image;  // out.psx afterwards; empty: not written
    } cases[] = {
        {"build - -o out.psx --new", "good.vexa", 0, kDone, "", kSpu},
        {"build - -o out.psx --new", "bad.vexa", 1, "Line 2 error\nConstant name is not define\n",
         "<stdin>:2:8: error: Constant name is not define\n<stdin>:2:8: note: 'nothing' is not defined\n", ""},
        // A source from standard input takes its files from the current directory.
        {"build - -o out.psx --new", "binc.vexa", 0, "Generation is over!\n8 bytes was generated\n", "",
         Words({0}) + "TTTT"},
        {"build good.vexa -o - --new", "/dev/null", 0, kSpu, kDone, ""},
        {"build - -o - --new", "good.vexa", 0, kSpu, kDone, ""},
        {"build -q good.vexa -o out.psx --new", "/dev/null", 0, "", "", kSpu},
        {"build --quiet - -o - --new", "good.vexa", 0, kSpu, "", ""},
        {"build -q bad.vexa -o out.psx --new --diagnostics none", "/dev/null", 1,
         "Line 2 error\nConstant name is not define\n", "", ""},
        {"build - -o out.psx --new", "/dev/null", 1, "Empty Input file\n", "<stdin>: error: Empty Input file\n", ""},
    };
    for (const Case& c : cases) {
        // Without this, the image of an earlier case would still be there when a case expects
        // none.
        std::filesystem::remove(dir.File("out.psx"));
        const CommandResult r = RunVexa(c.args, dir.Path().string(), c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(std::filesystem::exists(dir.File("out.psx")) ? ReadFile(dir.File("out.psx")) : "", c.image) << c.args;
    }
}

// The listing and the notes read a source again: from standard input, they
// see the text that was read.
TEST(UnixConventions, TheListingAndTheNotesSeeTheSourceFromStandardInput) {
    ScratchDir dir;
    dir.Write("good.vexa", "SPU\n");
    dir.Write("nop.vexa", "SPU\nNOP\n");
    CommandResult r = RunVexa("build - -o out.psx --new --listing out.lst", dir.Path().string(), "good.vexa");
    EXPECT_EQ(r.exitCode, 0);
    // Standard input cannot be read twice, so the text SPU at the end of the line has to come from
    // what was kept of the first reading. The address is 00000000 because good.vexa sets no
    // code_start here.
    EXPECT_EQ(ReadFile(dir.File("out.lst")), "00000000  27bdfffc           <stdin>:1  SPU\n");
    r = RunVexa("build - -o out.psx --new", dir.Path().string(), "nop.vexa");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "<stdin>:2:1: error: Instruction name syntax error\n"
                     "<stdin>:2: note: 'NOP' is not an instruction here; write NOOP\n");
}

// Every file read, each once, as opened; spaces, '#' and '$' escaped; a
// packet names what each of its modules read.
TEST(UnixConventions, TheDepfileNamesEveryFileTheBuildRead) {
    ScratchDir dir;
    // Both modules include the same data file, which must appear only once in the rule. Its name
    // is relative to the module's folder, not to the directory vexa runs in.
    dir.Write("my mods/a.vexa", "binc t \"data #1.bin\";\nNOOP\n");
    dir.Write("my mods/b$.vexa", "binc u \"data #1.bin\";\nNOOP\n");
    dir.Write("my mods/data #1.bin", "DATA");
    dir.Write("my mods/game.prj", "a.vexa\nb$.vexa\n");
    dir.Write("p.vexa", "file_index 80000000\ncode_start 80000004\nptcf 80000000 \"patch.bin\"\nNOOP\n");
    dir.Write("q.vexa", "file_index 80000000\ncode_start 80000008\nNOOP\n");
    dir.Write("patch.bin", "PP");
    dir.Write("list.pkt", "p.vexa\nq.vexa\n");
    // The packet build has no --new and needs an existing target. The code goes to offsets 4 and 8
    // and the patch to 0, all within 16 bytes.
    dir.Write("target.psx", std::string(16, '\0'));
    CommandResult r = RunVexa("build 'my mods/game.prj' -o 'out dir.psx' --new --depfile out.d", dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string m = "my\\ mods/";
    EXPECT_EQ(ReadFile(dir.File("out.d")),
              "out\\ dir.psx: " + m + "game.prj " + m + "a.vexa " + m + "b$$.vexa " + m + "data\\ \\#1.bin\n\n" + m +
                  "game.prj:\n\n" + m + "a.vexa:\n\n" + m + "b$$.vexa:\n\n" + m + "data\\ \\#1.bin:\n");
    r = RunVexa("build list.pkt -o target.psx --depfile out.d", dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The order is that of reading: patch.bin follows p.vexa, the module that names it, and comes
    // before q.vexa.
    EXPECT_EQ(ReadFile(dir.File("out.d")),
              "target.psx: list.pkt p.vexa patch.bin q.vexa\n\nlist.pkt:\n\np.vexa:\n\npatch.bin:\n\nq.vexa:\n");
    // A failed build leaves the rule as it was.
    r = RunVexa("build missing.vexa -o x.psx --new --depfile out.d", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(ReadFile(dir.File("out.d")).find("target.psx:"), std::string::npos);
}

// Returns Make's exit status, or -1 if the shell did not exit normally. With -q Make runs nothing
// and answers 0 for up to date and 1 for work to do.
int Make(const ScratchDir& dir, const std::string& args) {
    const std::string command = "cd '" + dir.Path().string() + "' && make -s " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UnixConventions, MakeRebuildsWhenAFileTheBuildReadChanges) {
    if (std::system("make --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no make";
    ScratchDir dir;
    dir.Write("my mods/a.vexa", "binc t \"data 1.bin\";\nNOOP\n");
    const std::string data = dir.Write("my mods/data 1.bin", "OLD!");
    dir.Write("my mods/game.prj", "a.vexa\n");
    // The rule lists no prerequisites; they come only from out.d. The leading '-' lets the first
    // run pass while out.d does not exist, and out.psx stands before the include so that it stays
    // the default target.
    dir.Write("Makefile", "out.psx:\n\t'" VEXA_CLI_PATH "' build 'my mods/game.prj' -o out.psx --new -q --depfile out.d\n"
                          "-include out.d\n");
    ASSERT_EQ(Make(dir, ""), 0);
    EXPECT_EQ(ReadFile(dir.File("out.psx")), Words({0}) + "OLD!");
    EXPECT_EQ(Make(dir, "-q"), 0) << "nothing should be left to do";

    dir.Write("my mods/data 1.bin", "NEW!");
    // Make compares times, and a file written right after the build could carry the same time as
    // out.psx on a coarse clock. Five seconds ahead makes it clearly newer without a wait.
    std::filesystem::last_write_time(data, std::filesystem::last_write_time(dir.File("out.psx")) +
                                               std::chrono::seconds(5));
    EXPECT_EQ(Make(dir, "-q"), 1) << "the changed file should call for a rebuild";
    ASSERT_EQ(Make(dir, ""), 0);
    EXPECT_EQ(ReadFile(dir.File("out.psx")), Words({0}) + "NEW!");
}

}  // namespace
}  // namespace vexa::test
