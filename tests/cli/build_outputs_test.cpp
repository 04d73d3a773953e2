// vexa build --sym, --listing and --diagnostics: the files of a project and of
// a packet, nothing written after an error, and the error lines on stderr.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Runs vexa build on projects, packets and single files in scratch directories, and compares the
// symbol file, the listing and the console texts with values worked out by hand from the sources.
// WriteProject lays down a three-module project that one test builds and another breaks on
// purpose. The tests of failing builds put earlier contents in place first, then check that these
// are unchanged and that no new file has appeared. A failed build is expected to exit with 1, a
// wrong command line with 2.
bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Keeps a path with spaces together as one argument of the command string. The path itself must
// hold no single quote.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Three modules. Store lines: a.vexa 0-6, lib/helpers.vexa 7-15, c.vexa 16-21.
// Words from 80010000: LI (2), JAL, NOOP | LW of a variable (2), NOOP, ADDIU,
// JR, NOOP | LA of a variable (2), J: 13 words, code end 80010034; then the
// variables in line order: flag (dword), counter (dword), title (5 bytes),
// mode (byte): 14 bytes.
void WriteProject(const ScratchDir& dir) {
    // The list mixes a comment, a CRLF line end and leading spaces, so the build must pass over
    // all three to find its modules.
    dir.Write("game.prj", "; the modules\r\na.vexa\n  lib/helpers.vexa\nc.vexa\n");
    // The CRLF line ends must not reach the listing, whose rows end in a plain newline.
    dir.Write("a.vexa",
              "code_start 80010000\r\n"
              "const BIG 12345678;\r\n"
              "start: LI t0, BIG\r\n"
              "  JAL helper\r\n"
              "NOOP\r\n"
              "dword flag 7;\r\n");
    // Two labels in a row with no instruction between them share the address of the LW, word 4 or
    // 80010010. The LW also uses counter before the line that declares it.
    dir.Write("lib/helpers.vexa",
              "entry:\n"
              "helper:\n"
              "LW v0, counter\n"
              "NOOP\n"
              "loop: ADDIU v0, v0, 1\n"
              "JR ra\n"
              "NOOP\n"
              "dword counter 10;\n");
    // The label end has no instruction after it, so it takes the code end, 80010034, which is also
    // the address of the first variable.
    dir.Write("c.vexa",
              "string title \"VEXA\";\n"
              "tail: LA a0, title\n"
              "J start\n"
              "end:\n"
              "byte mode 1;\n");
}

