// The language server in process, on a small project on disk: what it
// publishes and how it answers about names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "lsp/lsp_session.h"
#include "shell/lsp/analysis.h"
#include "shell/lsp/file_uri.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

using lsp::Json;

constexpr std::string_view kMain =
    "code_start 80010000\n"
    "const last 10;\n"
    "byte counter 0;\n"
    "    LI t0, last\n"
    "loop:\n"
    "    DEC t0\n"
    "    BNEZ t0, helper\n"
    "    NOOP\n";

// Depends on the main module in turn: counter and last are defined there. The suffix in last_lo
// lets the tests check that a name is found and renamed without it.
constexpr std::string_view kHelper =
    "helper:\n"
    "    LBU v0, counter\n"
    "    LI v1, last_lo\n"
    "    RET\n"
    "    NOOP\n";

// The directory must stay the first member, since the initialisers after it write their files into
// it. The tests hand the server only module paths and not the list, so game.prj has to be on disk
// for the modules to be taken as one project.
struct Project {
    ScratchDir dir;
    std::string main = lsp::NormalPath(dir.Write("main.vexa", kMain));
    std::string helper = lsp::NormalPath(dir.Write("helper.vexa", kHelper));
    std::string list = lsp::NormalPath(dir.Write("game.prj", "main.vexa\nhelper.vexa\n"));
};

// One edit within one line, in the array form that contentChanges needs. The end is exclusive, so
// from equal to to inserts text: Change(0, 0, 0, " ") puts a space before the first character.
Json Change(unsigned line, unsigned from, unsigned to, const std::string& text) {
    return Json::array({{{"range", {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}}},
                         {"text", text}}});
}

TEST(LspServer, PublishesTheNewestVersionOnlyAndClearsAFixedError) {
    Project p;
    LspSession s;
    s.Open(p.main, std::string(kMain));
    s.Change(p.main, 2, Change(5, 4, 7, "DECX"));
    // The range ends at 8, not 7, because it applies to the text after the previous change, where
    // DEC has already become the longer DECX.
    s.Change(p.main, 3, Change(5, 4, 8, "DECY"));
    s.Idle();
    std::vector<Json> published = s.Published(p.main);
    // Three versions came in before the server went idle, yet one publication is expected: nothing
    // is sent for versions 1 and 2.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]["version"], 3);
    ASSERT_EQ(published[0]["diagnostics"].size(), 1u);
    // This refers into published, which is assigned anew further down, so it must not be used
    // after that.
    const Json& error = published[0]["diagnostics"][0];
    EXPECT_EQ(error["message"], "Instruction name syntax error");
    EXPECT_EQ(error["severity"], 1);
    // The range covers the whole instruction, not just the wrong name: "DECY t0" starts at 4 and
    // is 7 characters long, which gives the exclusive end 11.
    EXPECT_EQ(error["range"], Json::parse(R"({"start":{"line":5,"character":4},"end":{"line":5,"character":11}})"));

    s.Change(p.main, 4, Change(5, 4, 8, "DEC"));
    s.Idle();
    published = s.Published(p.main);
    // The mended version must be published with an empty list, because a client keeps showing the
    // old diagnostics of a file until a new list replaces them.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1]["version"], 4);
    EXPECT_TRUE(published[1]["diagnostics"].empty());
}

TEST(LspServer, AnErrorHasTheIdPlaceAndNotesOfTheCommandLine) {
    Project p;
    LspSession s;
    s.Open(p.main, std::string(kMain));
    s.Change(p.main, 2, Change(3, 11, 15, "lst"));  // LI t0, lst
    s.Idle();
    // Copied, not bound to the element: Published returns a temporary vector that is gone after
    // this statement.
    const Json published = s.Published(p.main).back();
    ASSERT_EQ(published["diagnostics"].size(), 1u);
    const Json& error = published["diagnostics"][0];
    EXPECT_EQ(error["code"], "constant-1");
    EXPECT_EQ(error["message"], "Constant name is not define");
    // Unlike a wrong instruction name, an unknown constant is marked by itself: "lst" covers 11 to
    // 14. The note with the suggestion points at the same place.
    const Json range = Json::parse(R"({"start":{"line":3,"character":11},"end":{"line":3,"character":14}})");
    EXPECT_EQ(error["range"], range);
    ASSERT_EQ(error["relatedInformation"].size(), 1u);
    EXPECT_EQ(error["relatedInformation"][0]["message"], "'lst' is not defined; did you mean 'last'?");
    EXPECT_EQ(error["relatedInformation"][0]["location"]["range"], range);
}

