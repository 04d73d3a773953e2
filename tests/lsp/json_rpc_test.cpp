// Framing and checking of JSON-RPC messages.
#include <gtest/gtest.h>

#include <sstream>

#include "shell/lsp/json_rpc.h"

namespace vexa::test {
namespace {

using lsp::Frame;

// Reading goes on past a BadHeader frame and stops at End, which is not returned. Input without a
// message therefore gives an empty vector.
std::vector<Frame> FramesOf(const std::string& bytes) {
    std::istringstream in(bytes);
    lsp::MessageReader reader(in);
    std::vector<Frame> frames;
    for (Frame f = reader.Next(); f.kind != Frame::Kind::End; f = reader.Next()) frames.push_back(f);
    return frames;
}

TEST(MessageReader, FindsEachBodyWhateverTheOtherHeadersAndTheFaultsBeforeIt) {
    const std::vector<Frame> frames = FramesOf(
        "content-length: 2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}"
        "Content-Length: x\r\n\r\n"                 // no number
        "Content-Length: 3\r\nno colon here\r\n\r\nabc"  // a bad header line: its body is skipped
        "Content-Length: 99999999999\r\n\r\n"       // far too long: skipped, and answered
    );
    // The lines below index into frames, so a wrong count must stop the test here. The end of the
    // input adds no fifth frame.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].kind, Frame::Kind::Body);
    EXPECT_EQ(frames[0].body, "{}");
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].kind, Frame::Kind::BadHeader) << i;
}

TEST(MessageReader, ABodyCutOffByTheEndOfInputIsNoMessage) {
    // The header announces 10 bytes but 5 follow, and the reader must report the end instead of a
    // short body.
    EXPECT_TRUE(FramesOf("Content-Length: 10\r\n\r\n{\"a\":").empty());
    EXPECT_TRUE(FramesOf("").empty());
}

TEST(ParseMessage, TellsTheKindOfEachMessageOrItsProblem) {
    struct Case {
        const char* body;
        int code;  // 0 for a valid message
        const char* id;  // the id answered with, as JSON
    };
    // An id is answered with only if the body parses and the id has a usable type: 7 is kept
    // although "jsonrpc" is absent, while the array [1] becomes null.
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})", 0, "1"},
        {R"({"jsonrpc":"2.0","method":"exit"})", 0, "null"},
        {R"({"jsonrpc":"2.0","id":"r","result":null})", 0, "\"r\""},
        {R"({"jsonrpc":"2.0","id":1,"method":)", lsp::kParseError, "null"},
        {"\"\xff\"", lsp::kParseError, "null"},
        {R"([1,2])", lsp::kInvalidRequest, "null"},
        {R"({"id":7,"method":"x"})", lsp::kInvalidRequest, "7"},
        {R"({"jsonrpc":"2.0","id":8,"method":3})", lsp::kInvalidRequest, "8"},
        {R"({"jsonrpc":"2.0","id":9,"method":"x","params":5})", lsp::kInvalidRequest, "9"},
        {R"({"jsonrpc":"2.0","id":[1],"method":"x"})", lsp::kInvalidRequest, "null"},
        {R"({"jsonrpc":"2.0","id":4})", lsp::kInvalidRequest, "4"},
    };
    for (const Case& c : cases) {
        const lsp::ParsedMessage parsed = lsp::ParseMessage(c.body);
        if (c.code == 0) {
            EXPECT_TRUE(parsed.message.has_value()) << c.body;
            // EXPECT_TRUE does not stop the test, so this check keeps an empty optional from being
            // dereferenced.
            if (parsed.message) {
                EXPECT_EQ(parsed.message->id.dump(), c.id) << c.body;
            }
        } else {
            EXPECT_FALSE(parsed.message.has_value()) << c.body;
            EXPECT_EQ(parsed.problem.code, c.code) << c.body;
            EXPECT_EQ(parsed.problem.id.dump(), c.id) << c.body;
        }
    }
}

TEST(FramedMessage, CountsBytesAndReplacesBytesThatAreNoUtf8) {
    // The two bytes c3 a9 are valid UTF-8 and stay. The lone ff becomes the three bytes ef bf bd,
    // so the body counts 6 + 2 + 3 + 2 = 13 bytes, not characters.
    const std::string framed = lsp::FramedMessage({{"m", "\xc3\xa9\xff"}});
    EXPECT_EQ(framed, "Content-Length: 13\r\n\r\n{\"m\":\"\xc3\xa9\xef\xbf\xbd\"}");
}

}  // namespace
}  // namespace vexa::test
