/*
 * Runs the server's message loop and keeps the client's diagnostics up to date. A reader thread
 * queues frames in a shared Inbox; the calling thread takes them in order, passes each to Handle
 * and calls Idle when the queue is empty. Notifications change the documents and mark paths as
 * changed, while the build and its publication wait for Idle, which requests other than initialize
 * and shutdown also run before their handler. Publish compares each file's list with what was sent
 * before, so that stale diagnostics are cleared and repeated ones are held back.
 */
#include "shell/lsp/server.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "shell/lsp/file_uri.h"
#include "shell/lsp/request_params.h"
#include "shell/lsp/semantic_legend.h"

namespace vexa::lsp {
namespace {

// The version is read while the arguments of Open or Change are built, so a missing one throws
// before the document store is touched.
int64_t VersionOf(const Json& textDocument) {
    const auto version = textDocument.find("version");
    if (version == textDocument.end() || !version->is_number_integer()) throw ParamsError("missing version");
    return version->get<int64_t>();
}

std::optional<std::string> PathParam(const Json& params) {
    const std::optional<std::string> path = PathOfUri(UriOf(params));
    if (!path) return std::nullopt;
    return NormalPath(*path);
}

}  // namespace

Server::Server(std::function<void(const Json&)> send, std::unique_ptr<Analysis> analysis)
    : send_(std::move(send)), workspace_(std::move(analysis)) {}

// A bad header or an unparsable body is answered with an error and the loop goes on; only the end
// of the input or `exit` returns false. The bad header's answer carries a null id because no
// message was read to take one from.
bool Server::Handle(const Frame& frame) {
    if (frame.kind == Frame::Kind::End) return false;
    if (frame.kind == Frame::Kind::BadHeader) {
        send_(ErrorMessage(nullptr, kParseError, "Parse error: a header without a usable Content-Length"));
        return true;
    }
    ParsedMessage parsed = ParseMessage(frame.body);
    if (!parsed.message) {
        send_(ErrorMessage(parsed.problem.id, parsed.problem.code, parsed.problem.text));
        return true;
    }
    const Message& message = *parsed.message;
    // This comes before the checks for initialize and shutdown, so `exit` ends the loop in any
    // state; ExitStatus then tells whether a shutdown came first.
    if (message.kind == Message::Kind::Notification && message.method == "exit") return false;
    HandleMessage(message);
    return true;
}

void Server::HandleMessage(const Message& message) {
    if (message.kind == Message::Kind::Response) return;  // the server asks nothing
    if (message.kind == Message::Kind::Notification) {
        try {
            Notification(message.method, message.params);
        } catch (const std::exception&) {
            // A notification has no answer; a malformed one changes nothing.
        }
        return;
    }
    if (!initialized_ && message.method != "initialize") {
        send_(ErrorMessage(message.id, kServerNotInitialized, "the server is not initialized"));
        return;
    }
    if (shutdown_) {
        send_(ErrorMessage(message.id, kInvalidRequest, "the server is shut down"));
        return;
    }
    // The handler finishes before send_ is called, so one that throws has sent no result and the
    // request gets an error instead. The catch clauses go from the special to the general:
    // std::exception placed first would swallow the others and turn each refusal into an internal
    // error.
    try {
        send_(ResponseMessage(message.id, Request(message.method, message.params)));
    } catch (const ParamsError& e) {
        send_(ErrorMessage(message.id, kInvalidParams, std::string("Invalid params: ") + e.what()));
    } catch (const RequestRefused& e) {
        send_(ErrorMessage(message.id, kRequestFailed, e.what()));
    } catch (const MethodMissing&) {
        send_(ErrorMessage(message.id, kMethodNotFound, "Method not found: " + message.method));
    } catch (const Json::exception& e) {
        // A member of the wrong type, met while reading the params.
        send_(ErrorMessage(message.id, kInvalidParams, std::string("Invalid params: ") + e.what()));
    } catch (const std::exception& e) {
        send_(ErrorMessage(message.id, kInternalError, std::string("Internal error: ") + e.what()));
    }
}

Json Server::Request(const std::string& method, const Json& params) {
    using Handler = Json (Server::*)(const Json&);
    static const std::map<std::string, Handler> kHandlers = {
        {"initialize", &Server::Initialize},
        {"textDocument/hover", &Server::Hover},
        {"textDocument/completion", &Server::Completion},
        {"textDocument/signatureHelp", &Server::SignatureHelp},
        {"textDocument/definition", &Server::Definition},
        {"textDocument/references", &Server::References},
        {"textDocument/documentHighlight", &Server::DocumentHighlight},
        {"textDocument/rename", &Server::Rename},
        {"textDocument/prepareRename", &Server::PrepareRename},
        {"textDocument/documentSymbol", &Server::DocumentSymbols},
        {"workspace/symbol", &Server::WorkspaceSymbols},
        {"textDocument/semanticTokens/full", &Server::SemanticTokens},
        {"textDocument/inlayHint", &Server::InlayHints},
    };
    // Shutdown only sets the flag: requests after it are refused in HandleMessage, and the loop
    // runs on until `exit` or the end of the input.
    if (method == "shutdown") {
        shutdown_ = true;
        return nullptr;
    }
    const auto handler = kHandlers.find(method);
    // The lookup precedes Idle, so an unknown method is refused without starting a build.
    if (handler == kHandlers.end()) throw MethodMissing(method);
    // Every answer sees the documents as they are now.
    if (method != "initialize") Idle();
    return (this->*handler->second)(params);
}

Json Server::Initialize(const Json& params) {
    if (!params.is_object()) throw ParamsError("initialize needs an object");
    initialized_ = true;
    std::string root;
    const auto rootUri = params.find("rootUri");
    // rootPath is consulted when rootUri is absent or no string, such as null. A rootUri string
    // that yields no path leaves the root unset, without falling back to rootPath.
    if (rootUri != params.end() && rootUri->is_string()) {
        if (const std::optional<std::string> path = PathOfUri(rootUri->get<std::string>())) root = *path;
    } else if (const auto rootPath = params.find("rootPath"); rootPath != params.end() && rootPath->is_string()) {
        root = rootPath->get<std::string>();
    }
    if (!root.empty()) workspace_.SetRoot(NormalPath(root));
    // UTF-8 positions when the client offers them, else the protocol's UTF-16.
    std::string encoding = "utf-16";
    // The contains test must come first: indexing a const Json with a key it lacks is undefined.
    if (params.contains("capabilities") && params["capabilities"].is_object()) {
        const Json& capabilities = params["capabilities"];
        const auto general = capabilities.find("general");
        if (general != capabilities.end() && general->is_object()) {
            const auto encodings = general->find("positionEncodings");
            if (encodings != general->end() && encodings->is_array()) {
                for (const Json& e : *encodings) {
                    if (e == "utf-8") encoding = "utf-8";
                }
            }
        }
    }
    units_ = encoding == "utf-8" ? PositionUnits::Utf8 : PositionUnits::Utf16;
    // A missing step anywhere along the pointer yields the default false, and the type test keeps
    // a non-boolean value from throwing in get.
    const Json snippetSupport = params.value(Json::json_pointer("/capabilities/textDocument/completion/completionItem/snippetSupport"), Json(false));
    snippets_ = snippetSupport.is_boolean() && snippetSupport.get<bool>();
    // Change kind 2 asks for incremental edits, so didChange brings a list of edits whose
    // positions count in units_. The encoding announced here must therefore stay the one units_
    // was set from.
    return Json{
        {"capabilities",
         {{"positionEncoding", encoding},
          {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
          {"hoverProvider", true},
          {"completionProvider", {{"triggerCharacters", Json::array({" ", ",", "(", "$"})}}},
          {"signatureHelpProvider", {{"triggerCharacters", Json::array({" ", ","})}}},
          {"definitionProvider", true},
          {"referencesProvider", true},
          {"documentHighlightProvider", true},
          {"renameProvider", {{"prepareProvider", true}}},
          {"documentSymbolProvider", true},
          {"workspaceSymbolProvider", true},
          {"semanticTokensProvider", {{"legend", SemanticLegend()}, {"full", true}}},
          {"inlayHintProvider", true}}},
        {"serverInfo", {{"name", "vexa"}}},
    };
}

// Each branch updates the document store first and then calls Changed with the path. Nothing is
// built here, so several edits in a row can share one build.
void Server::Notification(const std::string& method, const Json& params) {
    if (method == "textDocument/didOpen") {
        const Json& document = Member(params, "textDocument");
        const std::string uri = StringMember(document, "uri");
        if (!workspace_.Documents().Open(uri, StringMember(document, "text"), VersionOf(document))) return;
        const std::string& path = workspace_.Documents().Find(uri)->path;
        // A document opened again gets its diagnostics again.
        lastSent_.erase(path);
        workspace_.Changed(path);
    } else if (method == "textDocument/didChange") {
        const Json& document = Member(params, "textDocument");
        const std::string uri = StringMember(document, "uri");
        // When Change returns false nothing is marked as changed, and the next Idle has no new
        // work from this message.
        if (!workspace_.Documents().Change(uri, VersionOf(document), Member(params, "contentChanges"), units_)) return;
        workspace_.Changed(workspace_.Documents().Find(uri)->path);
    } else if (method == "textDocument/didClose") {
        const std::string uri = UriOf(params);
        const Document* document = workspace_.Documents().Find(uri);
        if (!document) return;
        // The path is copied because `document` points into the store, and Close comes before the
        // path's last use.
        const std::string path = document->path;
        workspace_.Documents().Close(uri);
        // What the disk holds takes the buffer's place.
        workspace_.Changed(path);
    } else if (method == "textDocument/didSave" || method == "workspace/didChangeWatchedFiles") {
        workspace_.ListsChanged();
        if (method == "textDocument/didSave") {
            if (const std::optional<std::string> path = PathParam(params)) workspace_.Changed(*path);
        }
    }
    // initialized, $/cancelRequest, $/setTrace and the other notifications need nothing.
}

void Server::Idle() {
    // A build that fails in a way of its own (memory, the file system) leaves
    // its last diagnostics standing; the server goes on.
    try {
        // Refresh names the inputs whose results Publish sends. The error goes to stderr to stay
        // out of the protocol's stream.
        Publish(workspace_.Refresh());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexa lsp: %s\n", e.what());
    }
}

// Lines of a build's place count from 0 and columns from 1, with endColumn one past the end:
// columns 5 to 8 become bytes 4 to 7. A column of 0 or less, or an end before the start, marks the
// whole statement, and a place without a line or a readable file gets the empty range at the top.
Json Server::PlaceRange(const FilePlace& place, ScanCache& scans) {
    std::shared_ptr<const ScannedModule> module;
    if (place.line >= 0) {
        const auto known = scans.find(place.path);
        // A failed scan is cached as a null pointer too, so an unreadable file is tried once per
        // publication.
        module = known != scans.end() ? known->second : (scans[place.path] = workspace_.Scan(place.path));
    }
    if (!module) return Json{{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}};
    const auto line = static_cast<uint32_t>(place.line);
    if (place.column <= 0 || place.endColumn < place.column) return StatementRange(*module, line, units_);
    return RangeJson(*module, line, static_cast<size_t>(place.column - 1), static_cast<size_t>(place.endColumn - 1), units_);
}

void Server::Publish(const std::vector<std::string>& inputs) {
    ScanCache scans;
    for (const std::string& input : inputs) {
        const BuildFacts* facts = workspace_.FactsOfInput(input);
        if (!facts) continue;
        std::map<std::string, Json> byFile;
        // Every module of the build gets its list, empty when it is clean,
        // and so does every file that had diagnostics of this build before.
        for (const std::string& module : facts->modules) byFile[module] = Json::array();
        std::set<std::string>& published = published_[input];
        // emplace leaves a list that is already there alone; here it adds the files that need an
        // empty list to clear what the client still shows.
        for (const std::string& old : published) byFile.emplace(old, Json::array());
        byFile.emplace(input, Json::array());
        for (const FileDiagnostic& d : facts->diagnostics) {
            Json diagnostic{{"range", PlaceRange(d.place, scans)},
                            {"severity", static_cast<int>(d.severity)},
                            {"source", "vexa"},
                            {"message", d.message}};
            if (!d.id.empty()) diagnostic["code"] = d.id;
            if (!d.notes.empty()) {
                Json related = Json::array();
                for (const FileNote& note : d.notes) {
                    related.push_back({{"location", {{"uri", UriOfPath(note.place.path)}, {"range", PlaceRange(note.place, scans)}}},
                                       {"message", note.message}});
                }
                diagnostic["relatedInformation"] = std::move(related);
            }
            // A file outside the three groups above, such as an included one, starts as a null
            // value here, and push_back turns it into an array.
            byFile[d.place.path].push_back(std::move(diagnostic));
        }
        std::set<std::string> nowPublished;
        for (auto& [path, diagnostics] : byFile) {
            const Document* open = workspace_.Documents().FindByPath(path);
            // A closed file that showed nothing and shows nothing is left alone.
            if (!open && diagnostics.empty() && !published.count(path)) continue;
            // This has to precede the move of the list below, and also the test for a repeated
            // list: a list that is not sent again is still on show at the client and must be
            // remembered.
            if (!diagnostics.empty()) nowPublished.insert(path);
            Json params{{"uri", open ? open->uri : UriOfPath(path)}, {"diagnostics", std::move(diagnostics)}};
            if (open) params["version"] = open->version;
            // The same list for the same version again tells the client nothing.
            std::string sent = params.dump(-1, ' ', false, Json::error_handler_t::replace);
            // The version is part of the compared text, so an unchanged list goes out again when
            // version 4 becomes 5. Invalid UTF-8 is replaced in this text, where a plain dump
            // would throw.
            std::string& last = lastSent_[path];
            if (last == sent) continue;
            last = std::move(sent);
            send_(NotificationMessage("textDocument/publishDiagnostics", std::move(params)));
        }
        // A file whose last error is gone gets one empty list in this round and drops out of the
        // set, so later rounds leave it alone while it is closed and has no diagnostics.
        published = std::move(nowPublished);
    }
}

namespace {

// The frames the reader thread has taken off the input, shared with it: the
// reader may still wait for input when the server ends, and then outlives it.
struct Inbox {
    // Guards both `frames` and `ended`.
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Frame> frames;
    bool ended = false;
};

}  // namespace

int RunServer(std::istream& in, std::ostream& out) {
    // The reader takes messages off the input while a build runs, so that a
    // burst of changes is answered with one build of the last text.
    auto inbox = std::make_shared<Inbox>();
    // The reader must not flush the output that the server writes (a
    // stream tied to it would, from the reader's thread).
    in.tie(nullptr);
    // The inbox is captured by value, so the thread holds its own share of it and can outlive this
    // function; `in` is captured by reference and must outlive the thread.
    std::thread reader([inbox, &in] {
        MessageReader messages(in);
        for (;;) {
            Frame frame = messages.Next();
            // Noted before the frame is moved into the queue, after which its kind should not be
            // read.
            const bool end = frame.kind == Frame::Kind::End;
            {
                std::lock_guard lock(inbox->mutex);
                inbox->frames.push_back(std::move(frame));
                inbox->ended = end;
            }
            inbox->ready.notify_one();
            if (end) return;
        }
    });
    // Handle and Idle run on this thread, so their messages are written to `out` without a lock.
    Server server([&](const Json& message) { out << FramedMessage(message) << std::flush; }, MakeDriverAnalysis());
    for (;;) {
        Frame frame;
        {
            std::unique_lock lock(inbox->mutex);
            // The predicate covers a frame that was queued before the wait began as well as a
            // wakeup without a frame.
            inbox->ready.wait(lock, [&] { return !inbox->frames.empty(); });
            frame = std::move(inbox->frames.front());
            inbox->frames.pop_front();
        }
        if (!server.Handle(frame)) break;
        // With three changes waiting, the first two skip Idle and the third leads to one build.
        // The lock is released before Idle, so the reader can go on queueing during the build.
        std::unique_lock lock(inbox->mutex);
        if (!inbox->frames.empty()) continue;
        lock.unlock();
        server.Idle();
    }
    // `ended` is set when the reader has queued its End frame and is about to return, so joining
    // it does not wait for input. After an `exit` with the input still open, a join could block
    // for as long as the client keeps the stream open.
    bool ended = false;
    {
        std::lock_guard lock(inbox->mutex);
        ended = inbox->ended;
    }
    // A reader still waiting for input is left to the end of the process.
    if (ended) {
        reader.join();
    } else {
        reader.detach();
    }
    return server.ExitStatus();
}

}  // namespace vexa::lsp