// The checks of the layout that writing the output makes come without one:
// the code limit of a source, and the shared variables area of a packet
// handed on from one module to the next.
TEST(LspServer, ChecksTheLayoutAsWritingWouldWithoutAnOutput) {
    struct Case {
        std::string folder;
        std::string opened;
        std::string message;
    };
    const Case cases[] = {
        {"output/code_limit_exceeded", "main.vexa", "User code size limit is exceeded"},
        {"packet/shared_limit_exceeded", "two.vexa", "User variables size limit is exceeded"},
    };
    for (const Case& c : cases) {
        // The case is copied to a directory of its own, so an output file written by mistake would
        // show up there and not among the test cases.
        ScratchDir dir;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(VEXA_TEST_CASES_DIR) + "/" + c.folder)) {
            dir.Write(entry.path().filename().string(), ReadFile(entry.path().string()));
        }
        const std::string path = lsp::NormalPath(dir.File(c.opened));
        LspSession s;
        // The buffer holds the same text as the file, so the error has to come from the layout and
        // not from an edit.
        s.Open(path, ReadFile(path));
        s.Idle();
        bool found = false;
        // Looks through everything sent and not through Published, because the error may be
        // reported on another module than the opened one.
        for (const Json& published : s.sent) {
            if (published.value("method", "") != "textDocument/publishDiagnostics") continue;
            for (const Json& d : published["params"]["diagnostics"]) found = found || d["message"] == c.message;
        }
        EXPECT_TRUE(found) << c.folder;
        EXPECT_FALSE(std::filesystem::exists(dir.File("code.psx"))) << c.folder;
    }
}

TEST(LspServer, ABufferTakesThePlaceOfItsFileInTheProject) {
    Project p;
    LspSession s;
    // Unsaved: the helper no longer defines the label the main module branches to.
    s.Open(p.helper, "helpr:\n    RET\n    NOOP\n");
    s.Idle();
    // The main module was not opened, yet it must receive diagnostics, because the build covers
    // the whole project of the opened helper.
    const std::vector<Json> main = s.Published(p.main);
    ASSERT_FALSE(main.empty());
    ASSERT_EQ(main.back()["diagnostics"].size(), 1u);
    EXPECT_EQ(main.back()["diagnostics"][0]["range"]["start"]["line"], 6);
    EXPECT_EQ(ReadFile(p.helper), kHelper);
}

TEST(LspServer, AModuleChangedOnDiskOrClosedIsReadAgain) {
    Project p;
    LspSession s;
    s.Open(p.main, std::string(kMain));
    s.Idle();
    ASSERT_TRUE(s.Published(p.main).back()["diagnostics"].empty());
    // The closed helper loses its label on disk; the next build reads it.
    p.dir.Write("helper.vexa", "helpr:\n    RET\n    NOOP\n");
    // No message told the server of the write to disk. Inserting a space changes nothing in the
    // meaning of the main module but gives the server a reason to build again.
    s.Change(p.main, 2, Change(0, 0, 0, " "));
    s.Idle();
    ASSERT_EQ(s.Published(p.main).back()["diagnostics"].size(), 1u);
    // An unsaved buffer that mends it counts until it is closed.
    s.Open(p.helper, std::string(kHelper));
    s.Idle();
    EXPECT_TRUE(s.Published(p.main).back()["diagnostics"].empty());
    s.Notify("textDocument/didClose", {{"textDocument", {{"uri", lsp::UriOfPath(p.helper)}}}});
    s.Idle();
    // The buffer was the only text with the right label, so closing it brings back the error of
    // the file on disk. The error thus goes from absent to present, away and back as disk, buffer
    // and disk count in turn.
    EXPECT_EQ(s.Published(p.main).back()["diagnostics"].size(), 1u);
}

