// Programs built by vexa, run in pcsxr: each prints its results through the
// BIOS printf, and the lines are compared with values worked out by hand.
#include <gtest/gtest.h>

#include "emulator/pcsxr_session.h"
#include "files/disc/disc_image.h"
#include "files/psx_exe.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// What base.vexa prints, with s0 = 12345678 and s1 = 9ABCDEF0.
const std::vector<std::string> kBaseLines = {
    "BASE 00000000",
    "LI 12345678",
    "LI16 00009abc",
    "LA 8001fffc",     // LUI 8002 and ADDIU FFFC, which subtracts 4
    "ADDIU 12345670",  // 12345678 - 8
    "LUI 80010000",
    "ADDU acf13568",   // 12345678 + 9ABCDEF0
    "SUBU 77777788",   // 12345678 - 9ABCDEF0 + 1_00000000
    "AND 12345670",
    "OR 9abcdef8",
    "XOR 88888888",
    "NOR 65432107",    // NOT 9ABCDEF8
    "ANDI 0000de00",
    "ORI 1234f6f8",    // 5678 OR F0F0
    "XORI 1234a987",   // 5678 XOR FFFF
    "SLL 23456780",
    "SRL 009abcde",
    "SRA ff9abcde",    // the sign bit of 9ABCDEF0 is copied in
    "SLLV 91a2b3c0",   // 12345678 * 8
    "SRLV 13579bde",   // 9ABCDEF0 / 8
    "SRAV f3579bde",
    "SLT 00000001",    // 9ABCDEF0 is negative
    "SLTU 00000000",
    "SLTI 00000001",
    "SLTIU 00000001",  // -1 sign-extends to FFFFFFFF, compared unsigned
    // 12345678 * -65432110 = -0733_0C29_DBD2_DF80 (signed);
    // 12345678 * 9ABCDEF0 = 0B00EA4E_242D2080 (unsigned).
    "MULT.HI f8cc93d6",
    "MULT.LO 242d2080",
    "MULTU.HI 0b00ea4e",
    "MULTU.LO 242d2080",
    // -65432110 / 7 = -E774DDD rest -5; 9ABCDEF0 / 7 = 161AFB46 rest 6.
    "DIV.Q f188b223",
    "DIV.R fffffffb",
    "DIVU.Q 161afb46",
    "DIVU.R 00000006",
    "MTHI 12345678",
    "MTLO 9abcdef0",
    "INC 12345679",
    "DEC 12345677",
    "SUBI 12345600",   // 12345678 - 78
    "NEG edcba988",
    "NOT edcba987",
    "COPY 9abcdef0",
    "LZR 00000000",
    "LONE 00000001",
    "LMAX ffffffff",
    "GETB 000000f0",
    "GETW 0000def0",
    "FINV 12345679",   // the lowest bit flipped
    "MULD 2468acf0",   // shifted left by 1
    "DIVD 4d5e6f78",   // shifted right by 1, zero in
    // data holds the bytes BB AA 99 88, data2 77 66 55 44.
    "LB ffffff88",
    "LBU 00000088",
    "LH ffff8899",
    "LHU 00008899",
    "LW 8899aabb",
    "LW.VAR 44556677",
    "LWL.LWR 778899aa",  // the word at data + 1
    "SB.SH 22331100",    // 11 at buf + 1, 2233 at buf + 2
    "SWL.SWR 34567800",  // 78 56 34 12 from buf + 5 on
    "SWL.SWR.2 00000012",
    "SZH 00007800",      // buf + 6 and buf + 7 cleared
    "SW.VAR 9abcdef0",
    // Not taken: BNE, BLEZ, BGEZ, BEQZ (bits 2, 4, 20, 40).
    "BRANCHES 00000066",
    "DELAY 00000005",
    "JAL 00000042",
    "JALR 00000600",
    "CALR 00008000",  // the argument 4000 set in the delay slot
    "BGEZAL 0000000a",
    "BLTZAL 0000000c",
    "FACT 000002d0",  // 6! = 720
    // IR = R * V0 / 1000 + TR: (-200 + 10, 100 + 20, 300 + 30).
    "MVMVA.IR1 fffffe10",
    "MVMVA.IR2 00000120",
    "MVMVA.IR3 00000330",
    "MVMVA.MAC1 fffffe10",
    "SWC2 fffffe10",
    "SQR.MAC2 00000010",  // 4 * 4
    "SQR.IR3 00000019",   // 5 * 5
    "END 00000000",
};

