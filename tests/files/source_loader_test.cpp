// Loading sources into the line store, walking it, and the path helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "files/source_loader.h"
#include "files/paths.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Loads each source into a build of its own, as every build starts; the last
// one's values stay for the checks.
struct Loader {
    uint32_t Load(const std::string& path) {
        build = std::make_unique<FreshBuild>();
        return LoadSource(build->run, path);
    }
    const BuildResult& Result() const { return build->result; }
    const errStruct& Err() const { return build->run.err; }
    std::unique_ptr<FreshBuild> build;
};

errStruct LoadError(Loader& a, const std::string& path) {
    try {
        a.Load(path);
    } catch (const errStruct& e) {
        return e;
    }
    ADD_FAILURE() << "loaded " << path;
    return {};
}

std::string Lines(int count, const char* end, bool lastEnded) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "NOOP";
        if (i + 1 < count || lastEnded) text += end;
    }
    return text;
}

// The statements of a loaded module as "line kind text" strings; a run of
// lines encoded when they were read as "line W<lines>:<words>".
std::vector<std::string> StatementTexts(const BuildResult& a) {
    std::vector<std::string> out;
    for (const SourceModule& module : a.modules) {
        for (const Statement& s : module.statements) {
            if (s.kind == StatementKind::Words) {
                const WordRun& run = module.runs.at(s.offset);
                out.push_back(std::to_string(module.StoreLine(s)) + " W" + std::to_string(run.lines) + ":" +
                              std::to_string(run.words));
                continue;
            }
            const char kind = s.kind == StatementKind::Directive ? 'D' : s.kind == StatementKind::Label ? 'L' : 'I';
            out.push_back(std::to_string(module.StoreLine(s)) + " " + kind + std::to_string(s.index) + " " +
                          std::string(module.TextOf(s)));
        }
    }
    return out;
}

TEST(LineStore, CrLfBecomesLfAndALoneCrStays) {
    ScratchDir dir;
    Loader a;
    EXPECT_EQ(a.Load(dir.Write("a.vexa", "one\r\ntwo\rthree\n")), 3u);
    EXPECT_EQ(StatementTexts(a.Result()), (std::vector<std::string>{"0 I110 one", "1 I110 two\rthree"}));
    // Only the texts that the passes read are kept, without their line ends.
    EXPECT_EQ(a.Result().modules.at(0).texts, "onetwo\rthree");
    EXPECT_EQ(a.Err().name, dir.File("a.vexa"));

    EXPECT_EQ(a.Load(dir.Write("b.vexa", "\r\n")), 2u);
    EXPECT_TRUE(a.Result().modules.at(0).statements.empty());
    EXPECT_EQ(a.Result().modules.at(0).provisionalWords, 0u);
}

TEST(LineStore, FifteenHundredEntries) {
    ScratchDir dir;
    Loader a;
    EXPECT_EQ(LoadError(a, dir.Write("ended.vexa", Lines(1500, "\r\n", true))).stringsLimit, 1);
    EXPECT_EQ(a.Load(dir.Write("open.vexa", Lines(1500, "\r\n", false))), 1500u);
    EXPECT_EQ(a.Load(dir.Write("ended1499.vexa", Lines(1499, "\n", true))), 1500u);
}

TEST(LineStore, MissingAndEmptyFiles) {
    ScratchDir dir;
    Loader a;
    errStruct missing = LoadError(a, dir.File("none.vexa"));
    EXPECT_EQ(missing.fileError, 1);
    EXPECT_EQ(missing.line, -1);
    EXPECT_EQ(LoadError(a, dir.Write("empty.vexa", "")).fileError, 2);
}

TEST(LineStore, StatementsSkipSpacesAndComments) {
    ScratchDir dir;
    Loader a;
    a.Load(dir.Write("a.vexa", "   ;word\n\t;tab\n  # hash\n  NOOP"));
    // A tab is no space: that line is an instruction whose mnemonic is unknown.
    EXPECT_EQ(StatementTexts(a.Result()), (std::vector<std::string>{"1 I110 \t;tab", "3 W1:1"}));
    EXPECT_EQ(a.Result().modules.at(0).provisionalWords, 2u);
}

