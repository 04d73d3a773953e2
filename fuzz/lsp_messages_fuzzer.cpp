// Fuzz target: the input is what a client writes to vexa lsp. It is cut into
// frames by the message reader and handed to a server whose builds find
// nothing, so that the framing, the message checks, the dispatcher, the
// document changes and the scans of the opened texts all meet it. Each
// request must be answered once, and every message the server writes must
// read back as one framed JSON message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "shell/lsp/server.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "vexa fuzz check failed: %s\n", what);
    std::abort();
}

class NoBuilds final : public vexa::lsp::Analysis {
public:
    vexa::lsp::BuildFacts Analyse(const std::string& inputPath, const vexa::lsp::DocumentStore&, bool withPlaces) override {
        vexa::lsp::BuildFacts facts;
        facts.withPlaces = withPlaces;
        facts.inputPath = inputPath;
        facts.modules = {inputPath};
        return facts;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using vexa::lsp::Json;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    vexa::lsp::MessageReader reader(in);
    std::vector<Json> sent;
    vexa::lsp::Server server(
        [&](const Json& message) {
            std::istringstream back(vexa::lsp::FramedMessage(message));
            vexa::lsp::MessageReader again(back);
            const vexa::lsp::Frame frame = again.Next();
            if (frame.kind != vexa::lsp::Frame::Kind::Body) Fail("a written message does not read back as a frame");
            if (Json::parse(frame.body, nullptr, false).is_discarded()) Fail("a written message is no JSON");
            sent.push_back(message);
        },
        std::make_unique<NoBuilds>());
    for (int frames = 0; frames < 200; ++frames) {
        const vexa::lsp::Frame frame = reader.Next();
        const vexa::lsp::ParsedMessage parsed = frame.kind == vexa::lsp::Frame::Kind::Body
                                                    ? vexa::lsp::ParseMessage(frame.body)
                                                    : vexa::lsp::ParsedMessage{};
        const bool isRequest = parsed.message && parsed.message->kind == vexa::lsp::Message::Kind::Request;
        sent.clear();
        if (!server.Handle(frame)) break;
        if (isRequest) {
            size_t answers = 0;
            for (const Json& m : sent) answers += m.contains("id") && m["id"] == parsed.message->id ? 1 : 0;
            if (answers != 1) Fail("a request is not answered exactly once");
        }
        server.Idle();
    }
    return 0;
}
