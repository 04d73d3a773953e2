// Keeping documents in step with the editor, and the positions they count.
#include <gtest/gtest.h>

#include "shell/lsp/document_store.h"
#include "shell/lsp/file_uri.h"

namespace vexa::test {
namespace {

using lsp::Json;

// Checks that the document store follows an editor's changes, and that file URIs and paths convert
// both ways. Edit builds one ranged change in the JSON shape that Change takes, with zero-based
// lines and characters and an exclusive end. The store tests open a document, send changes with a
// new version, then read the text back through Find. The URI test needs no store, though
// FindByPath relies on the same kind of path once it is normalized.
Json Edit(unsigned line1, unsigned ch1, unsigned line2, unsigned ch2, const std::string& text) {
    return {{"range", {{"start", {{"line", line1}, {"character", ch1}}}, {"end", {{"line", line2}, {"character", ch2}}}}},
            {"text", text}};
}

TEST(DocumentStore, AppliesIncrementalAndFullChangesInOrder) {
    lsp::DocumentStore store;
    const std::string uri = "file:///w/a.vexa";
    // U+1F600 takes two UTF-16 units, and é one: the units after them count so.
    ASSERT_TRUE(store.Open(uri, "; \xf0\x9f\x98\x80 x\r\nLI t0, 1\nNOOP", 1));
    ASSERT_TRUE(store.Change(uri, 2,
                             Json::array({Edit(0, 5, 0, 6, "y"),         // after the emoji and a space
                                          Edit(1, 7, 1, 8, "2"),          // LI t0, 2
                                          Edit(2, 0, 9, 9, "RET\nNOOP"),  // past the end: clamped to it
                                          Edit(1, 0, 1, 0, "\xc3\xa9")}),
                             lsp::PositionUnits::Utf16));
    const lsp::Document* d = store.Find(uri);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text, "; \xf0\x9f\x98\x80 y\r\n\xc3\xa9LI t0, 2\nRET\nNOOP");
    EXPECT_EQ(d->version, 2);
    // SourceText gives \n where the stored text keeps \r\n, which the edit positions were counted
    // against.
    EXPECT_EQ(d->SourceText(), "; \xf0\x9f\x98\x80 y\n\xc3\xa9LI t0, 2\nRET\nNOOP");

    ASSERT_TRUE(store.Change(uri, 3, Json::array({{{"text", "NOOP\n"}}, Edit(1, 0, 1, 0, "RET")}),
                             lsp::PositionUnits::Utf16));
    EXPECT_EQ(store.Find(uri)->text, "NOOP\nRET");
}

TEST(DocumentStore, AMalformedChangeLeavesTheDocumentAsItWas) {
    lsp::DocumentStore store;
    const std::string uri = "file:///w/a.vexa";
    ASSERT_TRUE(store.Open(uri, "NOOP\n", 1));
    // The first list opens with a valid edit, so unchanged text shows that nothing is applied
    // unless the whole list is good.
    const Json bad[] = {
        Json::array({Edit(0, 0, 0, 1, "X"), {{"range", 1}, {"text", "Y"}}}),  // the second change is bad
        Json::array({Edit(0, 3, 0, 1, "X")}),                                // end before start
        Json::array({{{"range", {{"start", {{"line", -1}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}},
                      {"text", ""}}}),
        Json::object(),
    };
    for (const Json& changes : bad) {
        EXPECT_FALSE(store.Change(uri, 2, changes, lsp::PositionUnits::Utf16)) << changes.dump();
        EXPECT_EQ(store.Find(uri)->text, "NOOP\n");
        // The version stays at 1 as well, so the same request number 2 can be tried for every list
        // on one store.
        EXPECT_EQ(store.Find(uri)->version, 1);
    }
    EXPECT_FALSE(store.Change("file:///w/never-opened.vexa", 2, Json::array(), lsp::PositionUnits::Utf16));
}

TEST(DocumentStore, FindsADocumentByAnyNameOfItsPath) {
    lsp::DocumentStore store;
    ASSERT_TRUE(store.Open("file:///w/sub/My%20File.vexa", "", 1));
    // An untitled document has no file path to be found by, and opening it is refused.
    EXPECT_FALSE(store.Open("untitled:Untitled-1", "", 1));
    // Dot segments, the doubled slash and, in the next check, backslashes all reduce to /w/sub/My
    // File.vexa, the path decoded from the URI.
    EXPECT_NE(store.FindByPath(lsp::NormalPath("/w/./other/../sub//My File.vexa")), nullptr);
    EXPECT_NE(store.FindByPath(lsp::NormalPath("\\w\\sub\\My File.vexa")), nullptr);
}

TEST(FileUri, DecodesAndEncodesPaths) {
    EXPECT_EQ(lsp::PathOfUri("file:///a/b%20c/%C3%A9.vexa"), "/a/b c/\xc3\xa9.vexa");
    EXPECT_EQ(lsp::PathOfUri("file://localhost/a"), "/a");
    // The slash before a drive letter is dropped, while other paths keep theirs.
    EXPECT_EQ(lsp::PathOfUri("file:///C:/dir/x.vexa"), "C:/dir/x.vexa");
    // A cut-off escape, an encoded zero byte, a host other than localhost and another scheme each
    // yield no path.
    EXPECT_EQ(lsp::PathOfUri("file:///a%2"), std::nullopt);
    EXPECT_EQ(lsp::PathOfUri("file:///a%00b"), std::nullopt);
    EXPECT_EQ(lsp::PathOfUri("file://server/share/x"), std::nullopt);
    EXPECT_EQ(lsp::PathOfUri("https:///a"), std::nullopt);
    // A literal percent sign must itself be encoded, or decoding would take the characters after
    // it for an escape.
    for (const char* path : {"/a/b c/#1%;.vexa", "/x/\xc3\xa9"}) {
        EXPECT_EQ(lsp::PathOfUri(lsp::UriOfPath(path)), path);
    }
}

}  // namespace
}  // namespace vexa::test