// Lines joined, so that a failure shows a diff.
std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class Emulator : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = PcsxrSession::MissingTools();
        if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
        session_ = std::make_unique<PcsxrSession>();
        ASSERT_EQ(session_->Problem(), "");
    }

    static std::string Program(const std::string& name) { return VEXA_EMULATOR_PROGRAMS "/" + name; }

    // Runs vexa in the scratch directory; the build must succeed.
    void Vexa(const std::string& args) {
        const CommandResult r = RunVexa(args, dir_.Path().string());
        ASSERT_EQ(r.exitCode, 0) << "vexa " << args << "\n" << r.out << r.err;
    }

    void ExpectRun(const std::string& exe, const std::vector<std::string>& expected) {
        const EmulatorRun run = session_->RunExe(dir_.File(exe), expected.back());
        EXPECT_TRUE(run.sawLastLine) << "no \"" << expected.back() << "\" from " << exe << "\n" << run.log;
        EXPECT_EQ(Text(run.From(expected.front())), Text(expected));
    }

    ScratchDir dir_;
    std::unique_ptr<PcsxrSession> session_;
};

// The header of a file, which must be consistent.
PsxExeHeader HeaderOf(const std::string& path) {
    const std::string bytes = ReadFile(path);
    const PsxExeCheck check = CheckPsxExe(bytes, bytes.size());
    EXPECT_TRUE(check.hasHeader && check.problems.empty()) << path;
    return check.header;
}

