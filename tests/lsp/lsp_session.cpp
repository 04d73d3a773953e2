/*
 * Drives a language server inside the test process, without pipes or framing. Each request or
 * notification is built as a JSON-RPC object, dumped to text and handed to the server as a body
 * frame. What the server sends back arrives through a callback and is appended to one list, which
 * is then searched for answers and published diagnostics.
 */
#include "lsp/lsp_session.h"

#include "shell/lsp/file_uri.h"

namespace vexa::test {

using lsp::Json;

// The callback holds this, so a session must stay where it was built. The list sent is declared
// before server_, so it exists before the server can call back and outlives it.
LspSession::LspSession()
    : server_([this](const Json& message) { sent.push_back(message); }, lsp::MakeDriverAnalysis()) {
    Request("initialize", {{"capabilities", Json::object()}});
    Notify("initialized", Json::object());
}

Json LspSession::Request(const std::string& method, Json params) {
    const int id = nextId_++;
    Json message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
    server_.Handle({lsp::Frame::Kind::Body, message.dump()});
    // The answer must have been sent by the time Handle returns; otherwise the result is null. Ids
    // are not reused within a session, so the first match is the right one.
    for (const Json& m : sent) {
        if (m.contains("id") && m["id"] == id) return m;
    }
    return nullptr;
}

void LspSession::Notify(const std::string& method, Json params) {
    Json message{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
    server_.Handle({lsp::Frame::Kind::Body, message.dump()});
}

void LspSession::Open(const std::string& path, const std::string& text, int version) {
    Notify("textDocument/didOpen",
           {{"textDocument", {{"uri", lsp::UriOfPath(path)}, {"languageId", "vexa"}, {"version", version}, {"text", text}}}});
}

void LspSession::Change(const std::string& path, int version, Json changes) {
    Notify("textDocument/didChange",
           {{"textDocument", {{"uri", lsp::UriOfPath(path)}, {"version", version}}}, {"contentChanges", std::move(changes)}});
}

std::vector<Json> LspSession::Published(const std::string& path) const {
    std::vector<Json> published;
    for (const Json& m : sent) {
        if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == lsp::UriOfPath(path)) {
            published.push_back(m["params"]);
        }
    }
    return published;
}

Json LspSession::At(const std::string& path, unsigned line, unsigned character) {
    return {{"textDocument", {{"uri", lsp::UriOfPath(path)}}}, {"position", {{"line", line}, {"character", character}}}};
}

}  // namespace vexa::test
