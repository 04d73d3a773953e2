// vexa build --exe on the command line: the file index, the headers that are
// refused and the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "files/psx_exe.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Builds the smallest consistent header the tests share: execution starts at the first loaded
// byte, and the fields not set here keep the defaults of PsxExeHeader.
PsxExeHeader Header(uint32_t tAddr) {
    PsxExeHeader h;
    h.pc0 = h.tAddr = tAddr;
    // Has to equal the number of zero bytes that Exe and ExeWith append, since a file shorter than
    // 800 (hex) + t_size is refused.
    h.tSize = 0x1000;
    h.sAddr = kPsxExeDefaultStack;
    return h;
}

// The encoded header fills the first 0x800 bytes, so the file is 0x1800 bytes long and an address
// sits at offset address - tAddr + 0x800.
std::string Exe(uint32_t tAddr) { return EncodePsxExeHeader(Header(tAddr)) + std::string(0x1000, '\0'); }

// An EXE loaded at 80010000 with the header changed by `change`.
template <typename Change>
std::string ExeWith(Change change) {
    PsxExeHeader h = Header(0x80010000);
    // Runs before encoding, so the change reaches the bytes. The body stays 0x1000 bytes whatever
    // happens here, so a callback that alters tSize would make the header disagree with the file.
    change(h);
    return EncodePsxExeHeader(h) + std::string(0x1000, '\0');
}

// The file index is the address that falls on offset 0 of the file, hence t_addr - 800. For code
// at 80010100, index 8000F800 gives offset 900, 8000F000 gives 1100 and 80010000 gives 100, which
// is inside the header. Leaving the directive out, or writing default, must act like the matching
// value.
TEST(ExeBuild, AFileIndexOtherThanTheHeadersIsRefused) {
    ScratchDir dir;
    struct Case {
        const char* fileIndex;
        // Also selects the branch below: an empty string means the build has to succeed.
        const char* err;
    } cases[] = {
        {"", ""},
        {"file_index 8000F800\n", ""},
        {"file_index default\n", ""},
        // The code would land 800 bytes later in the file than the loader
        // puts it for its address.
        {"file_index 8000F000\n",
         "main.vexa:1: error: File index differs from the PS-X EXE header\n"
         "vexa: code.exe: file_index 0000F000 is not 0000F800, the file index of its PS-X EXE header "
         "(t_addr 80010000 - 800)\n"},
        // The code would land on the header.
        {"file_index 80010000\n",
         "main.vexa:1: error: File index differs from the PS-X EXE header\n"
         "vexa: code.exe: file_index 00010000 is not 0000F800, the file index of its PS-X EXE header "
         "(t_addr 80010000 - 800)\n"},
    };
    for (const Case& c : cases) {
        // Made anew for each row, because a successful build writes into code.exe and the next row
        // must not start from that result.
        const std::string before = Exe(0x80010000);
        dir.Write("code.exe", before);
        dir.Write("main.vexa", std::string(c.fileIndex) + "code_start 80010100\nSPU\n");
        const CommandResult r = RunVexa("build main.vexa -o code.exe --exe", dir.Path().string());
        EXPECT_EQ(r.err, c.err) << c.fileIndex;
        if (*c.err == '\0') {
            EXPECT_EQ(r.exitCode, 0) << c.fileIndex;
            // 80010100 - 80010000 + 800 = 900 in hexadecimal. The word is the MIPS encoding of
            // addiu sp, sp, -4, which SPU assembles to.
            EXPECT_EQ(ReadFile(dir.File("code.exe")).substr(0x900, 4), Words({0x27BDFFFC})) << c.fileIndex;
        } else {
            EXPECT_EQ(r.exitCode, 1) << c.fileIndex;
            // Standard output carries its own two-line form of the error, apart from the file:line
            // form and the detail on standard error.
            EXPECT_EQ(r.out, "Line 1 error\nFile index differs from the PS-X EXE header\n") << c.fileIndex;
            EXPECT_EQ(ReadFile(dir.File("code.exe")), before) << c.fileIndex;
        }
    }
}

TEST(ExeBuild, TheRefusedFileIndexIsNamedByModuleAndLine) {
    ScratchDir dir;
    dir.Write("a.vexa", "code_start 80010100\nSPU\n");
    dir.Write("b.vexa", "; the load address is 80010000\nfile_index 8000F000\nSPD\n");
    dir.Write("list.prj", "a.vexa\nb.vexa\n");
    dir.Write("code.exe", Exe(0x80010000));
    const CommandResult r = RunVexa("build list.prj -o code.exe --exe --diagnostics gnu", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("b.vexa:2: error: File index differs from the PS-X EXE header"), std::string::npos) << r.err;
}

