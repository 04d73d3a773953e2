// vexa build's warnings and notes on standard error: each with the console
// text on standard output and the exit status left as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// One run of the build command on a single source, with the exact results expected from it. The
// strings are compared whole, so a changed word, a missing line or an extra warning fails the
// case.
struct AdviceCase {
    // Printed with a failed expectation, the one sign of which row of the table broke.
    const char* name;
    // Written as a.vexa. Lines and columns in the expected messages count from 1 in this text: in
    // "dword d1 5;" on the second line the name starts at column 7, hence a.vexa:2:7.
    const char* source;
    // Added after the source's name on the command line. A row that holds "-o " chooses its own
    // output file; the others get o.psx.
    const char* options;
    // Warnings alone leave it at 0. A row with both warnings and an error, such as the one that
    // jumps to add7, expects 1.
    int exitCode;
    // The console text must not depend on the switches that silence messages: the three rows with
    // NOP expect the same two lines here, whatever their options.
    const char* out;
    // Standard error in its full order, each note after the message it belongs to. An empty string
    // demands silence. The rows with NOP show the steps: error and note by default, the error
    // alone with --no-warnings, nothing once --diagnostics none is added.
    const char* err;
};

// Numbers in the sources are hexadecimal, so a step of -16 is reported as -22 in decimal. The rows
// on halves use addresses whose low half has its top bit set. For 0x80019000, _hd is 0x8001 and
// _hi is 0x8002, one more to make up for a low half added as a negative number. ORI does not
// extend the sign, so _hi with ORI makes 0x80029000; LW does, so _hd with LW makes 0x80010000 -
// 0x7000 = 0x80009000. Pairing _hd with ORI, or _hi with ADDIU, gives the right address and no
// warning.
const AdviceCase kCases[] = {
    {"name that reads as a number",
     "code_start 80010000\ndword d1 5;\nLW t0, d1\n", "--new", 0,
     "Generation is over!\n8 bytes was generated\n",
     "a.vexa:2:7: warning: variable name 'd1' reads as the hexadecimal number 0xd1 (209), so it can never be used: "
     "every 'd1' in an operand is that number\n"},
    {"label and constants that read as numbers",
     "code_start 80010000\nconst beef 5, ok 6;\nadd7: NOOP\nJ add7\nNOOP\n", "--new", 1,
     "Line 4 error\nAdress must be even\n",
     "a.vexa:2:7: warning: constant name 'beef' reads as the hexadecimal number 0xbeef (48879), so it can never be "
     "used: every 'beef' in an operand is that number\n"
     "a.vexa:3:1: warning: label name 'add7' reads as the hexadecimal number 0xadd7 (44503), so it can never be used: "
     "every 'add7' in an operand is that number\n"
     "a.vexa:4:3: error: Adress must be even\n"
     "a.vexa:4:3: note: \"even\" means a multiple of 4 here\n"},
    {"load and store of another width",
     "code_start 80010000\nword counter 5;\nbyte flag 1;\nstring title \"ab\";\n"
     "LW t0, counter\nNOOP\nSH t0, flag\nLB t1, title\nLHU t2, counter\nSZW flag_lo(t0)\n", "--new", 0,
     "Generation is over!\n46 bytes was generated\n",
     "a.vexa:5:8: warning: LW reads 4 bytes of 'counter', a word variable of 2 bytes\n"
     "a.vexa:2:6: note: 'counter' is declared here\n"
     "a.vexa:7:8: warning: SH writes 2 bytes of 'flag', a byte variable of 1 byte\n"
     "a.vexa:3:6: note: 'flag' is declared here\n"
     "a.vexa:10:5: warning: SZW writes 4 bytes of 'flag', a byte variable of 1 byte\n"
     "a.vexa:3:6: note: 'flag' is declared here\n"},
    {"high and low halves that do not pair",
     "code_start 80010000\nvariables 80019000\ndword buf 0;\ndword ok 0;\n"
     "LUI t0, buf_hi\nORI t0, t0, buf_lo\nLUI t1, buf_hd\nLW t2, buf_lo(t1)\nLUI t3, buf_hd\nORI t3, t3, buf_lo\n"
     "LUI t4, buf_hi\nADDIU t4, t4, buf_lo\n", "--new", 0,
     "Generation is over!\n32 bytes was generated\n8 bytes of variables was generated\n",
     "a.vexa:6:13: warning: LUI with 'buf_hi' and ORI with 'buf_lo' make 0x80029000, not 0x80019000: _hi counts on a "
     "low half that is added; pair ORI with _hd\n"
     "a.vexa:5:9: note: the LUI with 'buf_hi' is here\n"
     "a.vexa:8:8: warning: LUI with 'buf_hd' and LW with 'buf_lo' make 0x80009000, not 0x80019000: the low half is "
     "added with its sign; pair it with _hi\n"
     "a.vexa:7:9: note: the LUI with 'buf_hd' is here\n"},
    {"halves of LI and LA",
     "code_start 80010000\nconst k 12348000;\nLUI a0, k_hd\nLA a0, k_lo\nLUI a1, k_hi\nLI a1, k_lo\n"
     "LUI a2, k_hi\nLA a2, k_lo\nLUI a3, k_hd\nLI t0, a3, k_lo\n", "--new", 0,
     "Generation is over!\n32 bytes was generated\n",
     "a.vexa:4:8: warning: LUI with 'k_hd' and LA with 'k_lo' make 0x12338000, not 0x12348000: the low half is added "
     "with its sign; pair it with _hi\n"
     "a.vexa:3:9: note: the LUI with 'k_hd' is here\n"
     "a.vexa:6:8: warning: LUI with 'k_hi' and LI with 'k_lo' make 0x12358000, not 0x12348000: _hi counts on a low "
     "half that is added; pair LI with _hd\n"
     "a.vexa:5:9: note: the LUI with 'k_hi' is here\n"},
    {"numbers as offsets that name a variable",
     "code_start 80010000\nbyte 10 1;\nLW t0, 10(t1)\nNOOP\nLB t1, 10(t1)\nSZH 10(t0)\n", "--new", 0,
     "Generation is over!\n17 bytes was generated\n",
     "a.vexa:2:6: warning: variable name '10' reads as the hexadecimal number 0x10 (16), so it can never be used: "
     "every '10' in an operand is that number\n"
     "a.vexa:3:8: warning: LW reads 4 bytes of '10', a byte variable of 1 byte\n"
     "a.vexa:2:6: note: '10' is declared here\n"
     "a.vexa:6:5: warning: SZH writes 2 bytes of '10', a byte variable of 1 byte\n"
     "a.vexa:2:6: note: '10' is declared here\n"},
    {"halves with an instruction between them",
     "code_start 80010000\nvariables 80019000\ndword buf 0;\n"
     "LUI t0, buf_hi\nNOOP\nORI t0, t0, buf_lo\nLUI t1, buf_hi\nl: ORI t1, t1, buf_lo\n", "--new", 0,
     "Generation is over!\n20 bytes was generated\n4 bytes of variables was generated\n",
     "a.vexa:8:16: warning: LUI with 'buf_hi' and ORI with 'buf_lo' make 0x80029000, not 0x80019000: _hi counts on a "
     "low half that is added; pair ORI with _hd\n"
     "a.vexa:7:9: note: the LUI with 'buf_hi' is here\n"},
    {"labels that end like a half, named before they are defined",
     "code_start 80010000\nconst back 12345678;\nok_hd: NOOP\nLA t0, back_hi\nLI t1, later_lo\nBEQZ t2, skip_hd\n"
     "LW t3, ok_hd(t4)\nNOOP\nback_hi: NOOP\nlater_lo: NOOP\nskip_hd: NOOP\n", "--new", 0,
     "Generation is over!\n36 bytes was generated\n",
     "a.vexa:9:1: warning: label 'back_hi' is named before it is defined: a line read before then cannot know the name "
     "and takes it for a half of 'back', one word without the label's address; define the label before its first use "
     "or give it a name that does not end in _lo, _hi or _hd\n"
     "a.vexa:4:8: note: 'back_hi' is named here before it is defined\n"
     "a.vexa:10:1: warning: label 'later_lo' is named before it is defined: a line read before then cannot know the "
     "name and takes it for a half of 'later', one word without the label's address; define the label before its "
     "first use or give it a name that does not end in _lo, _hi or _hd\n"
     "a.vexa:5:8: note: 'later_lo' is named here before it is defined\n"},
    {"stack steps that are not multiples of 8: a decimal-looking number, a constant; not SPU",
     "code_start 80010000\nconst frame 14;\nADDIU sp, sp, -16\nSPU\nADDIU sp, sp, -18\nADDIU sp, sp, frame\n",
     "--new", 0, "Generation is over!\n16 bytes was generated\n",
     "a.vexa:3:15: warning: ADDIU sp, sp moves the stack pointer by -0x16 (-22 in decimal), which is not a multiple of 8; "
     "numbers are hexadecimal here\n"
     "a.vexa:6:15: warning: ADDIU sp, sp moves the stack pointer by 0x14 (20 in decimal), which is not a multiple of 8; "
     "numbers are hexadecimal here\n"},
    {"jumps and branches in delay slots, within lines read alone and across labels",
     "code_start 80010000\nJ 80010000\nJR ra\nBEQ v0, v1, 4\nNOOP\nl: JR ra\nJ l\nNOOP\nJ l\n  JR ra\nNOOP\n",
     "--new", 0, "Generation is over!\n40 bytes was generated\n",
     "a.vexa:3:1: warning: a jump or branch in the delay slot of the jump or branch before it does not run as written; "
     "put a NOOP between them\n"
     "a.vexa:4:1: warning: a jump or branch in the delay slot of the jump or branch before it does not run as written; "
     "put a NOOP between them\n"
     "a.vexa:7:1: warning: a jump or branch in the delay slot of the jump or branch before it does not run as written; "
     "put a NOOP between them\n"
     "a.vexa:10:3: warning: a jump or branch in the delay slot of the jump or branch before it does not run as written; "
     "put a NOOP between them\n"},
    {"branch offsets that wrap, as a number and as a constant",
     "code_start 80010000\nconst k 9000;\nBEQ v0, v1, -9000\nNOOP\nBNE v0, v1, k\nNOOP\nBEQ v0, v1, -8000\nNOOP\n",
     "--new", 0, "Generation is over!\n24 bytes was generated\n",
     "a.vexa:3:13: warning: the branch offset -0x9000 is outside -0x8000 to 0x7FFF and is kept as its low 16 bits, "
     "0x7000, which branches elsewhere\n"
     "a.vexa:5:13: warning: the branch offset 0x9000 is outside -0x8000 to 0x7FFF and is kept as its low 16 bits, "
     "-0x7000, which branches elsewhere\n"},
    {"word and dword variables at addresses that are not multiples of their size",
     "code_start 80010000\nbyte flag 1;\nword count 2;\nbyte pad 0;\ndword total 3;\nNOOP\n", "--new", 0,
     "Generation is over!\n12 bytes was generated\n",
     "a.vexa:3:6: warning: word variable 'count' lies at 0x80010005, which is not a multiple of 2: a load or store of "
     "its size there is an address error\n"},
    {"an escape in a string", "code_start 80010000\nstring s \"a\\nb\", t \"a\\b\";\nNOOP\n", "--new", 0,
     "Generation is over!\n13 bytes was generated\n",
     "a.vexa:2:12: warning: the string holds '\\n', which is the two characters '\\' and 'n' here: strings have no "
     "escapes\n"},
    {"an @ target that is no word's", "code_start 80010000\nBEQ v0, v1, @80010002\nNOOP\nBNE v0, v1, @80010004\nNOOP\n",
     "--new", 0, "Generation is over!\n16 bytes was generated\n",
     "a.vexa:2:13: warning: the branch target '@80010002' is not a multiple of 4: a branch goes to a word, so it lands "
     "elsewhere\n"},
    {"a register where a number was meant", "code_start 80010000\nLI t2, a0\n", "--new", 1,
     "Line 2 error\nNumber syntax error\n",
     "a.vexa:2:8: error: Number syntax error\n"
     "a.vexa:2:8: note: 'a0' is read as the register a0, not as a number; write 0a0 for the number A0\n"},
    {"variables over the code",
     "code_start 80010000\nvariables 80010004\ndword v 0;\nNOOP\nNOOP\n", "--new", 0,
     "Generation is over!\n8 bytes was generated\n4 bytes of variables was generated\n",
     "a.vexa: warning: the variables at 0x80010004 to 0x80010008 lie over the code at 0x80010000 to 0x80010008, and "
     "are written over it\n"},
    {"variables start 0 in its segment, so they follow the code",
     "variables 80000000\nbyte v 41;\nNOOP\nNOOP\n", "--new", 0,
     "Generation is over!\n9 bytes was generated\n", ""},
    {"warnings silenced", "code_start 80010000\ndword d1 5;\n", "--new --no-warnings", 0,
     "Generation is over!\n4 bytes was generated\n", ""},
    {"tab", "code_start 80010000\n\tADDIU t0, t0, 1\n", "--new", 1, "Line 2 error\nInstruction name syntax error\n",
     "a.vexa:2:1: error: Instruction name syntax error\n"
     "a.vexa:2: note: the line holds a tab; only spaces separate the words of a line\n"},
    {"byte-order mark", "\xEF\xBB\xBF" "code_start 80010000\n", "--new", 1,
     "Line 1 error\nInstruction name syntax error\n",
     "a.vexa:1:1: error: Instruction name syntax error\n"
     "a.vexa:1: note: the file begins with a UTF-8 byte-order mark; save it without one\n"},
    {"GNU mnemonic", "code_start 80010000\nNOP\n", "--new", 1, "Line 2 error\nInstruction name syntax error\n",
     "a.vexa:2:1: error: Instruction name syntax error\n"
     "a.vexa:2: note: 'NOP' is not an instruction here; write NOOP\n"},
    {"lower-case mnemonic", "code_start 80010000\naddu t0, t1, t2\n", "--new", 1,
     "Line 2 error\nInstruction name syntax error\n",
     "a.vexa:2:1: error: Instruction name syntax error\n"
     "a.vexa:2: note: mnemonics are upper case: write ADDU for 'addu'\n"},
    {"GNU registers", "code_start 80010000\nADDU $2, zero, s8\n", "--new --diagnostics gnu", 1,
     "Line 2 error\nRegister 1 syntax error\nRegister 2 syntax error\nRegister 3 syntax error\n",
     "a.vexa:2:6: error: Register 1 syntax error; Register 2 syntax error; Register 3 syntax error\n"
     "a.vexa:2: note: '$2' is not a register name here; write v0\n"
     "a.vexa:2: note: 'zero' is not a register name here; write zr\n"
     "a.vexa:2: note: 's8' is not a register name here; write fp\n"},
    {"decimal-looking number", "code_start 80010000\nbyte count 200;\n", "--new", 1,
     "Line 2 error\nValue exceeds the size of a variable\n",
     "a.vexa:2:12: error: Value exceeds the size of a variable\n"
     "a.vexa:2: note: '200' is read as hexadecimal (512 in decimal): numbers are hexadecimal only; write c8 for "
     "decimal 200\n"},
    {"missing file to insert into", "code_start 80010000\nNOOP\n", "-o none.psx", 1, "Output file is not exist\n",
     "none.psx: error: Output file is not exist\n"
     "vexa: none.psx: No such file or directory\n"
     "none.psx: note: there is no file none.psx to insert into; --new writes a new file\n"},
    {"notes silenced", "code_start 80010000\nNOP\n", "--new --no-warnings", 1,
     "Line 2 error\nInstruction name syntax error\n", "a.vexa:2:1: error: Instruction name syntax error\n"},
    {"errors silenced too", "code_start 80010000\nNOP\n", "--new --no-warnings --diagnostics none", 1,
     "Line 2 error\nInstruction name syntax error\n", ""},
};