TEST(LineStore, LabelsDirectivesAndOperands) {
    ScratchDir dir;
    Loader a;
    a.Load(dir.Write("a.vexa",
                            "a: b:NOOP\nLI: x\nlbl:  ; only\nconst k 1;\nx: const k 2;\nLW t0, a:b(t1)\n"
                            "ADD t0,t1,t2\n\tc: NOOP"));
    // A tab is no separator of tokens: the label of the last line is "\tc".
    // Lines of registers and numbers are encoded at once; a label ends a run.
    EXPECT_EQ(StatementTexts(a.Result()), (std::vector<std::string>{
                                     "0 L0 a", "0 L0 b", "0 W1:1", "1 L0 LI", "1 I110 x", "2 L0 lbl", "3 D0 k 1;",
                                     "4 L0 x", "4 I110 const k 2;", "5 I55 t0, a:b(t1)", "6 W1:1", "7 L0 \tc",
                                     "7 W1:1"}));
    // Every line that is neither blank, comment nor directive counts one word
    // before the address pass.
    EXPECT_EQ(a.Result().modules.at(0).provisionalWords, 7u);
}

TEST(LineStore, AnAbsoluteTargetWaitsWhereverItFallsInTheText) {
    // The reader looks for LF and '@' eight bytes at a time: each shift puts
    // the line ends and the '@' of the lines at other places of those chunks,
    // the '@' of line 1 in the chunk of line 0's LF, and the last line (no LF)
    // partly or wholly past the last whole chunk. An '@' in an operand that
    // is read fails as a number anyway; one in a comment must still keep the
    // line for the passes.
    ScratchDir dir;
    Loader a;
    for (int shift = 0; shift < 16; ++shift) {
        const std::string text =
            std::string(static_cast<size_t>(shift), ' ') + "NOOP\n@\nBEQ t0, t1, 4\nBEQ t0, t1, @80010010\nJR ra ; @ and more words\nJ 8\nJR ra ; @";
        a.Load(dir.Write("a.vexa", text));
        EXPECT_EQ(StatementTexts(a.Result()), (std::vector<std::string>{"0 W1:1", "1 I110 @", "2 W1:1", "3 I0 t0, t1, @80010010",
                                                               "4 I80 ra ; @ and more words", "5 W1:1", "6 I80 ra ; @"}))
            << "shift " << shift;
    }
}

// The reader takes the length of a line's mnemonic from the first sixteen
// bytes it searches for the LF, where sixteen bytes are left in the text,
// and finds it by itself near the end of the text: each line reads the same
// followed by a long comment and as the text's last line. A name longer
// than a mnemonic's, one that the first chunk does not end, one cut short
// (SYSCALLX is not SYSCALL) and one with a zero byte is no mnemonic's.
TEST(LineStore, AMnemonicIsFoundWhereverTheLineEnds) {
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"NOOP", {"0 W1:1"}},
        {"ADDIU t0, t0, 1", {"0 W1:1"}},
        {"ADDIU t0, t0, 10000", {"0 I5 t0, t0, 10000"}},
        {"SYSCALL", {"0 I103 "}},
        {"SYSCALL 1", {"0 W1:1"}},
        {"SYSCALLX 1", {"0 I110 SYSCALLX 1"}},
        {"SYSCALL1 1", {"0 I110 SYSCALL1 1"}},
        {"ADDIUADDIUADDIU t0", {"0 I110 ADDIUADDIUADDIU t0"}},
        {"ADDIUADDIUADDIUX t0", {"0 I110 ADDIUADDIUADDIUX t0"}},
        {"ADDIUADDIUADDIUXY", {"0 I110 ADDIUADDIUADDIUXY"}},
        {"JR", {"0 I80 "}},
        {"JR ra", {"0 W1:1"}},
        {"JR\tra", {"0 I110 JR\tra"}},
        {"\0JR ra"s, {"0 I110 \0JR ra"s}},
        {"J\0R ra"s, {"0 I110 J\0R ra"s}},
        {"JR\0 ra"s, {"0 I110 JR\0 ra"s}},
        {"x: JR ra", {"0 L0 x", "0 W1:1"}},
        {"word w 1;", {"0 D3 w 1;"}},
    };
    ScratchDir dir;
    Loader a;
    for (const auto& [line, expected] : cases) {
        for (const std::string& text : {line + "\n; a comment of sixteen bytes and more", line}) {
            a.Load(dir.Write("a.vexa", text));
            EXPECT_EQ(StatementTexts(a.Result()), expected) << '"' << text << '"';
        }
    }
}

