// vexa exe: the header fields by name and the verdict on the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/psx_exe.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Runs the built command on files in a scratch directory and compares exit status and output text.
// ExeFile makes a header with chosen sizes, Fields gives the field block expected for it, and the
// table test joins that block to the verdict lines. Exit status 0 means consistent, 1 an
// inconsistent or unreadable file, and 2 wrong arguments.
std::string ExeFile(uint32_t tSize, size_t fileSize) {
    PsxExeHeader h;
    h.pc0 = 0x80010010;
    h.gp0 = 0x8001F000;
    h.tAddr = 0x80010000;
    h.tSize = tSize;
    // Lies 0x1000 above t_addr, so a t_size of 0x1000 ends exactly where this area begins and
    // 0x1001 overlaps it by one byte.
    h.bAddr = 0x80011000;
    h.bSize = 0x200;
    h.sAddr = 0x801FFFF0;
    h.region = "Sony Computer Entertainment Inc. for Europe area";
    std::string bytes = EncodePsxExeHeader(h);
    // Pads after the header up to fileSize; a size below the header's would cut the header
    // instead.
    bytes.resize(fileSize, '\x5A');
    return bytes;
}

// Only t_size varies. The zero fields are those ExeFile leaves unset, so this text relies on their
// defaults.
constexpr const char* kFields =
    "pc0    80010010\n"
    "gp0    8001F000\n"
    "t_addr 80010000\n"
    "t_size %s\n"
    "d_addr 00000000\n"
    "d_size 00000000\n"
    "b_addr 80011000\n"
    "b_size 00000200\n"
    "s_addr 801FFFF0\n"
    "s_size 00000000\n"
    "region Sony Computer Entertainment Inc. for Europe area\n";

std::string Fields(const char* tSize) {
    char text[512];
    std::snprintf(text, sizeof text, kFields, tSize);
    return text;
}

TEST(ExeCommand, PrintsTheFieldsAndTheVerdict) {
    ScratchDir dir;
    // A t_size of 0x1001 breaks three rules at once: it is no multiple of 0x800, 0x800 + 0x1001 =
    // 0x1801 passes the file size 0x1800, and the area ends at 80011001, above b_addr. The raw
    // image is longer than 0x800 bytes, so it fails on its first bytes and not on its length; the
    // last case is the reverse. Neither prints any fields.
    struct Case {
        const char* what;
        std::string bytes;
        int exitCode;
        std::string out;
    } cases[] = {
        {"consistent", ExeFile(0x1000, 0x1800), 0, Fields("00001000") + "file   00001800 bytes\nconsistent\n"},
        {"bytes after the loaded area", ExeFile(0x800, 0x1800), 0,
         Fields("00000800") + "file   00001800 bytes\nconsistent\n"},
        {"loaded area past the end", ExeFile(0x1001, 0x1800), 1,
         Fields("00001001") +
             "file   00001800 bytes\n"
             "inconsistent: t_size is not a multiple of 800 (hex)\n"
             "inconsistent: the loaded area, 800 (hex) + t_size bytes, goes past the end of the file\n"
             "inconsistent: b_addr to b_addr + b_size overlaps the loaded area, which the loader then clears\n"},
        {"a raw image", std::string(0x900, '\0'), 1,
         "file   00000900 bytes\ninconsistent: the file does not start with \"PS-X EXE\"\n"},
        {"too short", "PS-X EXE", 1,
         "file   00000008 bytes\ninconsistent: the file is shorter than the 2048-byte PS-X EXE header\n"},
    };
    for (const Case& c : cases) {
        dir.Write("file.exe", c.bytes);
        const CommandResult r = RunVexa("exe file.exe", dir.Path().string());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
}

// The region text comes from the file: it cannot print a line of its own or
// a terminal escape.
TEST(ExeCommand, TheRegionTextIsPrintedEscaped) {
    ScratchDir dir;
    PsxExeHeader h;
    h.pc0 = h.tAddr = 0x80010000;
    h.tSize = 0x800;
    // Unescaped, the newline would forge a verdict line and \x1B[2J would clear the screen. The
    // final backslash must come out doubled, or it would read like the start of an escape.
    h.region = "Europe\nconsistent\r\x1B[2J\x07\x7F\x9B\\x";
    dir.Write("file.exe", EncodePsxExeHeader(h) + std::string(0x800, '\0'));
    const CommandResult r = RunVexa("exe file.exe", dir.Path().string());
    EXPECT_EQ(r.exitCode, 0);
    // Matching from the newline before "region" to the "file" line proves the whole text stays on
    // one line.
    EXPECT_NE(r.out.find("\nregion Europe\\x0Aconsistent\\x0D\\x1B[2J\\x07\\x7F\\x9B\\\\x\nfile "), std::string::npos)
        << r.out;
}

TEST(ExeCommand, UnreadableFileAndBadUsage) {
    ScratchDir dir;
    CommandResult r = RunVexa("exe missing.exe", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vexa: cannot open missing.exe: No such file or directory\n");
    r = RunVexa("exe .", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "vexa: cannot open .: Is a directory\n");
    // A FIFO without a writer is refused at once instead of waited on.
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    r = RunVexa("exe pipe", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "vexa: cannot open pipe: not a regular file\n");
    // No operand, one too many, and an unknown option. Neither a.exe nor b.exe exists, so status 2
    // instead of 1 shows that usage is checked before opening.
    for (const char* args : {"exe", "exe a.exe b.exe", "exe --verbose"}) {
        r = RunVexa(args, dir.Path().string());
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_NE(r.err.find("usage: vexa exe FILE"), std::string::npos) << args;
    }
}

}  // namespace
}  // namespace vexa::test
