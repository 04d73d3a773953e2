// Module lists: reading, line ranges, the packet module text, and loading a project.
#include <gtest/gtest.h>

#include "files/project_list.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Gives the code of the error that Read throws, or 0 when it throws nothing. The thrown pointer
// refers to the list's own member, so it must not be deleted here.
int ReadError(PrjManager& list, const std::string& path) {
    try {
        list.Read(path);
    } catch (errPrjManager* e) {
        EXPECT_EQ(e, &list.error);
        return e->errorCode;
    }
    return 0;
}

// Leading spaces, line ends, empty lines and lines starting with ';' are dropped. A tab is not
// skipped, so "\t;tab" counts as a path, and the space after "trail" stays. A path with a drive
// letter is not joined to the list's directory.
TEST(ProjectList, ReadsPathsRelativeToTheList) {
    ScratchDir dir;
    PrjManager list;
    const std::string path =
        dir.Write("game.prj", "  src\\main.vexa\r\n; comment\n\n\t;tab\nD:\\lib\\util.vexa\ntrail \nlast");
    ASSERT_EQ(list.Read(path), 5u);
    const std::string base = dir.Path().string() + "/";
    EXPECT_EQ(list.EntryPath(0), base + "src\\main.vexa");
    EXPECT_EQ(list.EntryPath(1), base + "\t;tab");
    EXPECT_EQ(list.EntryPath(2), "D:\\lib\\util.vexa");
    EXPECT_EQ(list.EntryPath(3), base + "trail ");
    EXPECT_EQ(list.EntryPath(4), base + "last");
}

TEST(ProjectList, Errors) {
    ScratchDir dir;
    PrjManager list;
    EXPECT_EQ(ReadError(list, dir.File("none.prj")), 1);
    EXPECT_EQ(ReadError(list, dir.Write("empty.prj", "")), 2);
    EXPECT_EQ(ReadError(list, dir.Write("comments.prj", "  \n; x\n\n")), 2);
    std::string fifty, fiftyOne;
    // A comment after each module makes 100 lines out of 50 modules, which shows that the limit
    // counts modules and not lines.
    for (int i = 0; i < 50; ++i) fifty += std::string("m") + std::to_string(i) + ".vexa\n;c\n";
    EXPECT_EQ(list.Read(dir.Write("fifty.pkt", fifty)), 50u);
    EXPECT_EQ(ReadError(list, dir.Write("many.pkt", fifty + "extra.vexa\n")), 3);
    // The same list held 50 entries from the read before; a refused read leaves none of them
    // counted.
    EXPECT_EQ(list.entryCount, 0u);
    EXPECT_EQ(ReadError(list, dir.Write("long.prj", std::string(300, 'a') + ".vexa\n")), 4);
    EXPECT_EQ(ListErrorMessage(4, true), "Path in paket file is too long\r\n");
    EXPECT_EQ(ListErrorMessage(3, false), "Files limit in project is exceeded\r\n");
}

TEST(ProjectList, FindModuleByLine) {
    PrjManager list;
    list.entries = {{"a.vexa", 0, 9}, {"b.vexa", 10, 29}, {"c.vexa", 30, 34}};
    list.listPath = "game.prj";
    int32_t line = 15;
    EXPECT_EQ(list.FindModuleByLine(line), "b.vexa");
    EXPECT_EQ(line, 5);
    line = 12;
    EXPECT_EQ(list.FindModuleByLine(line), "b.vexa");
    EXPECT_EQ(line, 2);
    line = 99;
    EXPECT_EQ(list.FindModuleByLine(line), "game.prj");
    EXPECT_EQ(line, 99);
}

// The parts change order but keep their kind of separator. A leading slash leaves an empty first
// part, which ends up last and gives the trailing slash.
TEST(ProjectList, ReversedPathText) {
    EXPECT_EQ(ReversedPathText("C:\\games\\mod\\main.vexa"), "main.vexa\\mod\\games\\C:");
    EXPECT_EQ(ReversedPathText("main.vexa"), "main.vexa");
    EXPECT_EQ(ReversedPathText("/home/u/main.vexa"), "main.vexa/u/home/");
}

TEST(ProjectList, LoadsModulesWithTheirRanges) {
    ScratchDir dir;
    FreshBuild build;
    PrjManager list;
    // The last line has no newline, so the text has exactly n lines. Modules of 10, 20 and 5 lines
    // then cover 0 to 9, 10 to 29 and 30 to 34, 35 in all.
    auto lines = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += i + 1 < n ? "NOOP\n" : "NOOP";
        return text;
    };
    dir.Write("a.vexa", lines(10));
    dir.Write("b.vexa", lines(20));
    dir.Write("c.vexa", lines(5));
    EXPECT_EQ(LoadProjectSources(build.run, list, dir.Write("p.prj", "a.vexa\nb.vexa\nc.vexa\n")), 35u);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[1].firstLine, 10);
    EXPECT_EQ(list.entries[1].lastLine, 29);
    EXPECT_EQ(list.entries[2].firstLine, 30);
    EXPECT_EQ(list.entries[2].lastLine, 34);
}

TEST(ProjectList, FiftyModulesOfFifteenHundredLinesLoadAndBuild) {
    ScratchDir dir;
    std::string module;
    for (int i = 0; i < 1500; ++i) module += i + 1 < 1500 ? "SPU\n" : "SPU";
    std::string prj;
    for (int m = 0; m < 50; ++m) {
        const std::string name = std::string("m") + std::to_string(m) + ".vexa";
        dir.Write(name, module);
        prj += name + "\n";
    }
    TestApp t;
    // 50 modules of 1500 lines make 75000 instructions of 4 bytes each, hence the 300000 bytes.
    EXPECT_EQ(t.Build(dir.Write("big.prj", prj), dir.File("big.psx"), false),
              "Generation is over!\r\n300000 bytes was generated\r\n");
    // A 51st module is refused before any module is read: the missing module is never opened.
    EXPECT_EQ(t.Build(dir.Write("more.prj", prj + "missing.vexa\n"), dir.File("more.psx"), false),
              "Files limit in project is exceeded\r\n");
}

}  // namespace
}  // namespace vexa::test