TEST(Paths, WindowsRulesWithPosixSeparators) {
    EXPECT_EQ(DirectoryOf("C:\\work\\main.vexa"), "C:\\work\\");
    EXPECT_EQ(FileNameOf("C:\\work\\main.vexa"), "main.vexa");
    EXPECT_EQ(DirectoryOf("main.vexa"), "");
    EXPECT_EQ(FileNameOf("main.vexa"), "main.vexa");
    EXPECT_EQ(DirectoryOf("/home/u/src\\mod.vexa"), "/home/u/src\\");
    EXPECT_EQ(DirectoryOf("C:/work/a:b.vexa"), "C:/work/");
    EXPECT_EQ(NativePath("data\\table.bin"), "data/table.bin");
    std::string line = "  \tx ";
    EXPECT_TRUE(StripLeadingSpaces(line));
    EXPECT_EQ(line, "\tx ");
    std::string blank = "   ";
    EXPECT_FALSE(StripLeadingSpaces(blank));
}

TEST(Paths, OnlyADriveRootAUncNameOrASlashStartAnAbsolutePath) {
    const std::pair<const char*, bool> cases[] = {
        {"C:\\lib\\util.vexa", true}, {"c:/lib/util.vexa", true},  {"\\\\server\\share\\a.vexa", true},
        {"//server/share/a.vexa", true},   {"/abs/table.bin", true},     {"m:1.vexa", false},
        {"D:table.bin", false},            {"mods\\a:b.vexa", false},  {"1:\\a.vexa", false},
        {"\\rooted\\table.bin", false}, {"data\\table.bin", false}, {"", false},
    };
    for (const auto& [path, absolute] : cases) EXPECT_EQ(IsAbsolutePath(path), absolute) << path;
}

// Names with ':' in a list and in binc and ptcf are found beside the list and the source.
TEST(Paths, NamesWithAColonAreRelative) {
    ScratchDir dir;
    dir.Write("proj/m:1.vexa", "file_index 80000000\ncode_start 80000008\nptcf 80000000 \"p:1.bin\"\n"
                               "binc table \"b:1.bin\";\nNOOP\n");
    dir.Write("proj/p:1.bin", "PP");
    dir.Write("proj/b:1.bin", "BBBB");
    const std::string list = dir.Write("proj/game.prj", "m:1.vexa\n");
    const std::string out = dir.Write("out.psx", std::string(16, '.'));
    TestApp t;
    EXPECT_EQ(t.Build(list, out, true), "Generation is over!\r\n8 bytes was generated\r\n");
    EXPECT_EQ(ReadFile(out), "PP......" + Words({0}) + "BBBB");
}

TEST(Paths, RelativeIncludedFileFollowsTheInputDirectory) {
    ScratchDir dir;
    dir.Write("data/table.bin", "ABCD");
    TestApp t;
    const std::string input = dir.Write("main.vexa", "binc table \"data\\table.bin\";\nNOOP\n");
    EXPECT_EQ(t.Build(input, dir.File("out.psx"), false), "Generation is over!\r\n8 bytes was generated\r\n");
    EXPECT_EQ(ReadFile(dir.File("out.psx")), Words({0}) + "ABCD");
}

// A file is read whole whether its size is exact (the read stops at it), one
// that tells no size (/proc reports 0), or the limit cuts it.
TEST(Paths, ReadWholeFileReadsToTheEnd) {
    ScratchDir dir;
    const std::string text(70000, 'x');
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.Write("big.bin", text), bytes));
    EXPECT_EQ(bytes, text);
    ASSERT_TRUE(ReadWholeFile(dir.Write("empty.bin", ""), bytes));
    EXPECT_EQ(bytes, "");
    ASSERT_TRUE(ReadWholeFile(dir.File("big.bin"), bytes, nullptr, 1000));
    EXPECT_EQ(bytes.size(), 1000u);

    const std::string proc = "/proc/self/cmdline";
    std::ifstream in(proc, std::ios::binary);
    if (!in) GTEST_SKIP() << "no " << proc;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(ReadWholeFile(proc, bytes));
    EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace vexa::test
