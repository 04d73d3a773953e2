// The single-instruction generator: words, markers and the generator messages.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vexa::test {
namespace {

// Runs single instructions through TestApp's Generate and compares the whole console text, whether
// that is an encoded word or error messages. One parameterized test body serves two tables of
// GenCase rows, one of accepted lines and one of rejected ones. Two plain tests cover what a row
// cannot express: the reversed byte order, and a second call on the same TestApp after a failed
// one.
struct GenCase {
    const char* text;
    // The complete expected output: the word in hexadecimal, the direction mark and the text
    // echoed with its leading spaces, or else one message per error. The closing \r\n belongs to
    // the comparison.
    const char* console;
};

// GoogleTest finds this overload through the namespace of GenCase, so it must stay beside the
// type. The quotes keep the empty and all-blank inputs visible in a report.
void PrintTo(const GenCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class GeneratorCases : public ::testing::TestWithParam<GenCase> {};

TEST_P(GeneratorCases, PrintsExactConsoleText) {
    TestApp t;
    EXPECT_EQ(t.Generate(GetParam().text), GetParam().console) << GetParam().text;
}

// Operands are hexadecimal. Short forms show the word they expand to: SUBI v1, 6 gives 2063fffa,
// an ADDI of -6, and INC v0 uses v0 as its source too. J 80010000 stores the address divided by
// four, 4000. The lowest immediate taken is -10000, whose low 16 bits are 0.
INSTANTIATE_TEST_SUITE_P(
    Words, GeneratorCases,
    ::testing::Values(GenCase{"ADDIU sp, sp, -4", "27bdfffc [F] ADDIU sp, sp, -4\r\n"},
                      GenCase{"NOOP", "00000000 [F] NOOP\r\n"}, GenCase{"noop", "00000000 [F] noop\r\n"},
                      GenCase{"  RET", "03e00008 [F]   RET\r\n"}, GenCase{"ADD t0, t1, t2", "012a4020 [F] ADD t0, t1, t2\r\n"},
                      GenCase{"LI v0, ffff", "3402ffff [F] LI v0, ffff\r\n"},
                      GenCase{"BEQ a0, a1, 5", "10850005 [F] BEQ a0, a1, 5\r\n"},
                      GenCase{"SPU", "27bdfffc [F] SPU\r\n"}, GenCase{"SPD", "27bd0004 [F] SPD\r\n"},
                      GenCase{"LMAX v0", "2402ffff [F] LMAX v0\r\n"}, GenCase{"LONE v0", "34020001 [F] LONE v0\r\n"},
                      GenCase{"LZR v0", "00001021 [F] LZR v0\r\n"}, GenCase{"INC v0", "20420001 [F] INC v0\r\n"},
                      GenCase{"INC v0, v0", "20420001 [F] INC v0, v0\r\n"},
                      GenCase{"INC v0, v1", "20620001 [F] INC v0, v1\r\n"}, GenCase{"NEG v0", "00021022 [F] NEG v0\r\n"},
                      GenCase{"NEG v0, v1", "00031022 [F] NEG v0, v1\r\n"},
                      GenCase{"SUBI v1, 6", "2063fffa [F] SUBI v1, 6\r\n"},
                      GenCase{"SRET 1c", "afbf001c [F] SRET 1c\r\n"},
                      GenCase{"LREG v1, 38", "8fa30038 [F] LREG v1, 38\r\n"},
                      GenCase{"J 80010000", "08004000 [F] J 80010000\r\n"},
                      GenCase{"SLL t0, t1, 1F", "000947c0 [F] SLL t0, t1, 1F\r\n"},
                      GenCase{"ADDI t0, t1, -10000", "21280000 [F] ADDI t0, t1, -10000\r\n"},
                      GenCase{"LW t0, -4(sp)", "8fa8fffc [F] LW t0, -4(sp)\r\n"},
                      GenCase{"ADD $t0,$t1,$t2", "012a4020 [F] ADD $t0,$t1,$t2\r\n"}));

// These rows sit just past the accepted limits: shift 20 is 32, one above 1F, and -10001 is one
// below -10000. Each bad register gets its own message, and a semicolon ends the operands, so t2
// behind it counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Errors, GeneratorCases,
    ::testing::Values(GenCase{"", "The instruction has not been entered\r\n"},
                      GenCase{"    ", "The instruction has not been entered\r\n"},
                      GenCase{"nop", "Instruction name syntax error\r\n"},
                      GenCase{"ADD T0, T1, T2", "Register 1 syntax error\r\nRegister 2 syntax error\r\nRegister 3 syntax error\r\n"},
                      GenCase{"ADD t0, T1, t2", "Register 2 syntax error\r\n"},
                      GenCase{"ADD t0, t1 ; t2", "Register 3 syntax error\r\n"},
                      GenCase{"LI v0, 10000", "Value is too large\r\n"},
                      GenCase{"J 80010002", "Value is too large\r\n"},
                      GenCase{"SLL t0, t1, 20", "Value is too large\r\n"},
                      GenCase{"ADDI t0, t1, -10001", "Value is too large\r\n"},
                      GenCase{"ADDI t0, t1, 10000", "Value is too large\r\n"},
                      GenCase{"ADDI t0, t1, 123456789", "Number syntax error\r\n"},
                      GenCase{"ADDI t0, t1, xyz", "Number syntax error\r\n"},
                      GenCase{"SPSU 6", "Value must be even\r\n"},
                      GenCase{"SPSU -4", "Step must be unsigned\r\n"},
                      GenCase{"CALR zz", "Register 1 syntax error\r\n"},
                      GenCase{"LW t0, (sp)", "Number syntax error\r\n"}));

// Only the four bytes of the word change order, 27bdfffc to fcffbd27; the echoed text stays as
// typed.
TEST(Generator, ReverseSwapsBytes) {
    TestApp t;
    EXPECT_EQ(t.Generate("ADDIU sp, sp, -4", Direction::Reverse), "fcffbd27 [R] ADDIU sp, sp, -4\r\n");
    EXPECT_EQ(t.Generate("JALR ra, t0", Direction::Reverse), "09f80001 [R] JALR ra, t0\r\n");
}

TEST(Generator, ErrorLeavesNoBuildStateBehind) {
    TestApp t;
    EXPECT_EQ(t.Generate("CALR zz"), "Register 1 syntax error\r\n");
    // Must run on the same TestApp as the failed call, since a fresh one could not show a leftover
    // register error.
    EXPECT_EQ(t.Generate("CALR t0"), "0100f809 [F] CALR t0\r\n");
}

}  // namespace
}  // namespace vexa::test