TEST(LspServer, AClosedModuleLosesAWarningThatAnEditElsewhereMends) {
    Project p;
    // LW reads a word, but counter is declared as a byte, which is a warning and not an error. It
    // lies in the helper, which this test leaves closed.
    p.dir.Write("helper.vexa", "helper:\n    LW v0, counter\n    RET\n    NOOP\n");
    LspSession s;
    s.Open(p.main, std::string(kMain));
    s.Idle();
    const std::vector<Json> before = s.Published(p.helper);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0]["diagnostics"].size(), 1u);
    // A version belongs to an open document. The helper was read from disk, so its diagnostics
    // must come without one.
    EXPECT_FALSE(before[0].contains("version"));
    // counter becomes a word of 4 bytes: the closed module's warning goes,
    // and an edit that changes nothing there sends it nothing again.
    s.Change(p.main, 2, Change(2, 0, 4, "dword"));
    s.Idle();
    s.Change(p.main, 3, Change(0, 0, 0, " "));
    s.Idle();
    const std::vector<Json> after = s.Published(p.helper);
    // Two publications in three builds: the warning, then the empty list that clears it. The third
    // build finds nothing new for the helper.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[1]["diagnostics"].empty());
    // The open document, by contrast, is published for each of its three versions, even when its
    // diagnostics stay empty.
    EXPECT_EQ(s.Published(p.main).size(), 3u);
}

TEST(LspServer, NamesAcrossModules) {
    Project p;
    LspSession s;
    s.Open(p.main, std::string(kMain));
    s.Open(p.helper, std::string(kHelper));

    // Character 14 lies inside helper in "BNEZ t0, helper", which starts at 13. No Idle comes
    // before these requests, so they must be answered without waiting for one.
    const Json definition = s.Request("textDocument/definition", LspSession::At(p.main, 6, 14))["result"];
    EXPECT_EQ(definition["uri"], lsp::UriOfPath(p.helper));
    EXPECT_EQ(definition["range"]["start"]["line"], 0);

    // last is defined in main and used in main and, as last_lo, in helper.
    const Json references = s.Request("textDocument/references", LspSession::At(p.helper, 2, 12))["result"];
    ASSERT_EQ(references.size(), 3u);

    // The lambda adds newName to the position, so that the request can be written as one
    // expression and its result stay const.
    const Json rename = s.Request("textDocument/rename", [&] {
        Json params = LspSession::At(p.main, 1, 7);
        params["newName"] = "limit";
        return params;
    }())["result"];
    const Json& helperEdits = rename["changes"][lsp::UriOfPath(p.helper)];
    ASSERT_EQ(helperEdits.size(), 1u);
    // Only the name is replaced; its _lo stays.
    EXPECT_EQ(helperEdits[0]["range"]["start"]["character"], 11);
    EXPECT_EQ(helperEdits[0]["range"]["end"]["character"], 15);
    // The constant's definition and its use in the LI. Together with the one edit in the helper
    // these are the three references found above.
    EXPECT_EQ(rename["changes"][lsp::UriOfPath(p.main)].size(), 2u);

    // The query is in capitals and the label in small letters, so the search must ignore case.
    // Uses do not count: the branch in main names helper too, but one symbol is expected.
    const Json symbols = s.Request("workspace/symbol", {{"query", "HEL"}})["result"];
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]["name"], "helper");
    EXPECT_EQ(symbols[0]["location"]["uri"], lsp::UriOfPath(p.helper));

    const Json hover = s.Request("textDocument/hover", LspSession::At(p.helper, 1, 13))["result"];
    const std::string text = hover["contents"]["value"];
    EXPECT_NE(text.find("variable `counter`"), std::string::npos) << text;
    EXPECT_NE(text.find("size 1 bytes"), std::string::npos) << text;
    EXPECT_NE(text.find("main.vexa:3"), std::string::npos) << text;
}

