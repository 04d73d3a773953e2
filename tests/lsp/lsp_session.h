// An in-process session with the language server: sends messages as a
// client would and keeps what the server sends back.
#pragma once

#include <string>
#include <vector>

#include "shell/lsp/server.h"

namespace vexa::test {

class LspSession {
public:
    LspSession();
    // Sends a request and returns the server's answer to it.
    lsp::Json Request(const std::string& method, lsp::Json params);
    void Notify(const std::string& method, lsp::Json params);
    // As the server does when no message waits.
    void Idle() { server_.Idle(); }
    void Open(const std::string& path, const std::string& text, int version = 1);
    void Change(const std::string& path, int version, lsp::Json changes);
    // Every publishDiagnostics sent so far for the file, in order.
    std::vector<lsp::Json> Published(const std::string& path) const;
    static lsp::Json At(const std::string& path, unsigned line, unsigned character);

    std::vector<lsp::Json> sent;

private:
    lsp::Server server_;
    int nextId_ = 1;
};

}  // namespace vexa::test
