// The vexa command line: gen, pseudo, build, help and bad command lines.
#include <gtest/gtest.h>

#include "shell/common/info_texts.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

TEST(CommandLine, GenPrintsTheWordOrTheMessages) {
    struct Case {
        const char* args;
        int exitCode;
        const char* out;
    } cases[] = {
        {"gen ADDIU sp, sp, -4", 0, "27bdfffc [F] ADDIU sp, sp, -4\n"},
        {"gen --reverse 'ADDIU sp, sp, -4'", 0, "fcffbd27 [R] ADDIU sp, sp, -4\n"},
        {"gen", 1, "The instruction has not been entered\n"},
        {"gen '   '", 1, "The instruction has not been entered\n"},
        {"gen add t0, t1, t2", 0, "012a4020 [F] add t0, t1, t2\n"},
        {"gen FOO t0", 1, "Instruction name syntax error\n"},
        {"gen ADD T0, T1, T2", 1, "Register 1 syntax error\nRegister 2 syntax error\nRegister 3 syntax error\n"},
        {"gen ADDI t0, t1, 123456789", 1, "Number syntax error\n"},
        {"gen ADDI t0, t1, 10000", 1, "Value is too large\n"},
        {"gen SPSD 3", 1, "Value must be even\n"},
    };
    for (const Case& c : cases) {
        CommandResult r = RunVexa(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

TEST(CommandLine, PseudoListsFortySixLines) {
    CommandResult r = RunVexa("pseudo");
    EXPECT_EQ(r.exitCode, 0);
    std::string expected;
    for (std::string_view line : PseudoInstructionLines) expected += std::string(line) + "\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(PseudoInstructionLines.front(), "LI v0, 800a8550 - load immediate");
    EXPECT_EQ(PseudoInstructionLines[44], "NOOP - instruction takes no action");
    EXPECT_EQ(PseudoInstructionLines[45], "");
}

TEST(CommandLine, BuildDefaultsAndExitCodes) {
    ScratchDir dir;
    dir.Write("asm.vexa", "SPU\n");
    CommandResult r = RunVexa("build --new", dir.Path().string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Generation is over!\n4 bytes was generated\n");
    EXPECT_EQ(ReadFile(dir.File("code.psx")), Words({0x27BDFFFC}));

    r = RunVexa("build", dir.Path().string());  // inserting needs code_start or file_index
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Default Code start is less than default File index\n");

    dir.Write("list.pkt", "asm.vexa\n");
    r = RunVexa("build list.pkt --new", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Packet files can be generated only with insert code flag\n");

    dir.Write("info.vexa", "user_info \"hello\";\nNOOP\n");
    r = RunVexa("build info.vexa -o info.psx --new --user-info", dir.Path().string());
    EXPECT_EQ(r.out, "hello\nLine 1\n\nGeneration is over!\n4 bytes was generated\n");
}

TEST(CommandLine, UsageErrors) {
    for (const char* args : {"", "frobnicate", "build -o", "build a.vexa b.vexa", "build --bogus", "pseudo extra"}) {
        CommandResult r = RunVexa(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
        EXPECT_NE(r.err.find("usage: vexa"), std::string::npos) << args;
    }
    for (const char* args : {"help", "--help"}) {
        CommandResult r = RunVexa(args);
        EXPECT_EQ(r.exitCode, 0);
        for (const char* command : {"vexa build", "vexa gen", "vexa pseudo", "vexa dis"}) {
            EXPECT_NE(r.out.find(command), std::string::npos) << command;
        }
    }
}

}  // namespace
}  // namespace vexa::test