TEST(BuildOutputs, ProjectSymbolsAndListing) {
    ScratchDir dir;
    WriteProject(dir);
    // The stale text must be replaced as a whole; a build that appended to the file would fail the
    // comparison below.
    dir.Write("old.sym", "stale\n");
    CommandResult r = RunVexa("build game.prj -o out.psx --new --sym old.sym --listing game.lst", dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // 13 words make 52 bytes, and the 14 bytes of variables bring the total to 66.
    EXPECT_EQ(r.out, "Generation is over!\n66 bytes was generated\n");
    EXPECT_EQ(r.err, "");

    // Labels at 80010000 + 4 x word index; end (word 13) and flag share the
    // code end and sort by name, like entry and helper (word 4).
    EXPECT_EQ(ReadFile(dir.File("old.sym")),
              "80010000 start\n"
              "80010010 entry\n"
              "80010010 helper\n"
              "8001001C loop\n"
              "80010028 tail\n"
              "80010034 end\n"
              "80010034 flag\n"
              "80010038 counter\n"
              "8001003C title\n"
              "80010041 mode\n");

    // LUI t0,1234 / ORI t0,t0,5678; JAL 80010010; LUI v0,8001 / LW v0,38(v0);
    // ADDIU v0,v0,1; JR ra; LUI a0,8001 / ADDIU a0,a0,3c; J 80010000.
    EXPECT_EQ(ReadFile(dir.File("game.lst")),
              "80010000  3c081234 35085678  a.vexa:3        start: LI t0, BIG\n"
              "80010008  0c004004           a.vexa:4          JAL helper\n"
              "8001000C  00000000           a.vexa:5        NOOP\n"
              "80010010  3c028001 8c420038  helpers.vexa:3  LW v0, counter\n"
              "80010018  00000000           helpers.vexa:4  NOOP\n"
              "8001001C  24420001           helpers.vexa:5  loop: ADDIU v0, v0, 1\n"
              "80010020  03e00008           helpers.vexa:6  JR ra\n"
              "80010024  00000000           helpers.vexa:7  NOOP\n"
              "80010028  3c048001 2484003c  c.vexa:2        tail: LA a0, title\n"
              "80010030  08004000           c.vexa:3        J start\n");
    // The name with .vexa-part added must not be left beside the finished file.
    EXPECT_FALSE(Exists(dir.File("old.sym.vexa-part")));
}

// Each packet module adds its rows at its own code start; an insert build
// keeps the segment bits of code_start.
TEST(BuildOutputs, PacketModulesAccumulate) {
    ScratchDir dir;
    // Without --new the image must already exist. Counted from file_index 80000000, the second
    // module's two words end at 0x10028, within these 0x10040 bytes.
    dir.Write("out.psx", std::string(0x10040, '\0'));
    dir.Write("list.pkt", "p1.vexa\np2.vexa\n");
    dir.Write("p1.vexa", "file_index 80000000\ncode_start 80010000\nfirst: NOOP\nJ first\n");
    // The value 12345 does not fit one half, so LI becomes LUI with 1 and ORI with 2345. The gap
    // from 80010008 to 80010020 gets no rows in the listing.
    dir.Write("p2.vexa", "file_index 80000000\ncode_start 80010020\nsecond: LI v0, 12345\n");
    CommandResult r = RunVexa("build list.pkt -o out.psx --sym s.txt --listing l.txt", dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(ReadFile(dir.File("s.txt")), "80010000 first\n80010020 second\n");
    EXPECT_EQ(ReadFile(dir.File("l.txt")),
              "80010000  00000000           p1.vexa:3  first: NOOP\n"
              "80010004  08004000           p1.vexa:4  J first\n"
              "80010020  3c020001 34422345  p2.vexa:3  second: LI v0, 12345\n");
}

// The three cases fail at different points: while a project is assembled, after one packet module
// was good, and when the image is written. None of them may touch the symbol file or the listing.
TEST(BuildOutputs, NothingWrittenAfterAFailedBuild) {
    struct Case {
        const char* name;
        const char* args;
    } cases[] = {
        {"project error in the last module", "build game.prj -o out.psx --new"},
        {"packet error after a written module", "build list.pkt -o out.psx"},
        {"output cannot be written", "build good.vexa -o missing/out.psx --new"},
    };
    ScratchDir dir;
    WriteProject(dir);
    // Replaces the project's last module with a jump to an undefined label; the first two stay
    // valid.
    dir.Write("c.vexa", "J nowhere\n");
    dir.Write("out.psx", std::string(0x10040, '\0'));
    dir.Write("list.pkt", "p1.vexa\np2.vexa\n");
    dir.Write("p1.vexa", "file_index 80000000\ncode_start 80010000\nfirst: NOOP\n");
    dir.Write("p2.vexa", "file_index 80000000\ncode_start 80010020\nLI v0, NOPE\n");
    dir.Write("good.vexa", "here: NOOP\n");
    for (const Case& c : cases) {
        // Both files are reset for each case, so the result of one cannot hide a fault in the
        // next. One file exists beforehand and the other does not, which covers both replacing and
        // creating.
        dir.Write("keep.sym", "earlier\n");
        std::filesystem::remove(dir.File("new.lst"));
        CommandResult r = RunVexa(std::string(c.args) + " --sym keep.sym --listing new.lst", dir.Path().string());
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(ReadFile(dir.File("keep.sym")), "earlier\n") << c.name;
        EXPECT_FALSE(Exists(dir.File("new.lst"))) << c.name;
        EXPECT_FALSE(Exists(dir.File("keep.sym.vexa-part"))) << c.name;
    }
}

// The symbol file and the listing are written with the image: one that
// cannot be written fails the whole build before anything is replaced.
TEST(BuildOutputs, UnwritableFileFailsTheBuildBeforeAnyWrite) {
    ScratchDir dir;
    dir.Write("a.vexa", "start: NOOP\n");
    dir.Write("a.psx", "EARLIER");
    CommandResult r = RunVexa("build a.vexa -o a.psx --new --sym no/such/dir/a.sym --listing a.lst",
                              dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Output file is not exist\n");
    EXPECT_EQ(r.err, "no/such/dir/a.sym: error: Output file is not exist\nvexa: no/such/dir/a.sym: No such file or directory\n");
    EXPECT_EQ(ReadFile(dir.File("a.psx")), "EARLIER");
    EXPECT_FALSE(Exists(dir.File("a.lst")));
}

TEST(BuildOutputs, GnuDiagnosticsOnStandardError) {
    ScratchDir dir;
    const std::string single = dir.Write("single.vexa", "NOOP\nLI t0, FOO\n");
    const std::string regs = dir.Write("regs.vexa", "ADD T0, T1, T2\n");
    dir.Write("a.vexa", "code_start 80010000\nNOOP\n");
    const std::string b = dir.Write("b.vexa", "NOOP\n; comment\nADDIU t0, t0, MISSING\n");
    const std::string project = dir.Write("game.prj", "a.vexa\nb.vexa\n");
    const std::string missingList = dir.Write("missing.prj", "a.vexa\nnot_there.vexa\n");
    dir.Write("sub/c.vexa", "ADDIU t0, t0, MISSING\n");
    dir.Write("windows.prj", "a.vexa\nsub\\c.vexa\n");
    const std::string out = " -o '" + dir.File("out.psx") + "' --new";
    struct Case {
        std::string args;
        std::string out;
        std::string err;
    } cases[] = {
        {"build " + Quoted(single) + out + " --diagnostics gnu", "Line 2 error\nConstant name is not define\n",
         single + ":2:8: error: Constant name is not define\n" + single + ":2:8: note: 'FOO' is not defined\n"},
        {"build " + Quoted(regs) + out + " --diagnostics gnu",
         "Line 1 error\nRegister 1 syntax error\nRegister 2 syntax error\nRegister 3 syntax error\n",
         regs + ":1:5: error: Register 1 syntax error; Register 2 syntax error; Register 3 syntax error\n" + regs +
             ":1: note: register names are lower case: write t0 for 'T0'\n" + regs +
             ":1: note: register names are lower case: write t1 for 'T1'\n" + regs +
             ":1: note: register names are lower case: write t2 for 'T2'\n"},
        {"build " + Quoted(project) + out + " --diagnostics gnu",
         "b.vexa\n" + dir.Path().string() + "/\nLine 3 error\nConstant name is not define\n",
         b + ":3:15: error: Constant name is not define\n" + b + ":3:15: note: 'MISSING' is not defined\n"},
        {"build " + Quoted(missingList) + out + " --diagnostics gnu",
         "not_there.vexa\n" + dir.Path().string() + "/\nInput file is not exist\n",
         dir.File("not_there.vexa") + ": error: Input file is not exist\nvexa: " + dir.File("not_there.vexa") +
             ": No such file or directory\n"},
        // The console keeps the list's path as written; the diagnostic names the file opened.
        {"build windows.prj" + out + " --diagnostics gnu", "c.vexa\nsub\\\nLine 1 error\nConstant name is not define\n",
         "sub/c.vexa:1:15: error: Constant name is not define\nsub/c.vexa:1:15: note: 'MISSING' is not defined\n"},
        {"build " + Quoted(single) + out + " --diagnostics none", "Line 2 error\nConstant name is not define\n", ""},
        // GNU lines are the default.
        {"build " + Quoted(single) + out, "Line 2 error\nConstant name is not define\n",
         single + ":2:8: error: Constant name is not define\n" + single + ":2:8: note: 'FOO' is not defined\n"},
    };
    for (const Case& c : cases) {
        CommandResult r = RunVexa(c.args, dir.Path().string());
        EXPECT_EQ(r.exitCode, 1) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

TEST(BuildOutputs, BadOptionsAreUsageErrors) {
    // The first three options lack their value; the last has a value that is not accepted.
    for (const char* args : {"build --sym", "build --listing", "build --diagnostics", "build --diagnostics json"}) {
        CommandResult r = RunVexa(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        // Looks only for the start of the usage text, so its wording can change without breaking
        // this test.
        EXPECT_NE(r.err.find("usage: vexa"), std::string::npos) << args;
    }
}

}  // namespace
}  // namespace vexa::test
