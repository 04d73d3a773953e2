// vexa lsp as a process, fed raw bytes: broken and wrong messages are
// answered with their error codes and the server goes on.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "shell/lsp/json_rpc.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

using lsp::Json;

// The length is taken from the body itself, so a broken body still has a correct frame and the
// reader finds the next message after it.
std::string Framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The params are pasted in as raw JSON text, so a caller can pass "null" or an object of the wrong
// shape. The method is not escaped.
std::string Request(int id, const std::string& method, const std::string& params) {
    return Framed(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":)" + params + "}");
}

// Stops at the first frame that is not a body, be it the end or a bad header. A body that is not
// JSON makes parse throw, which fails the test.
std::vector<Json> Answers(const std::string& out) {
    std::istringstream in(out);
    lsp::MessageReader reader(in);
    std::vector<Json> answers;
    for (lsp::Frame f = reader.Next(); f.kind == lsp::Frame::Kind::Body; f = reader.Next()) {
        answers.push_back(Json::parse(f.body));
    }
    return answers;
}

struct ServerRun {
    int exitCode = -1;
    std::string out;
};

// The whole input is in a file before the process starts, and std::system waits for its end, so
// the output is complete when it is read. An end without an exit status gives -1.
ServerRun RunServer(const std::string& input) {
    ScratchDir dir;
    const std::string in = dir.Write("in.bin", input);
    const std::string out = dir.File("out.bin");
    const std::string command = "'" VEXA_CLI_PATH "' lsp <'" + in + "' >'" + out + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out)};
}

TEST(LspProtocol, AnswersEveryBrokenMessageAndGoesOn) {
    const std::string doc = R"({"textDocument":{"uri":"file:///nowhere/a.vexa"},"position":{"line":0,"character":4}})";
    const std::string input =
        Request(1, "textDocument/hover", doc) +                      // before initialize
        Framed("{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":") +         // cut JSON
        "Content-Length: many\r\n\r\n" +                            // a header without a length
        Request(3, "initialize", R"({"capabilities":{}})") +
        Framed(R"({"jsonrpc":"1.0","id":4,"method":"shutdown"})") +  // not JSON-RPC 2.0
        Framed(R"([{"jsonrpc":"2.0","id":5,"method":"shutdown"}])") +  // a batch
        Request(6, "no/such/method", "{}") +
        Request(7, "textDocument/hover", R"({"textDocument":{"uri":"file:///a.vexa"}})") +  // no position
        Request(8, "textDocument/hover", R"({"textDocument":{"uri":1},"position":{"line":0,"character":0}})") +
        Framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":7}})") +
        Request(9, "textDocument/hover", doc) +                      // a document never opened
        Framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///nowhere/a.vexa","languageId":"vexa","version":1,"text":"LI v0, 10\n"}}})") +
        Request(10, "textDocument/hover", R"({"textDocument":{"uri":"file:///nowhere/a.vexa"},"position":{"line":0,"character":8}})") +
        Request(11, "shutdown", "null") +
        Request(12, "textDocument/hover", doc) +                     // after shutdown
        Framed(R"({"jsonrpc":"2.0","method":"exit"})");
    const ServerRun result = RunServer(input);
    EXPECT_EQ(result.exitCode, 0) << result.out;

    std::map<std::string, Json> byId;
    // Messages whose id could not be read are answered with a null id, so they can only be told
    // apart by their order.
    std::vector<int> nullIdCodes;
    for (const Json& a : Answers(result.out)) {
        if (!a.contains("id")) continue;  // diagnostics
        if (a["id"].is_null()) {
            nullIdCodes.push_back(a["error"]["code"]);
        } else {
            byId[a["id"].dump()] = a;
        }
    }
    // In order of input: the cut JSON, the header without a length, the batch. The didOpen with a
    // wrong textDocument is a notification and adds no answer here.
    EXPECT_EQ(nullIdCodes, (std::vector<int>{-32700, -32700, -32600}));
    // Gives 1 if no answer came and 0 if the answer holds no error, so neither can pass for one of
    // the negative codes below.
    const auto code = [&](int id) { return byId.count(std::to_string(id)) ? byId[std::to_string(id)].value("/error/code"_json_pointer, 0) : 1; };
    EXPECT_EQ(code(1), -32002);
    EXPECT_EQ(code(4), -32600);
    EXPECT_EQ(code(6), -32601);
    EXPECT_EQ(code(7), -32602);
    EXPECT_EQ(code(8), -32602);
    ASSERT_TRUE(byId.count("9"));
    // Asking about an unopened document whose file is not there is no error: the answer has a
    // result, and it is null.
    EXPECT_TRUE(byId["9"].contains("result") && byId["9"]["result"].is_null());
    ASSERT_TRUE(byId.count("10"));
    // Character 8 is the last digit of the operand in "LI v0, 10". A number without a prefix reads
    // as hexadecimal, so 10 is shown as 16.
    EXPECT_NE(byId["10"]["result"]["contents"]["value"].get<std::string>().find("0x00000010 = 16"), std::string::npos);
    EXPECT_TRUE(byId["11"]["result"].is_null());
    EXPECT_EQ(code(12), -32600);
}

// Status 0 needs a shutdown before the exit, as in the test above. Here one run exits without it
// and the other simply runs out of input after initialize.
TEST(LspProtocol, ExitWithoutShutdownOrTheEndOfInputEndsWithStatusOne) {
    EXPECT_EQ(RunServer(Framed(R"({"jsonrpc":"2.0","method":"exit"})")).exitCode, 1);
    EXPECT_EQ(RunServer(Request(1, "initialize", "{}")).exitCode, 1);
}

}  // namespace
}  // namespace vexa::test