TEST(LspServer, RefusesARenameThatWouldChangeWhatANameReadsAs) {
    Project p;
    LspSession s;
    s.Open(p.main, std::string(kMain));
    // Each name fails for its own reason: face consists of hexadecimal digits and reads as a
    // number like 0x12, t0 is a register, ADDU an instruction, const a directive, and loop is
    // already a label. The last two are not single words.
    for (const char* bad : {"face", "0x12", "t0", "ADDU", "const", "loop", "my name", ""}) {
        Json params = LspSession::At(p.main, 1, 7);
        params["newName"] = bad;
        const Json answer = s.Request("textDocument/rename", params);
        // Must stop the test: answer is const, and reading a key that a const Json does not hold
        // is undefined.
        ASSERT_TRUE(answer.contains("error")) << bad;
        EXPECT_EQ(answer["error"]["code"], -32803) << bad;
    }
}

TEST(LspServer, CompletesVariablesInLoadsAndMnemonicsAtTheLineStart) {
    Project p;
    LspSession s;
    s.Open(p.helper, std::string(kHelper));
    const auto labels = [](const Json& items) {
        std::vector<std::string> names;
        for (const Json& item : items) names.push_back(item["label"]);
        return names;
    };
    // The cursor stands where the operand of the LBU begins. The variable is defined in the other,
    // unopened module and must be offered, while the constant last and the label helper must not,
    // since a load wants a variable.
    const std::vector<std::string> inLoad = labels(s.Request("textDocument/completion", LspSession::At(p.helper, 1, 12))["result"]);
    EXPECT_NE(std::find(inLoad.begin(), inLoad.end(), "counter"), inLoad.end());
    EXPECT_EQ(std::find(inLoad.begin(), inLoad.end(), "last"), inLoad.end());
    EXPECT_EQ(std::find(inLoad.begin(), inLoad.end(), "helper"), inLoad.end());

    // Character 4 is the first one after the indent, where a line may begin with a mnemonic or a
    // directive, but not with a register.
    const std::vector<std::string> atStart = labels(s.Request("textDocument/completion", LspSession::At(p.helper, 3, 4))["result"]);
    EXPECT_NE(std::find(atStart.begin(), atStart.end(), "LBU"), atStart.end());
    EXPECT_NE(std::find(atStart.begin(), atStart.end(), "code_start"), atStart.end());
    EXPECT_EQ(std::find(atStart.begin(), atStart.end(), "t0"), atStart.end());

    // A client that takes snippets gets the operand template to fill in.
    s.Request("initialize", Json::parse(R"({"capabilities":{"textDocument":{"completion":{"completionItem":{"snippetSupport":true}}}}})"));
    const Json items = s.Request("textDocument/completion", LspSession::At(p.helper, 3, 4))["result"];
    const auto lbu = std::find_if(items.begin(), items.end(), [](const Json& item) { return item["label"] == "LBU"; });
    // lbu points into items, so items must stay a named value, and a failed search must stop the
    // test before the iterator is read.
    ASSERT_NE(lbu, items.end());
    // The numbered placeholders are the stops a client jumps through. The format 2 marks the text
    // as a snippet, without which they would be inserted literally; detail keeps the plain form
    // for display.
    EXPECT_EQ((*lbu)["insertText"], "LBU ${1:rt}, ${2:offset}(${3:base})");
    EXPECT_EQ((*lbu)["insertTextFormat"], 2);
    EXPECT_EQ((*lbu)["detail"], "LBU rt, offset(base)");
}

