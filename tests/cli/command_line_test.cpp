// The vexa command line: gen, pseudo, build, help, --version, the option
// forms and the exit status of every kind of bad command line.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/common/info_texts.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Each case fixes the exit status and the whole of standard output, so a failing instruction must
// give its exact messages and nothing more. ADDIU sp, sp, -4 is 27bdfffc, the low half fffc being
// -4 in 16 bits; --reverse prints the same four bytes from last to first, fcffbd27. The quoted and
// the unquoted instruction are read alike, and the echoed text keeps the case it was typed in.
// Operands are hexadecimal: 10000 is one more than 16 bits hold, so it is too large, while the
// nine digits of 123456789 are already a syntax error.
TEST(CommandLine, GenPrintsTheWordOrTheMessages) {
    struct Case {
        const char* args;
        int exitCode;
        const char* out;
    } cases[] = {
        {"gen ADDIU sp, sp, -4", 0, "27bdfffc [F] ADDIU sp, sp, -4\n"},
        {"gen --reverse 'ADDIU sp, sp, -4'", 0, "fcffbd27 [R] ADDIU sp, sp, -4\n"},
        {"gen '   '", 1, "The instruction has not been entered\n"},
        {"gen add t0, t1, t2", 0, "012a4020 [F] add t0, t1, t2\n"},
        {"gen FOO t0", 1, "Instruction name syntax error\n"},
        {"gen ADD T0, T1, T2", 1, "Register 1 syntax error\nRegister 2 syntax error\nRegister 3 syntax error\n"},
        {"gen ADDI t0, t1, 123456789", 1, "Number syntax error\n"},
        {"gen ADDI t0, t1, 10000", 1, "Value is too large\n"},
        {"gen SPSD 3", 1, "Value must be even\n"},
        // Options end at the instruction; "--" lets an instruction start with '-'.
        {"gen ADD t0, t1, -h", 1, "Register 3 syntax error\n"},
        {"gen -- -h", 1, "Instruction name syntax error\n"},
    };
    for (const Case& c : cases) {
        CommandResult r = RunVexa(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

// The expected text is made from the same table that the command prints, so that comparison shows
// only that the lines come out whole and in order.
TEST(CommandLine, PseudoListsFortySixLines) {
    CommandResult r = RunVexa("pseudo");
    EXPECT_EQ(r.exitCode, 0);
    std::string expected;
    // A string_view has to become a string before the newline can be joined to it. The empty last
    // entry therefore adds a blank line to the expected output.
    for (std::string_view line : PseudoInstructionLines) expected += std::string(line) + "\n";
    EXPECT_EQ(r.out, expected);
    // These fixed texts tie the table itself down: a change to its first or last entries would
    // pass the comparison above, because both sides would change together.
    EXPECT_EQ(PseudoInstructionLines.front(), "LI v0, 800a8550 - load immediate");
    EXPECT_EQ(PseudoInstructionLines[44], "NOOP - instruction takes no action");
    EXPECT_EQ(PseudoInstructionLines[45], "");
}

// The first run names neither input nor output, so it shows the defaults: asm.vexa is read and
// code.psx is written, both in the working directory. SPU becomes the single word 27BDFFFC, hence
// 4 bytes. The steps share one directory and later ones find the files of earlier ones.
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
    // The packet holds the very module that was built with --new above, so the refusal can only
    // come from joining a packet with --new.
    r = RunVexa("build list.pkt --new", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Packet files can be generated only with insert code flag\n");

    dir.Write("info.vexa", "user_info \"hello\";\nNOOP\n");
    // The user_info text comes out first, followed by its source line and a blank line, and then
    // the usual summary. It generates no code: the 4 bytes are the NOOP.
    r = RunVexa("build info.vexa -o info.psx --new --user-info", dir.Path().string());
    EXPECT_EQ(r.out, "hello\nLine 1\n\nGeneration is over!\n4 bytes was generated\n");
}

// Console text that cannot be written is said on standard error. It fails a
// command whose result is that text; a build's result is its file, written.
TEST(CommandLine, StandardOutputThatCannotBeWritten) {
    ScratchDir dir;
    dir.Write("a.vexa", "SPU\n");
    ProcessOptions options;
    options.directory = dir.Path().string();
    // With sh -c, the first word after the script becomes $0 and the rest become $@, so the shell
    // replaces itself with the given command and its arguments. The exec keeps the exit status
    // that of vexa itself, and /dev/full makes writes to standard output fail with "no space
    // left", while standard error is still captured.
    options.prefix = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {{{"gen", "NOOP"}, 1}, {{"pseudo"}, 1}, {{"--version"}, 1}, {{"build", "a.vexa", "--new"}, 0}};
    for (const Case& c : cases) {
        const CommandResult r = RunVexaProcess(c.args, options);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.front();
        // 23 is the length of the prefix with its last space. The system's reason follows it and
        // is left unchecked.
        EXPECT_EQ(r.err.substr(0, 23), "vexa: standard output: ") << c.args.front() << r.err;
    }
    // The status 0 expected of the build above is only right if its file really was written.
    EXPECT_EQ(ReadFile(dir.File("code.psx")), Words({0x27BDFFFC}));
    // A command that failed on its own keeps its status.
    EXPECT_EQ(RunVexaProcess({"gen"}, options).exitCode, 2);
}

TEST(CommandLine, DisOfAFileSaysWhyItCannotRead) {
    ScratchDir dir;
    dir.Write("image.psx", Words({0x27BDFFFC, 0}));
    struct Case {
        const char* args;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {"dis --file image.psx --at 80010004 --file-index 80010000", 0, "80010004 00000000 NOOP\n", ""},
        {"dis --file missing.psx --at 80010000", 1, "", "vexa: cannot open missing.psx: No such file or directory\n"},
        {"dis --file . --at 80010000", 1, "", "vexa: cannot open .: Is a directory\n"},
        {"dis --file image.psx --at 8000fffc --file-index 80010000", 1, "",
         "vexa: address 8000FFFC is before the file index 80010000\n"},
        // The words that are there, then the error.
        {"dis --file image.psx --at 80010004 --count 2 --file-index 80010000", 1, "80010004 00000000 NOOP\n",
         "vexa: reading 2 word(s) at file offset 00000004 goes past the end of image.psx (8 bytes)\n"},
        {"dis --file image.psx --at 80010008 --count 3 --file-index 80010000", 1, "",
         "vexa: reading 3 word(s) at file offset 00000008 goes past the end of image.psx (8 bytes)\n"},
        {"dis 0x27bdfffc 0X00000000 27BDFFFC", 0, "0x27bdfffc ADDIU sp, sp, -4\n0X00000000 NOOP\n27BDFFFC ADDIU sp, sp, -4\n",
         ""},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunVexa(c.args, dir.Path().string());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

// What dis --file prints assembles again, at the same address, to the same
// words: branch targets are absolute, jumps keep their segment.
TEST(CommandLine, DisOfAFileAssemblesAgain) {
    ScratchDir dir;
    dir.Write("a.vexa",
              "code_start 80010000\nstart: BEQ t0, t1, later\nNOOP\nJAL start\nNOOP\n"
              "later: BGEZAL t0, start\nNOOP\nJ later\nBNE zr, zr, @80018000\nBLEZ a0, -8000\nLW t0, -4(sp)\n");
    ASSERT_EQ(RunVexa("build a.vexa -o a.psx --new", dir.Path().string()).exitCode, 0);
    const CommandResult r = RunVexa("dis --file a.psx --at 80010000 --file-index 80010000 --count 10", dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("BEQ t0, t1, @80010010\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("J 80010010\n"), std::string::npos) << r.out;
    std::string source = "code_start 80010000\n";
    for (size_t start = 0; start < r.out.size();) {
        const size_t end = r.out.find('\n', start);
        source += r.out.substr(start + 18, end - start - 18) + "\n";  // after the address and the word
        start = end + 1;
    }
    dir.Write("again.vexa", source);
    ASSERT_EQ(RunVexa("build again.vexa -o again.psx --new", dir.Path().string()).exitCode, 0) << source;
    EXPECT_EQ(ReadFile(dir.File("again.psx")), ReadFile(dir.File("a.psx"))) << source;
}

TEST(CommandLine, VersionComesFromTheProject) {
    for (const char* args : {"--version", "-V"}) {
        CommandResult r = RunVexa(args);
        EXPECT_EQ(r.exitCode, 0) << args;
        // The version is joined as neighbouring string literals, so VEXA_PROJECT_VERSION has to
        // expand to a quoted literal. The test then follows a version change without an edit.
        EXPECT_EQ(r.out, "vexa " VEXA_PROJECT_VERSION "\n") << args;
        EXPECT_EQ(r.err, "") << args;
    }
}

// Every command prints its own usage and description for --help, -h and
// "vexa help COMMAND", on standard output, whatever else the line holds.
TEST(CommandLine, EveryCommandHasItsHelp) {
    for (const char* command : {"build", "gen", "dis", "exe", "pseudo", "help"}) {
        const std::string name(command);
        // The output of "help COMMAND" serves as the reference that the other forms must match
        // exactly; only its first words are checked against fixed text.
        const CommandResult reference = RunVexa("help " + name);
        EXPECT_EQ(reference.exitCode, 0) << name;
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" test: the result is 0 or npos.
        EXPECT_EQ(reference.out.rfind("usage: vexa " + name, 0), 0u) << reference.out;
        // An unknown option before the help option and stray words after it would otherwise be
        // errors. Help has to win over both, with status 0 and nothing on standard error.
        for (const std::string& args : {name + " --help", name + " -h", name + " --bogus --help",
                                        name + " -h extra words"}) {
            CommandResult r = RunVexa(args);
            EXPECT_EQ(r.exitCode, 0) << args;
            EXPECT_EQ(r.out, reference.out) << args;
            EXPECT_EQ(r.err, "") << args;
        }
    }
    // The gen help only where options stand: before the instruction.
    CommandResult r = RunVexa("gen --reverse --help");
    // A valid option in front does not hide --help. Once the instruction has begun, -h is an
    // operand instead, which the first test shows with "Register 3 syntax error".
    EXPECT_EQ(r.out, RunVexa("help gen").out);
}

TEST(CommandLine, WholeHelpListsTheCommandsAndTheExitStatus) {
    for (const char* args : {"help", "--help", "-h"}) {
        CommandResult r = RunVexa(args);
        EXPECT_EQ(r.exitCode, 0) << args;
        // Only fragments are searched for, so the wording around them may change. The newline
        // after "exe FILE" and "pseudo" makes sure that nothing else follows on those usage lines.
        for (const char* text : {"  vexa build [INPUT]", "  vexa gen [--reverse]", "  vexa dis --file IMAGE",
                                 "  vexa exe FILE\n", "  vexa pseudo\n", "  vexa help [COMMAND]", "Exit status",
                                 "  0  success", "  1  the build", "  2  bad command line"}) {
            EXPECT_NE(r.out.find(text), std::string::npos) << args << ": " << text;
        }
    }
}

// Every bad command line, in every command, exits 2 with nothing on
// standard output and the usage on standard error.
TEST(CommandLine, BadCommandLinesExitWithTwo) {
    ScratchDir dir;
    dir.Write("a.vexa", "NOOP\n");
    dir.Write("image.psx", Words({0}));
    for (const char* args : {
             "",
             "frobnicate",
             "--bogus",
             "--version extra",
             "build -o",
             "build --output=",
             "build a.vexa b.vexa",
             "build --bogus",
             "build --new=yes a.vexa",
             "build -qx a.vexa",
             "build a.vexa -o -",
             "build a.vexa -o - --new --sym -",
             "build -o a.psx --output b.psx a.vexa",
             "build --sym a.sym --sym=b.sym a.vexa",
             "build --diagnostics=json a.vexa",
             "gen",
             "gen --reverse",
             "gen --bogus ADD t0, t1, t2",
             "dis",
             "dis 27bdfff",
             "dis 0x27bdfff",
             "dis 0x",
             "dis --file image.psx",
             "dis --file=image.psx --at=zz",
             "dis --file image.psx --at f800 --at=f804",
             "dis --reverse=1 00000000",
             "build --entry=main a.vexa",
             "build --new --exe --stack=zz a.vexa",
             "build --exe --stack 801FFF00 a.vexa",
             "exe",
             "exe image.psx image.psx",
             "exe --bogus",
             "pseudo extra",
             "pseudo --bogus",
             "help frobnicate",
             "help build gen",
         }) {
        CommandResult r = RunVexa(args, dir.Path().string());
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << args;
        EXPECT_NE(r.err.find("vexa: "), std::string::npos) << args;
    }
}

// --name=VALUE and --name VALUE (and -o VALUE, -oVALUE) give the same run.
TEST(CommandLine, OptionValuesWithOrWithoutEquals) {
    ScratchDir dir;
    dir.Write("a.vexa", "code_start 80010000\nmain: LI t0, 12345678\nJ main\nNOOP\n");
    dir.Write("bad.vexa", "LI t0, nothing\n");
    struct Pair {
        const char* spaced;
        const char* joined;
        std::vector<const char*> files;  // written by both runs, compared
    } pairs[] = {
        {"build a.vexa -o out.psx --new --sym out.sym --listing out.lst",
         "build a.vexa --output=out.psx --new --sym=out.sym --listing=out.lst", {"out.psx", "out.sym", "out.lst"}},
        {"build a.vexa --output out.psx --new", "build --new --output=out.psx a.vexa", {"out.psx"}},
        {"build a.vexa -o out.psx --new", "build a.vexa -oout.psx --new", {"out.psx"}},
        {"build a.vexa -o out.exe --new --exe --entry main --stack 801FFF00",
         "build a.vexa -o out.exe --new --exe --entry=main --stack=801FFF00", {"out.exe"}},
        {"build bad.vexa -o out.psx --new --diagnostics gnu", "build bad.vexa -o out.psx --new --diagnostics=gnu", {}},
        {"dis --file out.psx --at 80010000 --count 3 --file-index 80010000",
         "dis --file=out.psx --at=80010000 --count=3 --file-index=80010000", {}},
    };
    RunVexa("build a.vexa -o out.psx --new", dir.Path().string());
    for (const Pair& p : pairs) {
        const CommandResult spaced = RunVexa(p.spaced, dir.Path().string());
        std::vector<std::string> spacedFiles;
        for (const char* f : p.files) spacedFiles.push_back(ReadFile(dir.File(f)));
        for (const char* f : p.files) std::filesystem::remove(dir.File(f));
        const CommandResult joined = RunVexa(p.joined, dir.Path().string());
        EXPECT_EQ(spaced.exitCode, joined.exitCode) << p.joined;
        EXPECT_EQ(spaced.out, joined.out) << p.joined;
        EXPECT_EQ(spaced.err, joined.err) << p.joined;
        EXPECT_NE(spaced.out + spaced.err, "") << p.spaced;
        for (size_t i = 0; i < p.files.size(); ++i) {
            EXPECT_FALSE(spacedFiles[i].empty()) << p.files[i];
            EXPECT_EQ(ReadFile(dir.File(p.files[i])), spacedFiles[i]) << p.files[i];
        }
    }
    CommandResult r = RunVexa("build bad.vexa -o out.psx --new --diagnostics=gnu", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "bad.vexa:1:8: error: Constant name is not define\nbad.vexa:1:8: note: 'nothing' is not defined\n");
}

}  // namespace
}  // namespace vexa::test
