// Loading sources into the line store, walking it, and the path helpers.
#include <gtest/gtest.h>

#include "assembler/assembler.h"
#include "files/line_store.h"
#include "files/paths.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Gives back the record that LoadSource throws, so that a test can check single fields of it.
errStruct LoadError(Assembler& a, const std::string& path) {
    try {
        LoadSource(a, path);
    } catch (const errStruct& e) {
        return e;
    }
    // ADD_FAILURE marks the test as failed but goes on, which a function with a return value
    // needs; the fatal macros return without one.
    ADD_FAILURE() << "loaded " << path;
    return {};
}

// Without lastEnded the text stops right after the last word: two lines with "\n" give
// "NOOP\nNOOP".
std::string Lines(int count, const char* end, bool lastEnded) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "NOOP";
        if (i + 1 < count || lastEnded) text += end;
    }
    return text;
}

TEST(LineStore, CrLfBecomesLfAndALoneCrStays) {
    ScratchDir dir;
    Assembler a;
    // The empty text after the last line end is an entry of its own, so two ended lines count as
    // 3.
    EXPECT_EQ(LoadSource(a, dir.Write("a.vexa", "one\r\ntwo\rthree\n")), 3u);
    EXPECT_EQ(a.lines[0], "one");
    EXPECT_EQ(a.lines[1], "two\rthree");
    EXPECT_EQ(a.lines[2], "");
    EXPECT_EQ(a.err.name, dir.File("a.vexa"));

    EXPECT_EQ(LoadSource(a, dir.Write("b.vexa", "\r\n")), 2u);
    // Each call that returns false has moved past its line by itself, so two calls pass both empty
    // entries.
    EXPECT_TRUE(!NextLine(a) && !NextLine(a));
    EXPECT_EQ(a.skippedLines, 2u);
}

TEST(LineStore, FifteenHundredEntries) {
    ScratchDir dir;
    Assembler a;
    // 1500 ended lines make 1501 entries, one above the limit. Left open at the end they make
    // exactly 1500, as do 1499 ended ones.
    EXPECT_EQ(LoadError(a, dir.Write("ended.vexa", Lines(1500, "\r\n", true))).stringsLimit, 1);
    EXPECT_EQ(LoadSource(a, dir.Write("open.vexa", Lines(1500, "\r\n", false))), 1500u);
    EXPECT_EQ(LoadSource(a, dir.Write("ended1499.vexa", Lines(1499, "\n", true))), 1500u);
}

TEST(LineStore, MissingAndEmptyFiles) {
    ScratchDir dir;
    Assembler a;
    errStruct missing = LoadError(a, dir.File("none.vexa"));
    EXPECT_EQ(missing.fileError, 1);
    EXPECT_EQ(missing.line, -1);
    EXPECT_EQ(LoadError(a, dir.Write("empty.vexa", "")).fileError, 2);
}

TEST(LineStore, NextLineStripsSpacesAndSkipsComments) {
    ScratchDir dir;
    Assembler a;
    LoadSource(a, dir.Write("a.vexa", "   ;word\n\t;tab\n  # hash\n  NOOP"));
    EXPECT_FALSE(NextLine(a));
    EXPECT_EQ(a.lines[0], ";word");
    EXPECT_TRUE(NextLine(a));  // a tab is no space
    // After true the cursor stays on the line found, and the caller has to move it on.
    ++a.cursor;
    EXPECT_FALSE(NextLine(a));
    EXPECT_TRUE(NextLine(a));
    EXPECT_EQ(a.lines[3], "NOOP");
    // Only ";word" and "# hash" are counted; the line that starts with a tab was returned as a
    // normal one.
    EXPECT_EQ(a.skippedLines, 2u);
}

TEST(Paths, WindowsRulesWithPosixSeparators) {
    EXPECT_EQ(DirectoryOf("C:\\work\\main.vexa"), "C:\\work\\");
    EXPECT_EQ(FileNameOf("C:\\work\\main.vexa"), "main.vexa");
    EXPECT_EQ(DirectoryOf("main.vexa"), "");
    EXPECT_EQ(FileNameOf("main.vexa"), "main.vexa");
    // The last separator of either kind ends the directory, even when both occur in one path.
    EXPECT_EQ(DirectoryOf("/home/u/src\\mod.vexa"), "/home/u/src\\");
    // A drive letter is enough to be absolute, even without a separator after it, while a leading
    // backslash alone is not.
    EXPECT_TRUE(IsAbsolutePath("D:table.bin"));
    EXPECT_TRUE(IsAbsolutePath("/abs/table.bin"));
    EXPECT_FALSE(IsAbsolutePath("\\rooted\\table.bin"));
    EXPECT_FALSE(IsAbsolutePath("data\\table.bin"));
    EXPECT_EQ(NativePath("data\\table.bin"), "data/table.bin");
    std::string line = "  \tx ";
    EXPECT_TRUE(StripLeadingSpaces(line));
    EXPECT_EQ(line, "\tx ");
    std::string blank = "   ";
    EXPECT_FALSE(StripLeadingSpaces(blank));
}

TEST(Paths, RelativeIncludedFileFollowsTheInputDirectory) {
    ScratchDir dir;
    dir.Write("data/table.bin", "ABCD");
    TestApp t;
    // The table's path is relative and written with a backslash; it has to be found next to
    // main.vexa, not in the working directory.
    const std::string input = dir.Write("main.vexa", "binc table \"data\\table.bin\";\nNOOP\n");
    EXPECT_EQ(t.Build(input, dir.File("out.psx"), false), "Generation is over!\r\n8 bytes was generated\r\n");
    // The 8 bytes are one zero word for NOOP and the four of the table, which follows the code
    // although it is declared first.
    EXPECT_EQ(ReadFile(dir.File("out.psx")), Words({0}) + "ABCD");
}

}  // namespace
}  // namespace vexa::test
