// vexa build --exe on the command line: the file index warning and the options.
#include <gtest/gtest.h>

#include "files/psx_exe.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

std::string Exe(uint32_t tAddr) {
    PsxExeHeader h;
    h.pc0 = h.tAddr = tAddr;
    h.tSize = 0x1000;
    h.sAddr = kPsxExeDefaultStack;
    return EncodePsxExeHeader(h) + std::string(0x1000, '\0');
}

TEST(ExeBuild, WarnsWhenTheSourceFileIndexDiffersFromTheHeader) {
    ScratchDir dir;
    struct Case {
        const char* fileIndex;
        const char* err;
        uint32_t offset;  // of the code word
    } cases[] = {
        {"", "", 0x900},
        {"file_index 8000F800\n", "", 0x900},
        {"file_index default\n", "", 0x900},
        {"file_index 8000F000\n",
         "main.vexa:1: warning: file_index 0000F000 is used, not 0000F800 (t_addr 80010000 - 800) from the PS-X EXE "
         "header of code.exe\n",
         0x1100},
    };
    for (const Case& c : cases) {
        dir.Write("code.exe", Exe(0x80010000));
        dir.Write("main.vexa", std::string(c.fileIndex) + "code_start 80010100\nSPU\n");
        const CommandResult r = RunVexa("build main.vexa -o code.exe --exe", dir.Path().string());
        EXPECT_EQ(r.exitCode, 0) << c.fileIndex;
        EXPECT_EQ(r.out, "Generation is over!\n4 bytes was generated\n") << c.fileIndex;
        EXPECT_EQ(r.err, c.err) << c.fileIndex;
        EXPECT_EQ(ReadFile(dir.File("code.exe")).substr(c.offset, 4), Words({0x27BDFFFC})) << c.fileIndex;
    }
}

TEST(ExeBuild, TheWarningNamesTheModuleAndLineOfTheFileIndex) {
    ScratchDir dir;
    dir.Write("a.vexa", "code_start 80010100\nSPU\n");
    dir.Write("b.vexa", "; the load address is 80010000\nfile_index 8000F000\nSPD\n");
    dir.Write("list.prj", "a.vexa\nb.vexa\n");
    dir.Write("code.exe", Exe(0x80010000));
    CommandResult r = RunVexa("build list.prj -o code.exe --exe", dir.Path().string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "b.vexa:2: warning: file_index 0000F000 is used, not 0000F800 (t_addr 80010000 - 800) from the "
                     "PS-X EXE header of code.exe\n");
    r = RunVexa("build list.prj -o code.exe --exe --no-warnings", dir.Path().string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
}

TEST(ExeBuild, AHeaderThatIsRefusedSaysWhy) {
    ScratchDir dir;
    dir.Write("main.vexa", "code_start 80010000\nNOOP\n");
    struct Case {
        std::string bytes;
        const char* out;
        const char* err;
    } cases[] = {
        {std::string(0x900, 'x'), "Output file is not a PS-X EXE\n",
         "vexa: code.exe: the file does not start with \"PS-X EXE\"\n"},
        {Exe(0x80010000).substr(0, 0x17FF), "Output file does not agree with its PS-X EXE header\n",
         "vexa: code.exe: the loaded area, 800 (hex) + t_size bytes, goes past the end of the file\n"},
    };
    for (const Case& c : cases) {
        dir.Write("code.exe", c.bytes);
        const CommandResult r = RunVexa("build main.vexa -o code.exe --exe --diagnostics=none", dir.Path().string());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(ReadFile(dir.File("code.exe")), c.bytes);
    }
}

TEST(ExeBuild, OptionsThatNeedANewExe) {
    ScratchDir dir;
    dir.Write("main.vexa", "code_start 80010000\nmain:\nSPU\n");
    const char* usage[] = {
        "build --entry main --new",      "build --exe --entry main",     "build --new --exe --stack",
        "build --new --exe --stack 1x0", "build --new --exe --entry",    "build --new --exe --stack 123456789",
        "build --stack 801FFF00 --new",
    };
    for (const char* args : usage) {
        const CommandResult r = RunVexa(args, dir.Path().string());
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_NE(r.err.find("usage: vexa build"), std::string::npos) << args;
    }
    const CommandResult r =
        RunVexa("build main.vexa -o main.exe --new --exe --entry main --stack 0x801FF000", dir.Path().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string exe = ReadFile(dir.File("main.exe"));
    const PsxExeCheck check = CheckPsxExe(exe, exe.size());
    EXPECT_TRUE(check.problems.empty());
    EXPECT_EQ(check.header.pc0, 0x80010000u);
    EXPECT_EQ(check.header.sAddr, 0x801FF000u);
}

}  // namespace
}  // namespace vexa::test
