// The language server: answers the protocol's requests about the open
// documents and publishes each build's diagnostics, tagged with the version
// of the document they were found in.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "shell/lsp/json_rpc.h"
#include "shell/lsp/workspace.h"

namespace vexa::lsp {

class Server {
public:
    // `send` writes one message to the client.
    Server(std::function<void(const Json&)> send, std::unique_ptr<Analysis> analysis);

    // Handles one frame; false once `exit` has been received.
    bool Handle(const Frame& frame);
    // Called when no message is waiting: analyses what changed and
    // publishes its diagnostics.
    void Idle();
    // The status the process ends with: 0 after shutdown and exit.
    int ExitStatus() const { return shutdown_ ? 0 : 1; }

private:
    void HandleMessage(const Message& message);
    Json Request(const std::string& method, const Json& params);
    void Notification(const std::string& method, const Json& params);
    void Publish(const std::vector<std::string>& inputs);
    // The range of a build's place in the file as the editor holds it now;
    // `scans` keeps the files scanned for one publication.
    using ScanCache = std::map<std::string, std::shared_ptr<const ScannedModule>>;
    Json PlaceRange(const FilePlace& place, ScanCache& scans);

    Json Initialize(const Json& params);
    Json Hover(const Json& params);
    Json Completion(const Json& params);
    Json SignatureHelp(const Json& params);
    Json Definition(const Json& params);
    Json References(const Json& params);
    Json DocumentHighlight(const Json& params);
    Json Rename(const Json& params);
    Json PrepareRename(const Json& params);
    Json DocumentSymbols(const Json& params);
    Json WorkspaceSymbols(const Json& params);
    Json SemanticTokens(const Json& params);
    Json InlayHints(const Json& params);

    std::function<void(const Json&)> send_;
    Workspace workspace_;
    PositionUnits units_ = PositionUnits::Utf16;
    bool snippets_ = false;  // the client takes snippets in completions
    bool initialized_ = false;
    bool shutdown_ = false;
    // The files that diagnostics were published for, by build, and the last
    // publication of each file.
    std::map<std::string, std::set<std::string>> published_;
    std::map<std::string, std::string> lastSent_;
};

// Reads messages from `in` and answers on `out` until exit or the end of the
// input; returns the exit status.
int RunServer(std::istream& in, std::ostream& out);

}  // namespace vexa::lsp