// Headers that a build would have made or grown into one that does not load
// as it was assembled: each is refused, and the file stays as it was.
TEST(ExeBuild, HeadersThatWouldNotLoadAreRefused) {
    ScratchDir dir;
    struct Case {
        const char* what;
        // Addresses are chosen close to the limits. A loaded area of 1000 bytes at 80010000 ends
        // just before 80011000, so code placed there grows straight into a BSS that starts there.
        // The variable at 80011FFC lies just below a BSS starting at 80011FFF and has to be caught
        // for its last bytes.
        const char* source;
        const char* args;
        std::string exe;  // the existing EXE, or empty for a new one
        // Searched for within the output rather than compared with all of it.
        const char* out;
    } cases[] = {
        {"entry label past the code and variables", "code_start 80010000\nNOOP\nend:\n", "--new --entry end", {},
         "Entry point: end, is past the code of the PS-X EXE\n"},
        {"entry label on the variables after the code", "code_start 80010000\ndword v 1;\nNOOP\nend:\n",
         "--new --entry end", {}, "Entry point: end, is past the code of the PS-X EXE\n"},
        {"new EXE over the kernel", "code_start 80000000\nNOOP\n", "--new", {},
         "Code start is in the kernel area below 80010000\n"},
        {"new EXE over the kernel's mirror", "code_start 0000F000\nNOOP\n", "--new", {},
         "Code start is in the kernel area below 80010000\n"},
        {"insert into an EXE over the kernel", "code_start 80008000\nNOOP\n", "", Exe(0x80008000),
         "Output file does not agree with its PS-X EXE header\n"},
        {"code growing over the BSS", "code_start 80011000\nNOOP\n", "",
         ExeWith([](PsxExeHeader& h) { h.bAddr = 0x80011000, h.bSize = 0x100; }),
         "Code or variables lie in the BSS of the PS-X EXE: b_addr 80011000, b_size 00000100\n"},
        {"variables placed in the BSS",
         "code_start 80010100\nvariables 80011FFC\ndword v 1;\nNOOP\n", "",
         ExeWith([](PsxExeHeader& h) { h.bAddr = 0x80011FFF, h.bSize = 0x10; }),
         "Code or variables lie in the BSS of the PS-X EXE: b_addr 80011FFF, b_size 00000010\n"},
    };
    for (const Case& c : cases) {
        dir.Write("main.vexa", c.source);
        // Clears what the previous row left, so that a row without an EXE starts with no file. The
        // result is ignored because on the first row there is nothing to remove.
        std::remove(dir.File("code.exe").c_str());
        if (!c.exe.empty()) dir.Write("code.exe", c.exe);
        const CommandResult r = RunVexa(std::string("build main.vexa -o code.exe --exe ") + c.args, dir.Path().string());
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.what << ": " << r.out;
        if (c.exe.empty()) {
            // A refused --new build must not leave even a partial file behind.
            EXPECT_FALSE(std::filesystem::exists(dir.File("code.exe"))) << c.what;
        } else {
            EXPECT_EQ(ReadFile(dir.File("code.exe")), c.exe) << c.what;
        }
    }
}