// Runs the rows one after another through the real command and checks its exit status and both
// output streams, so a message that moves from one stream to the other fails twice.
TEST(BuildAdvice, WarningsAndNotesGoToStandardError) {
    for (const AdviceCase& c : kCases) {
        // Made inside the loop so that a row starts without the output of the row before. The row
        // that expects none.psx to be missing depends on this.
        ScratchDir dir;
        dir.Write("a.vexa", c.source);
        const std::string options = c.options;
        // The default output goes in front of the row's options: "build a.vexa -o o.psx --new".
        // For the row with "-o none.psx" nothing is put in, since a second output name would
        // change what is tested.
        const CommandResult r =
            RunVexa(std::string("build a.vexa ") + (options.find("-o ") == std::string::npos ? "-o o.psx " : "") + options,
                    dir.Path().string());
        // EXPECT rather than ASSERT, so one failing row still shows all three differences and the
        // later rows still run.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
}

// A note names the module of its own place.
TEST(BuildAdvice, WarningsNameTheModuleAndItsLine) {
    // Two modules that use each other's names: a.vexa jumps to a label of b.vexa, and b.vexa
    // stores to a variable of a.vexa. A place is therefore right only if it carries the module it
    // was found in.
    ScratchDir dir;
    dir.Write("a.vexa", "code_start 80010000\nJAL start\nNOOP\nword flags 0;\n");
    // Three findings in line order: bad consists of hexadecimal digits, SW writes 4 bytes to a
    // word of 2, and SB writes 1 byte to a word of 2. The names start, w and flags hold other
    // letters, so they bring no warning about numbers.
    dir.Write("b.vexa", "NOOP\nstart: NOOP\nbad: NOOP\nword w 0;\nSW t0, w\nSB t0, flags\n");
    dir.Write("p.prj", "a.vexa\nb.vexa\n");
    const CommandResult r = RunVexa("build p.prj -o o.psx --new", dir.Path().string());
    EXPECT_EQ(r.exitCode, 0);
    // The first note stays in b.vexa with w, while the second goes back to a.vexa, where flags is
    // declared. Line numbers start again in each module rather than running on through the
    // project.
    EXPECT_EQ(r.err,
              "b.vexa:3:1: warning: label name 'bad' reads as the hexadecimal number 0xbad (2989), so it can never be "
              "used: every 'bad' in an operand is that number\n"
              "b.vexa:5:8: warning: SW writes 4 bytes of 'w', a word variable of 2 bytes\n"
              "b.vexa:4:6: note: 'w' is declared here\n"
              "b.vexa:6:8: warning: SB writes 1 byte of 'flags', a word variable of 2 bytes\n"
              "a.vexa:4:6: note: 'flags' is declared here\n");
}

// Enough modules for them to be searched side by side: the warnings still
// come in store order, the variables' among the modules' own.
TEST(BuildAdvice, WarningsOfManyModulesComeInStoreOrder) {
    // Builds the sources and the expected text in the same loop, so the order of the list is also
    // the order the warnings must come in.
    ScratchDir dir;
    std::string list;
    std::string expected;
    // The part of a label's warning that follows "warning: ". For i = 0 the name is bad0 and the
    // value 47824; for i = 11 they are badb and 47835.
    const auto label = [](unsigned i) {
        const unsigned value = 0xbad0 + i;
        // Room for the four digits and the terminator. With i below 12 the last digit stays within
        // 0 to b, so no name grows longer.
        char name[8];
        std::snprintf(name, sizeof name, "%x", value);
        return "label name '" + std::string(name) + "' reads as the hexadecimal number 0x" + name + " (" +
               std::to_string(value) + "), so it can never be used: every '" + name + "' in an operand is that number\n";
    };
    for (unsigned i = 0; i < 12; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "m%02u.vexa", i);
        char name[8];
        // Must be the same value as in the lambda above, or the label written to the source and
        // the one in the expected text part ways.
        std::snprintf(name, sizeof name, "%x", 0xbad0 + i);
        std::string source = i == 0 ? "code_start 80010000\n" : "NOOP\n";
        const std::string where = std::string(file) + ":";
        if (i == 6) {
            source = "word w6 0;\nSW t0, w6\n";
            expected += where + "2:8: warning: SW writes 4 bytes of 'w6', a word variable of 2 bytes\n";
            expected += where + "1:6: note: 'w6' is declared here\n";
            expected += where + "3:1: warning: " + label(i);
        } else if (i == 9) {
            source = "dword d9 0;\n";
            // d9 gives two warnings at one place, first for its name and then for its address. The
            // address follows from the whole project: the first module has 4 bytes of code, m06
            // has 12 because its SW takes two words, m09 has 4 and the other nine have 8 each, 92
            // in all or 0x5C. The 2 bytes of w6 come next, so d9 lies at 0x8001005E. Changing the
            // code of any module here changes that number.
            expected += where + "1:7: warning: variable name 'd9' reads as the hexadecimal number 0xd9 (217), so it can "
                                "never be used: every 'd9' in an operand is that number\n";
            // After the code and w6, so at no multiple of 4.
            expected += where + "1:7: warning: dword variable 'd9' lies at 0x8001005E, which is not a multiple of 4: a "
                                "load or store of its size there is an address error\n";
            expected += where + "2:1: warning: " + label(i);
        } else {
            expected += where + "2:1: warning: " + label(i);
        }
        // The label comes last in each source, so its warning is also the last one of its module.
        dir.Write(file, source + name + ": NOOP\n");
        list += std::string(file) + "\n";
    }
    dir.Write("p.prj", list);
    const CommandResult r = RunVexa("build p.prj -o o.psx --new", dir.Path().string());
    EXPECT_EQ(r.exitCode, 0);
    // One comparison of the whole text: warnings that are right but come in another order fail as
    // well.
    EXPECT_EQ(r.err, expected);
}

