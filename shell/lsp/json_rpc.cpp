#include "shell/lsp/json_rpc.h"

#include <charconv>

namespace vexa::lsp {
namespace {

// A header line longer than this is no header of this protocol.
constexpr size_t kMaxHeaderLine = 8192;

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool IsUsableId(const Json& id) { return id.is_string() || id.is_number_integer() || id.is_number_unsigned(); }

}  // namespace

bool MessageReader::ReadHeaderLine(std::string& line) {
    line.clear();
    for (;;) {
        const int c = in_.get();
        if (c == std::char_traits<char>::eof()) return !line.empty();
        if (c == '\n') break;
        if (line.size() < kMaxHeaderLine) line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

Frame MessageReader::Next() {
    std::string line;
    std::optional<size_t> length;
    bool bad = false;
    bool any = false;
    for (;;) {
        if (!ReadHeaderLine(line)) return Frame{any ? Frame::Kind::BadHeader : Frame::Kind::End, {}};
        if (line.empty()) {
            // Blank lines before a header are no header at all.
            if (!any) continue;
            break;
        }
        any = true;
        if (line.size() >= kMaxHeaderLine) bad = true;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            bad = true;
            continue;
        }
        if (!SameLetters(Trimmed(std::string_view(line).substr(0, colon)), "content-length")) continue;
        const std::string_view value = Trimmed(std::string_view(line).substr(colon + 1));
        size_t n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (error != std::errc() || end != value.data() + value.size() || value.empty() || length) {
            bad = true;
        } else {
            length = n;
        }
    }
    if (!length) return Frame{Frame::Kind::BadHeader, {}};
    // A body whose header is faulty, or that is too long, is skipped whole so
    // that the next message is found where it starts.
    if (bad || *length > kMaxBodyBytes) {
        in_.ignore(static_cast<std::streamsize>(*length));
        return Frame{in_ ? Frame::Kind::BadHeader : Frame::Kind::End, {}};
    }
    Frame frame{Frame::Kind::Body, std::string(*length, '\0')};
    in_.read(frame.body.data(), static_cast<std::streamsize>(*length));
    if (static_cast<size_t>(in_.gcount()) != *length) return Frame{Frame::Kind::End, {}};
    return frame;
}

ParsedMessage ParseMessage(const std::string& body) {
    ParsedMessage parsed;
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded()) {
        parsed.problem = {kParseError, "Parse error", nullptr};
        return parsed;
    }
    if (!json.is_object()) {
        parsed.problem = {kInvalidRequest, "Invalid Request: a message is one JSON object", nullptr};
        return parsed;
    }
    const auto id = json.find("id");
    const bool hasId = id != json.end();
    parsed.problem.id = hasId && IsUsableId(*id) ? *id : Json(nullptr);
    const auto version = json.find("jsonrpc");
    if (version == json.end() || *version != "2.0") {
        parsed.problem.text = "Invalid Request: jsonrpc must be \"2.0\"";
        return parsed;
    }
    if (hasId && !IsUsableId(*id) && !id->is_null()) {
        parsed.problem.text = "Invalid Request: an id is a string or an integer";
        return parsed;
    }
    Message message;
    message.id = hasId ? *id : Json(nullptr);
    const auto method = json.find("method");
    if (method == json.end()) {
        if (!hasId || (json.find("result") == json.end() && json.find("error") == json.end())) {
            parsed.problem.text = "Invalid Request: no method";
            return parsed;
        }
        message.kind = Message::Kind::Response;
        parsed.message = std::move(message);
        return parsed;
    }
    if (!method->is_string()) {
        parsed.problem.text = "Invalid Request: the method is no string";
        return parsed;
    }
    message.method = method->get<std::string>();
    const auto params = json.find("params");
    // Null params, which some clients send for none, are taken as none.
    if (params != json.end() && !params->is_null()) {
        if (!params->is_object() && !params->is_array()) {
            parsed.problem.text = "Invalid Request: params are an object or an array";
            return parsed;
        }
        message.params = *params;
    }
    message.kind = hasId ? Message::Kind::Request : Message::Kind::Notification;
    parsed.message = std::move(message);
    return parsed;
}

std::string FramedMessage(const Json& message) {
    const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

Json ResponseMessage(const Json& id, Json result) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json ErrorMessage(const Json& id, int code, const std::string& text) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}};
}

Json NotificationMessage(const std::string& method, Json params) {
    return Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

}  // namespace vexa::lsp
