// The language server in process, on a small project on disk: what it
// publishes and how it answers about names.
#include <gtest/gtest.h>

#include "lsp/lsp_session.h"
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

constexpr std::string_view kHelper =
    "helper:\n"
    "    LBU v0, counter\n"
    "    LI v1, last_lo\n"
    "    RET\n"
    "    NOOP\n";

struct Project {
    ScratchDir dir;
    std::string main = lsp::NormalPath(dir.Write("main.vexa", kMain));
    std::string helper = lsp::NormalPath(dir.Write("helper.vexa", kHelper));
    std::string list = lsp::NormalPath(dir.Write("game.prj", "main.vexa\nhelper.vexa\n"));
};

Json Change(unsigned line, unsigned from, unsigned to, const std::string& text) {
    return Json::array({{{"range", {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}}},
                         {"text", text}}});
}

TEST(LspServer, PublishesTheNewestVersionOnlyAndClearsAFixedError) {
    Project p;
    LspSession s;
    s.Open(p.main, std::string(kMain));
    s.Change(p.main, 2, Change(5, 4, 7, "DECX"));
    s.Change(p.main, 3, Change(5, 4, 8, "DECY"));
    s.Idle();
    std::vector<Json> published = s.Published(p.main);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]["version"], 3);
    ASSERT_EQ(published[0]["diagnostics"].size(), 1u);
    const Json& error = published[0]["diagnostics"][0];
    EXPECT_EQ(error["message"], "Instruction name syntax error");
    EXPECT_EQ(error["severity"], 1);
    EXPECT_EQ(error["range"], Json::parse(R"({"start":{"line":5,"character":4},"end":{"line":5,"character":11}})"));

    s.Change(p.main, 4, Change(5, 4, 8, "DEC"));
    s.Idle();
    published = s.Published(p.main);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1]["version"], 4);
    EXPECT_TRUE(published[1]["diagnostics"].empty());
}

TEST(LspServer, ABufferTakesThePlaceOfItsFileInTheProject) {
    Project p;
    LspSession s;
    // Unsaved: the helper no longer defines the label the main module branches to.
    s.Open(p.helper, "helpr:\n    RET\n    NOOP\n");
    s.Idle();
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
    s.Change(p.main, 2, Change(0, 0, 0, " "));
    s.Idle();
    ASSERT_EQ(s.Published(p.main).back()["diagnostics"].size(), 1u);
    // An unsaved buffer that mends it counts until it is closed.
    s.Open(p.helper, std::string(kHelper));
    s.Idle();
    EXPECT_TRUE(s.Published(p.main).back()["diagnostics"].empty());
    s.Notify("textDocument/didClose", {{"textDocument", {{"uri", lsp::UriOfPath(p.helper)}}}});
    s.Idle();
    EXPECT_EQ(s.Published(p.main).back()["diagnostics"].size(), 1u);
}

TEST(LspServer, NamesAcrossModules) {
    Project p;
    LspSession s;
    s.Open(p.main, std::string(kMain));
    s.Open(p.helper, std::string(kHelper));

    const Json definition = s.Request("textDocument/definition", LspSession::At(p.main, 6, 14))["result"];
    EXPECT_EQ(definition["uri"], lsp::UriOfPath(p.helper));
    EXPECT_EQ(definition["range"]["start"]["line"], 0);

    // last is defined in main and used in main and, as last_lo, in helper.
    const Json references = s.Request("textDocument/references", LspSession::At(p.helper, 2, 12))["result"];
    ASSERT_EQ(references.size(), 3u);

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
    EXPECT_EQ(rename["changes"][lsp::UriOfPath(p.main)].size(), 2u);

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
    for (const char* bad : {"face", "0x12", "t0", "ADDU", "const", "loop", "my name", ""}) {
        Json params = LspSession::At(p.main, 1, 7);
        params["newName"] = bad;
        const Json answer = s.Request("textDocument/rename", params);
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
    const std::vector<std::string> inLoad = labels(s.Request("textDocument/completion", LspSession::At(p.helper, 1, 12))["result"]);
    EXPECT_NE(std::find(inLoad.begin(), inLoad.end(), "counter"), inLoad.end());
    EXPECT_EQ(std::find(inLoad.begin(), inLoad.end(), "last"), inLoad.end());
    EXPECT_EQ(std::find(inLoad.begin(), inLoad.end(), "helper"), inLoad.end());

    const std::vector<std::string> atStart = labels(s.Request("textDocument/completion", LspSession::At(p.helper, 3, 4))["result"]);
    EXPECT_NE(std::find(atStart.begin(), atStart.end(), "LBU"), atStart.end());
    EXPECT_NE(std::find(atStart.begin(), atStart.end(), "code_start"), atStart.end());
    EXPECT_EQ(std::find(atStart.begin(), atStart.end(), "t0"), atStart.end());
}

TEST(LspServer, AnswersAboutADocumentThatCannotBeRead) {
    LspSession s;
    const Json hover = s.Request("textDocument/hover", LspSession::At("/nonexistent/dir/x.vexa", 0, 0));
    ASSERT_TRUE(hover.contains("result"));
    EXPECT_TRUE(hover["result"].is_null());
    const Json symbols = s.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", "untitled:1"}}}});
    EXPECT_TRUE(symbols["result"].is_null());
}

}  // namespace
}  // namespace vexa::test