// Only code and variables are loaded: a patch in the bytes after the loaded
// area changes them and leaves t_size as it was.
TEST(ExeBuild, APatchPastTheLoadedAreaDoesNotGrowIt) {
    ScratchDir dir;
    // The loaded area ends at offset 0x1800, which is address 80011000, so the patch hits the
    // first of these trailing bytes.
    const std::string before = Exe(0x80010000) + std::string(0x800, '\x11');
    dir.Write("code.exe", before);
    dir.Write("main.vexa", "code_start 80010000\nNOOP\nptcd 80011000 AABBCCDD\n");
    const CommandResult r = RunVexa("build main.vexa -o code.exe --exe", dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string after = ReadFile(dir.File("code.exe"));
    // An ASSERT, because the substr calls below would throw on a file that came out too short.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0x1C, 4), before.substr(0x1C, 4));  // t_size 1000
    EXPECT_EQ(after.substr(0x1800, 4), Words({0xAABBCCDD}));
}

// An EXE may hold bytes after its loaded area. Code that grows the loaded
// area keeps every one of them that it does not overwrite, in place, and
// zero bytes fill only what lies past the old end of the file.
TEST(ExeBuild, GrowingTheLoadedAreaKeepsTheBytesAfterIt) {
    ScratchDir dir;
    struct Case {
        const char* what;
        uint32_t trailing;   // bytes after the 800 loaded ones
        // Its offset in the file is this minus 80010000 plus 800: 1000, 1010 and 1800 for the
        // three rows.
        uint32_t codeStart;  // of two words
        // The end of the code rounded up to a multiple of 800. Two words at 80010810 end 818 bytes
        // into the loaded area, which gives 1000.
        uint32_t tSize;      // afterwards
        // The larger of the old file size and 800 + tSize. The first row already has 800 + 800 +
        // 1000 = 2000 bytes and keeps them, while the second grows from 1100 to 1800.
        uint32_t fileSize;   // afterwards
    } cases[] = {
        {"the new loaded area ends inside the bytes after it", 0x1000, 0x80010800, 0x1000, 0x2000},
        {"code among those bytes, the new loaded area past the end", 0x100, 0x80010810, 0x1000, 0x1800},
        {"code past the end of the file", 0x100, 0x80011000, 0x1800, 0x2000},
    };
    for (const Case& c : cases) {
        PsxExeHeader h = Header(0x80010000);
        // Matches the 0x800 'L' bytes appended next; the 0x1000 set by Header would reach past
        // them.
        h.tSize = 0x800;
        std::string before = EncodePsxExeHeader(h) + std::string(0x800, 'L');
        // The values run from 1 to 251, so none can be mistaken for zero fill. The period does not
        // divide 0x800, so bytes shifted by that amount would not match either.
        for (uint32_t i = 0; i < c.trailing; ++i) before += static_cast<char>(1 + i % 251);
        dir.Write("code.exe", before);
        char source[64];
        std::snprintf(source, sizeof source, "code_start %08X\nSPU\nSPD\n", c.codeStart);
        dir.Write("main.vexa", source);
        CommandResult r = RunVexa("build main.vexa -o code.exe --exe", dir.Path().string());
        ASSERT_EQ(r.exitCode, 0) << c.what << r.out << r.err;

        std::string expected = before;
        // Has to come before the replacements: in the last row the code goes to offset 0x1800,
        // past the 0x1100 bytes the file had, and replace throws when its position is beyond the
        // end.
        if (expected.size() < c.fileSize) expected.resize(c.fileSize, '\0');
        expected.replace(0x800 + (c.codeStart - 0x80010000), 8, Words({0x27BDFFFC, 0x27BD0004}));
        // The t_size field is at offset 0x1C of the header and is the only part of the header
        // expected to change.
        expected.replace(0x1C, 4, Words({c.tSize}));
        const std::string after = ReadFile(dir.File("code.exe"));
        EXPECT_EQ(after.size(), c.fileSize) << c.what;
        // Passing both end iterators stops the search at the shorter string, so a wrong size,
        // which the check above reports without leaving the test, cannot cause a read past the
        // end.
        const auto differs = std::mismatch(after.begin(), after.end(), expected.begin(), expected.end());
        EXPECT_TRUE(after == expected) << c.what << ": first difference at offset 0x" << std::hex
                                       << (differs.first - after.begin());

        // Reads the result back through the exe command, so the header is also judged by the
        // tool's own consistency check.
        r = RunVexa("exe code.exe", dir.Path().string());
        EXPECT_EQ(r.exitCode, 0) << c.what << r.out;
        char facts[64];
        std::snprintf(facts, sizeof facts, "t_size %08X\n", c.tSize);
        EXPECT_NE(r.out.find(facts), std::string::npos) << c.what << r.out;
        std::snprintf(facts, sizeof facts, "file   %08X bytes\nconsistent\n", c.fileSize);
        // The size and the verdict must be the last lines, so a problem listed after them would
        // fail the row.
        EXPECT_TRUE(r.out.ends_with(facts)) << c.what << r.out;
    }
}

// The first row is longer than a header, so it fails on its signature and not on its length. The
// second is one byte short of the 1800 that 800 + t_size asks for.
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
        // Even with diagnostics set to none, the line that gives the reason is expected on
        // standard error.
        const CommandResult r = RunVexa("build main.vexa -o code.exe --exe --diagnostics=none", dir.Path().string());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(ReadFile(dir.File("code.exe")), c.bytes);
    }
}

// --entry and --stack are accepted only together with both --new and --exe. The rows also cover a
// missing value, a value that is not hexadecimal and one of nine digits.
TEST(ExeBuild, OptionsThatNeedANewExe) {
    ScratchDir dir;
    dir.Write("main.vexa", "code_start 80010000\nmain:\nSPU\n");
    const char* usage[] = {
        "build --entry main --new",      "build --exe --entry main",     "build --new --exe --stack",
        "build --new --exe --stack 1x0", "build --new --exe --entry",    "build --new --exe --stack 123456789",
        "build --stack 801FFF00 --new",
        // Stacks outside the RAM above the kernel's area, or not on a word.
        "build --new --exe --stack 801FFFF1", "build --new --exe --stack FFFFFFFF", "build --new --exe --stack 80200000",
        "build --new --exe --stack 0", "build --new --exe --stack 8000FFF0",
    };
    for (const char* args : usage) {
        const CommandResult r = RunVexa(args, dir.Path().string());
        // Exit code 2 marks a wrong command line, as distinct from the 1 of a build that was
        // refused, and the usage text goes to standard error only.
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
    // The label main stands before the first instruction, so the entry point equals code_start.
    EXPECT_EQ(check.header.pc0, 0x80010000u);
    EXPECT_EQ(check.header.sAddr, 0x801FF000u);
}

}  // namespace
}  // namespace vexa::test