TEST(LspServer, SemanticTokensShowANameThatReadsAsANumberAsANumber) {
    ScratchDir dir;
    const std::string path = lsp::NormalPath(dir.Write("a.vexa", "const face 1, lim 2;\n    LI t0, face\n    LI t1, lim_lo\n"));
    LspSession s;
    // The constructor does not keep the answer to its own initialize at hand, so the session is
    // initialised again to get the legend. The token types in the data are indexes into it.
    const Json result = s.Request("initialize", {{"capabilities", Json::object()}})["result"];
    const Json types = result["capabilities"]["semanticTokensProvider"]["legend"]["tokenTypes"];
    // The document was not opened, so the server has to take its text from disk.
    const Json data = s.Request("textDocument/semanticTokens/full", {{"textDocument", {{"uri", lsp::UriOfPath(path)}}}})["result"]["data"];
    // Decoded: line, start, length and type name of each token.
    std::vector<std::string> tokens;
    uint32_t line = 0, start = 0;
    // Each token is five numbers: line step, start, length, type and modifiers. The bound i + 4
    // keeps an incomplete last group from being read.
    for (size_t i = 0; i + 4 < data.size(); i += 5) {
        line += data[i].get<uint32_t>();
        start = data[i].get<uint32_t>() == 0 ? start + data[i + 1].get<uint32_t>() : data[i + 1].get<uint32_t>();
        tokens.push_back(std::to_string(line) + ":" + std::to_string(start) + "+" + std::to_string(data[i + 2].get<uint32_t>()) +
                         " " + types[data[i + 3].get<size_t>()].get<std::string>() + (data[i + 4] == 1 ? "*" : ""));
    }
    // The star marks a modifier value of 1, expected here at the defined names. face is a number
    // both where it is defined and where it is used. lim_lo gives a token of length 3, without its
    // suffix, and the semicolon already counts as a comment.
    const std::vector<std::string> expected = {
        "0:0+5 macro", "0:6+4 number*", "0:11+1 number", "0:14+3 enumMember*", "0:18+1 number", "0:19+1 comment",
        "1:4+2 keyword", "1:7+2 parameter", "1:11+4 number",
        "2:4+2 keyword", "2:7+2 parameter", "2:11+3 enumMember",
    };
    EXPECT_EQ(tokens, expected);
}

TEST(LspServer, AddressHintsAndSignatureHelpOfInstructionLines) {
    Project p;
    LspSession s;
    s.Open(p.main, std::string(kMain));
    const Json hints = s.Request("textDocument/inlayHint",
                                 {{"textDocument", {{"uri", lsp::UriOfPath(p.main)}}},
                                  {"range", {{"start", {{"line", 4}, {"character", 0}}}, {"end", {{"line", 7}, {"character", 0}}}}}})["result"];
    std::vector<std::string> shown;
    for (const Json& h : hints) shown.push_back(std::to_string(h["position"]["line"].get<int>()) + " " + h["label"].get<std::string>());
    // LI t0, last is one word at 80010000; the label line has none.
    EXPECT_EQ(shown, (std::vector<std::string>{"5 80010004", "6 80010008", "7 8001000C"}));

    const Json help = s.Request("textDocument/signatureHelp", LspSession::At(p.helper, 1, 12))["result"];
    ASSERT_EQ(help["signatures"].size(), 1u);
    EXPECT_EQ(help["signatures"][0]["label"], "LBU rt, offset(base)");
    // Parameters count from 0. The cursor is behind one comma, so the second one is active;
    // counter stands in for the whole offset(base).
    EXPECT_EQ(help["activeParameter"], 1);
    const Json pseudo = s.Request("textDocument/signatureHelp", LspSession::At(p.main, 3, 11))["result"];
    // LI can be written with two or three operands, and each form has its own signature. The line
    // has just two, so both forms are offered.
    ASSERT_EQ(pseudo["signatures"].size(), 2u);
    EXPECT_EQ(pseudo["signatures"][1]["label"], "LI rt, rs, value");
    EXPECT_EQ(pseudo["activeParameter"], 1);
}

TEST(LspServer, AnswersAboutADocumentThatCannotBeRead) {
    LspSession s;
    // A missing file must give an answer with a null result and not an error. The second request
    // does the same with a URI that names no file at all.
    const Json hover = s.Request("textDocument/hover", LspSession::At("/nonexistent/dir/x.vexa", 0, 0));
    ASSERT_TRUE(hover.contains("result"));
    EXPECT_TRUE(hover["result"].is_null());
    const Json symbols = s.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", "untitled:1"}}}});
    EXPECT_TRUE(symbols["result"].is_null());
}

}  // namespace