// The modules are searched for warnings while their code is written; a fault
// after that (a patch read at the end) still gives only the warnings that
// need no final symbols: the halves that do not pair are left out.
TEST(BuildAdvice, AFaultAfterTheCodeKeepsOnlyTheWarningsOfAFailedBuild) {
    // Plants one finding of each kind and then a fault: m03 holds halves that do not pair, m05 a
    // label that reads as a number, and m11 a patch that names an unknown constant.
    ScratchDir dir;
    std::string list;
    for (unsigned i = 0; i < 12; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "m%02u.vexa", i);
        // Set anew on each pass, so a module without a case of its own is a single NOOP.
        const char* source = "NOOP\n";
        // The variables start at 0x80019000, whose low half has its top bit set. That makes the
        // pair in m03 wrong; at an address such as 0x80011000 both kinds of high half would be
        // equal and there would be nothing to leave out.
        if (i == 0) source = "code_start 80010000\nvariables 80019000\ndword buf 0;\nNOOP\n";
        // In a build that succeeds this pair is reported as making 0x80029000, so its absence
        // below is what the test is about.
        if (i == 3) source = "LUI t0, buf_hi\nORI t0, t0, buf_lo\n";
        // This warning depends on the spelling of the name alone, so it is still given when the
        // build fails.
        if (i == 5) source = "bad: NOOP\n";
        if (i == 11) source = "NOOP\nptcw 80010010 nothere\n";
        dir.Write(file, source);
        list += std::string(file) + "\n";
    }
    dir.Write("p.prj", list);
    // Without --new the build inserts into a file that must exist; if it did not, the run would
    // end with the error for a missing output file instead of the one wanted here.
    dir.Write("o.psx", std::string(64, '\0'));
    const CommandResult r = RunVexa("build p.prj -o o.psx", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    // In a project the console text names the module and leaves a blank line before the error. The
    // warning for m05 does not show up here.
    EXPECT_EQ(r.out, "m11.vexa\n\nLine 2 error\nConstant name is not define\n");
    // The warning comes before the error, in the order of the modules, and nothing from m03 stands
    // ahead of it.
    EXPECT_EQ(r.err,
              "m05.vexa:1:1: warning: label name 'bad' reads as the hexadecimal number 0xbad (2989), so it can never be "
              "used: every 'bad' in an operand is that number\n"
              "m11.vexa:2:15: error: Constant name is not define\n"
              "m11.vexa:2:15: note: 'nothere' is not defined\n");
    // The failed build must leave the existing output as it was, with the same 64 bytes and the
    // same length.
    EXPECT_EQ(ReadFile(dir.File("o.psx")), std::string(64, '\0'));
}

}  // namespace
}  // namespace vexa::test
