// JSON-RPC 2.0 over a byte stream with Content-Length framing, as the
// language-server protocol carries it: the reader of framed message bodies,
// the check of a parsed message, and the writer.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace vexa::lsp {

using Json = nlohmann::json;

// The error codes of JSON-RPC and of the protocol.
enum ErrorCode : int {
    kParseError = -32700,
    kInvalidRequest = -32600,
    kMethodNotFound = -32601,
    kInvalidParams = -32602,
    kInternalError = -32603,
    kServerNotInitialized = -32002,
    kRequestFailed = -32803,
};

// The largest message body read; a longer one is skipped and answered as a
// parse error, so that a wrong length cannot make the server hold gigabytes.
constexpr size_t kMaxBodyBytes = size_t{64} << 20;

struct Frame {
    enum class Kind { Body, BadHeader, End };
    Kind kind = Kind::End;
    std::string body;
};

// Reads one framed message after another: a header of "Name: value" lines
// ended by an empty line, of which Content-Length is required and the
// others are ignored, then that many bytes of body. A header that cannot be
// used gives BadHeader and the reader goes on after it.
class MessageReader {
public:
    explicit MessageReader(std::istream& in) : in_(in) {}
    Frame Next();

private:
    // One header line without its line end; false at the end of the stream.
    bool ReadHeaderLine(std::string& line);
    std::istream& in_;
};

// A message checked for the shape of JSON-RPC 2.0: a request (method and
// id), a notification (method alone) or a response (id, result or error).
struct Message {
    enum class Kind { Request, Notification, Response };
    Kind kind = Kind::Notification;
    Json id;  // null for a notification
    std::string method;
    Json params;  // null when absent
};

// The problem of a message that is no valid JSON-RPC: its code and the id
// to answer with (null when it has none that can be used).
struct MessageProblem {
    int code = kInvalidRequest;
    std::string text;
    Json id;
};

// Parses and checks one body.
struct ParsedMessage {
    std::optional<Message> message;
    MessageProblem problem;
};
ParsedMessage ParseMessage(const std::string& body);

// The framed bytes of a message. Texts that are not valid UTF-8 (bytes of a
// source file) are written with U+FFFD in place of the bad bytes.
std::string FramedMessage(const Json& message);
Json ResponseMessage(const Json& id, Json result);
Json ErrorMessage(const Json& id, int code, const std::string& text);
Json NotificationMessage(const std::string& method, Json params);

}  // namespace vexa::lsp