std::vector<std::string> Joined(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// A new EXE is the raw image behind a header written by hand, and it runs
// both as a file and booted from a CD image.
TEST_F(Emulator, NewExeRuns) {
    Vexa("build '" + Program("base.vexa") + "' -o base.bin --new");
    Vexa("build '" + Program("base.vexa") + "' -o base.exe --new --exe --entry start");
    const std::string image = ReadFile(dir_.File("base.bin"));
    PsxExeHeader h;
    h.pc0 = 0x80010008;  // start, after the two words of the idle loop
    h.tAddr = 0x80010000;
    h.tSize = 0x1800;    // the variables from 80011000, fewer than 800 bytes of them
    h.sAddr = 0x801FFFF0;
    h.region = "Sony Computer Entertainment Inc. for North America area";
    std::string expected = EncodePsxExeHeader(h) + image;
    ASSERT_LE(expected.size(), 0x2000u);
    expected.resize(0x2000, '\0');
    ASSERT_TRUE(ReadFile(dir_.File("base.exe")) == expected) << "base.exe is not the header and the image";
    ExpectRun("base.exe", kBaseLines);

    const std::string iso = session_->MakeCd(dir_.File("base.exe"));
    ASSERT_NE(iso, "") << session_->Problem();
    const EmulatorRun run = session_->RunCd(iso, kBaseLines.back());
    EXPECT_TRUE(run.sawLastLine) << run.log;
    EXPECT_EQ(Text(run.From(kBaseLines.front())), Text(kBaseLines));
}

// A project of two modules hooks the idle loop of that EXE from the free part
// of its loaded area.
TEST_F(Emulator, HookInsertedByAProjectRuns) {
    Vexa("build '" + Program("base.vexa") + "' -o base.exe --new --exe --entry start");
    const std::string before = ReadFile(dir_.File("base.exe"));
    ASSERT_EQ(before.substr(0x800 + 0xC00, 0x400), std::string(0x400, '\0')) << "the hook's place is not free";
    Vexa("build '" + Program("hook.prj") + "' -o base.exe --exe");
    EXPECT_EQ(HeaderOf(dir_.File("base.exe")).tSize, 0x1800u);
    // After END the idle loop jumps to the hook, which prints data = 8899AABB.
    ExpectRun("base.exe", Joined(kBaseLines, {"HOOK 8899aabb"}));
}

// An EXE loaded at 80020000 is patched by a source without a file_index.
TEST_F(Emulator, PatchWithoutFileIndexRuns) {
    Vexa("build '" + Program("at20.vexa") + "' -o at20.exe --new --exe");
    ExpectRun("at20.exe", {"AT20 00001111"});
    Vexa("build '" + Program("patch20.vexa") + "' -o at20.exe --exe");
    const PsxExeHeader h = HeaderOf(dir_.File("at20.exe"));
    EXPECT_EQ(h.tAddr, 0x80020000u);
    EXPECT_EQ(h.tSize, 0x800u);
    ExpectRun("at20.exe", {"PATCHED AT20 22223333"});
}

// Code and data far past the loaded area grow the EXE, and the emulator loads them.
TEST_F(Emulator, InsertThatGrowsTheExeRuns) {
    Vexa("build '" + Program("at20.vexa") + "' -o at20.exe --new --exe");
    Vexa("build '" + Program("grow.vexa") + "' -o at20.exe --exe");
    const PsxExeHeader h = HeaderOf(dir_.File("at20.exe"));
    // The new code at 8000 from t_addr, fewer than 800 bytes with its data.
    EXPECT_EQ(h.tSize, 0x8800u);
    EXPECT_EQ(ReadFile(dir_.File("at20.exe")).size(), 0x9000u);
    ExpectRun("at20.exe", {"AT20 00001111", "GROWN 5a5a5a5a"});
}

// The hook of the project above, patched inside the disc that boots the EXE
// (a file right after it on the disc), in the ISO and in its raw BIN/CUE
// made by vexa disc raw: each boots and prints what the hook prints, and the
// raw image boots unpatched as well.
TEST_F(Emulator, HookPatchedInsideTheDiscBoots) {
    if (!disc::DiscSupportBuilt()) GTEST_SKIP() << "this build has no disc support";
    Vexa("build '" + Program("base.vexa") + "' -o base.exe --new --exe --entry start");
    const std::string made = session_->MakeCd(dir_.File("base.exe"), {{"MAIN.TXT", std::string(5000, 'T')}});
    ASSERT_NE(made, "") << session_->Problem();
    dir_.Write("cd.iso", ReadFile(made));
    Vexa("disc raw cd.iso -o cd.bin");
    const CommandResult ls = RunVexa("disc ls cd.cue", dir_.Path().string());
    ASSERT_NE(ls.out.find("boot   /MAIN.EXE\n"), std::string::npos) << ls.out;

    EmulatorRun run = session_->RunCd(dir_.File("cd.cue"), kBaseLines.back());
    EXPECT_TRUE(run.sawLastLine) << "the raw image does not boot\n" << run.log;
    EXPECT_EQ(Text(run.From(kBaseLines.front())), Text(kBaseLines));

    const std::vector<std::string> hooked = Joined(kBaseLines, {"HOOK 8899aabb"});
    for (const char* image : {"cd.iso", "cd.cue"}) {
        Vexa("build '" + Program("hook.prj") + "' -o " + image + " --disc --exe");
        Vexa(std::string("disc check ") + image);
        run = session_->RunCd(dir_.File(image), hooked.back());
        EXPECT_TRUE(run.sawLastLine) << image << " does not run the hook\n" << run.log;
        EXPECT_EQ(Text(run.From(hooked.front())), Text(hooked)) << image;
    }
    // The file after the EXE is untouched.
    Vexa("disc extract cd.cue MAIN.TXT -o after.txt");
    EXPECT_EQ(ReadFile(dir_.File("after.txt")), std::string(5000, 'T'));
}

}  // namespace
}  // namespace vexa::test
