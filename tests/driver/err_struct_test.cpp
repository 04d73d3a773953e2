// Message lines of the error record.
#include <gtest/gtest.h>

#include "isa/err_struct.h"

namespace vexa {
namespace {

// No separator is added, so each line end in the expected texts comes from the messages
// themselves.
std::string Joined(const errStruct& r) {
    std::string text;
    for (const std::string& line : FormatErrorMessages(r)) text += line;
    return text;
}

errStruct Build(int32_t line) {
    errStruct r;
    r.kind = kBuildError;
    r.line = line;
    return r;
}

TEST(ErrStruct, ResetState) {
    errStruct r;
    r.valueError = 3;
    r.name = "x";
    r.Reset();
    EXPECT_EQ(r.line, -1);
    EXPECT_EQ(r.argNumber, 1);
    EXPECT_EQ(r.valueError, 0);
    EXPECT_TRUE(r.name.empty());
}

TEST(ErrStruct, BuildGroupsInOrder) {
    errStruct r = Build(0);
    r.valueError = 2;
    r.reg2Error = 1;
    EXPECT_EQ(Joined(r), "Line 1 error\r\nNumber syntax error\r\nRegister 2 syntax error\r\n");

    // A listed instruction code ends the search, so valueError 4 adds no message here, although it
    // does in the next case.
    r = Build(4);
    r.instructionError = 1;
    r.valueError = 4;
    EXPECT_EQ(Joined(r), "Line 5 error\r\nInstruction name syntax error\r\n");

    r = Build(4);
    r.instructionError = 9;  // not listed: the search goes on
    r.valueError = 4;
    EXPECT_EQ(Joined(r), "Line 5 error\r\nValue is too large\r\n");

    r = Build(7);
    r.fileError = 1;
    EXPECT_EQ(Joined(r), "Input file is not exist\r\n");

    // With line -1 no numbered line is printed. The three register errors each give a message
    // instead of the first one ending the search.
    r = Build(-1);
    r.reg1Error = r.reg2Error = r.reg3Error = 1;
    r.stringError = 3;
    r.evenError = 1;
    EXPECT_EQ(Joined(r),
              "Unexpected end of a line\r\nAdress must be even\r\nRegister 1 syntax error\r\n"
              "Register 2 syntax error\r\nRegister 3 syntax error\r\n");
}

TEST(ErrStruct, NumbersAndNames) {
    errStruct r = Build(9);
    r.fileError = 8;
    // Unlike the line, argNumber is printed as it stands, so 3 stays 3.
    r.argNumber = 3;
    EXPECT_EQ(Joined(r), "Line 10 error\r\nIncluded file 3 is empty\r\n");

    r = Build(0);
    r.constantError = 2;
    r.name = "speed";
    EXPECT_EQ(Joined(r), "Line 1 error\r\nConstant name: speed, redefinition\r\n");

    r = Build(0);
    r.directiveError = 6;
    r.argNumber = 2;
    EXPECT_EQ(Joined(r), "Line 1 error\r\nShift arg 2 size error\r\n");
}

TEST(ErrStruct, GeneratorAndOtherKinds) {
    errStruct r;
    r.kind = kGeneratorError;
    r.constantError = 1;
    r.line = 5;
    EXPECT_EQ(Joined(r), "Number syntax error\r\n");

    // The record is reused, so the constant error must be cleared or its message would show up
    // again. File error 1 has another text here than under kBuildError.
    r.kind = kGeneratorError;
    r.constantError = 0;
    r.fileError = 1;
    r.reg3Error = 1;
    r.directiveError = 4;  // prints nothing for the generator
    EXPECT_EQ(Joined(r), "The instruction has not been entered\r\nRegister 3 syntax error\r\n");

    // The error fields are still set from the case above, yet an unknown kind prints just this one
    // text, without a line end.
    r.kind = 0;
    EXPECT_EQ(Joined(r), "Operation error, not define");
}

}  // namespace
}  // namespace vexa