// A project whose module 1 uses, in a get_adr and in halves, labels that
// module 2 defines.
struct PointerProject {
    // First for the same reason as in Project: the files below are written into it while the
    // members are initialised.
    ScratchDir dir;
    std::string a = lsp::NormalPath(dir.Write("a.vexa",
                                              "code_start 80010000\n"
                                              "dword ptr 0;\n"
                                              "get_adr ptr target;\n"
                                              "    LUI t0, far_hi\n"
                                              "    ORI t0, t0, far_lo\n"
                                              "    J target\n"
                                              "    NOOP\n"));
    std::string b = lsp::NormalPath(dir.Write("b.vexa",
                                              "target:\n"
                                              "    NOOP\n"
                                              "far:\n"
                                              "    RET\n"
                                              "    NOOP\n"));
    std::string list = lsp::NormalPath(dir.Write("g.prj", "a.vexa\nb.vexa\n"));
};

TEST(LspAnalysis, HoldsEachNamesDefinitionAndReferencesInItsModulesLines) {
    PointerProject p;
    lsp::DocumentStore documents;
    // The document store is empty, so both modules are read from disk.
    const lsp::BuildFacts facts = lsp::MakeDriverAnalysis()->Analyse(p.list, documents, true);
    ASSERT_TRUE(facts.passed);
    ASSERT_EQ(facts.places.count(p.a), 1u);
    // The modules share one table, and so its places.
    EXPECT_EQ(facts.places.at(p.a), facts.places.at(p.b));
    const lsp::NameOccurrences& places = *facts.places.at(p.a);
    using Row = std::tuple<int32_t, int32_t, int32_t, std::string, bool>;
    const auto rows = [&](const std::string& path) {
        std::vector<Row> out;
        for (const lsp::NameOccurrence& o : places.at(path)) out.emplace_back(o.line, o.column, o.endColumn, o.name, o.definition);
        return out;
    };
    // Lines count from 0 but columns from 1, with an exclusive end: target in the get_adr line
    // starts at character 12 and is held as 13 to 19. The suffixes _hi and _lo lie outside the
    // ranges. The ptr of the get_adr line is not among the build's places.
    EXPECT_EQ(rows(p.a), (std::vector<Row>{{1, 7, 10, "ptr", true},
                                           {2, 13, 19, "target", false},
                                           {3, 13, 16, "far", false},
                                           {4, 17, 20, "far", false},
                                           {5, 7, 13, "target", false}}));
    EXPECT_EQ(rows(p.b), (std::vector<Row>{{0, 1, 7, "target", true}, {2, 1, 4, "far", true}}));

    // A build that stops in module 2 leaves no places to read.
    lsp::DocumentStore broken;
    // The lambda breaks the module on disk before the build runs, which keeps failed const. The
    // store is a fresh one, so nothing from the first build is carried over in it.
    const lsp::BuildFacts failed = [&] {
        p.dir.Write("b.vexa", "target:\n    NOOPX\nfar:\n    RET\n    NOOP\n");
        return lsp::MakeDriverAnalysis()->Analyse(p.list, broken, true);
    }();
    EXPECT_FALSE(failed.passed);
    EXPECT_TRUE(failed.places.empty());
}

// Reduces each location to its URI and start and sorts them, so that the comparisons do not depend
// on the order in which the server answers.
std::vector<std::tuple<std::string, unsigned, unsigned>> Locations(const Json& locations) {
    std::vector<std::tuple<std::string, unsigned, unsigned>> out;
    for (const Json& l : locations) {
        out.emplace_back(l["uri"], l["range"]["start"]["line"], l["range"]["start"]["character"]);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(LspServer, NamesAsTheBuildReadThemAndAsTheScanReadsThemWhileItFails) {
    PointerProject p;
    const std::string a = lsp::UriOfPath(p.a);
    const std::string b = lsp::UriOfPath(p.b);
    using Places = std::vector<std::tuple<std::string, unsigned, unsigned>>;
    // The places are written in sorted order, since Locations sorts what it returns. Characters
    // count from 0, one less than the columns in the build's table: target at column 13 is 12
    // here.
    const Places target = {{a, 2, 12}, {a, 5, 6}, {b, 0, 0}};
    const Places far = {{a, 3, 12}, {a, 4, 16}, {b, 2, 0}};
    struct Case {
        const char* what;
        std::string path;
        unsigned line, character;
        std::tuple<std::string, unsigned, unsigned> definition;
        Places references;
    };
    // The last case asks at the ptr of the get_adr line, a use that the build's table does not
    // hold, as the test above shows. The server must find it all the same.
    const std::vector<Case> cases = {
        {"get_adr target", p.a, 2, 14, {b, 0, 0}, target},
        {"_hi of a label of module 2", p.a, 3, 13, {b, 2, 0}, far},
        {"_lo of a label of module 2", p.a, 4, 17, {b, 2, 0}, far},
        {"jump target", p.a, 5, 8, {b, 0, 0}, target},
        {"the definition", p.b, 2, 1, {b, 2, 0}, far},
        {"the pointer", p.a, 2, 9, {a, 1, 6}, Places{{a, 1, 6}, {a, 2, 8}}},
    };
    // The same answers from the build's table and, with module 2 broken, from the scan.
    for (const bool broken : {false, true}) {
        LspSession s;
        s.Open(p.a, ReadFile(p.a));
        if (broken) s.Open(p.b, "target:\n    NOOPX\nfar:\n    RET\n    NOOP\n");
        s.Idle();
        if (broken) {
            // Makes sure that the build really fails in this pass; otherwise both passes would
            // test the same path.
            ASSERT_FALSE(s.Published(p.b).back()["diagnostics"].empty());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (broken ? ", broken" : ""));
            const Json definition = s.Request("textDocument/definition", LspSession::At(c.path, c.line, c.character))["result"];
            // The definition is a single location, so it is wrapped in an array to go through the
            // same helper as the references.
            EXPECT_EQ(Locations(Json::array({definition})), Places{c.definition});
            EXPECT_EQ(Locations(s.Request("textDocument/references", LspSession::At(c.path, c.line, c.character))["result"]),
                      c.references);
            Json params = LspSession::At(c.path, c.line, c.character);
            params["newName"] = "renamed";
            Places edits;
            // A rename returns edits for the client to apply and does not change the text itself,
            // so the cases after it can use the same positions. The answer is kept in a variable
            // because the loop below iterates inside it.
            const Json rename = s.Request("textDocument/rename", params);
            ASSERT_TRUE(rename.contains("result")) << rename.dump();
            for (const auto& [uri, changes] : rename["result"]["changes"].items()) {
                for (const Json& change : changes) {
                    EXPECT_EQ(change["newText"], "renamed");
                    edits.emplace_back(uri, change["range"]["start"]["line"], change["range"]["start"]["character"]);
                }
            }
            std::sort(edits.begin(), edits.end());
            // The rename must touch exactly the places found as references, the definition
            // included, no matter from which of them it was asked.
            EXPECT_EQ(edits, c.references);
        }
        // Highlights in the document asked about: the definition is written, the uses read.
        const Json highlights = s.Request("textDocument/documentHighlight", LspSession::At(p.a, 5, 8))["result"];
        // The uses in get_adr and in the jump. The definition of target lies in the other module
        // and is not part of this document's highlights.
        ASSERT_EQ(highlights.size(), 2u);
        for (const Json& h : highlights) EXPECT_EQ(h["kind"], 2);
        const Json own = s.Request("textDocument/documentHighlight", LspSession::At(p.b, 2, 1))["result"];
        ASSERT_EQ(own.size(), 1u);
        // The protocol's kinds are 2 for read and 3 for write. The range of far ends at 3, before
        // the colon.
        EXPECT_EQ(own[0]["kind"], 3);
        EXPECT_EQ(own[0]["range"]["end"]["character"], 3);
    }
}

}  // namespace vexa::test
