/*
 * Reads request parameters out of JSON and turns places in scanned text back into the protocol's
 * JSON ranges. The readers build on Member, which throws ParamsError for a wrong shape, while
 * PlaceOf returns nothing for a document it cannot reach. Columns are bytes inside the server:
 * ByteColumn converts on the way in and UnitsBefore on the way out, both with the units agreed
 * with the client.
 */
#include "shell/lsp/request_params.h"

#include <algorithm>

#include "shell/lsp/file_uri.h"

namespace vexa::lsp {

// The result refers into `object`, so the caller must keep that object alive while it uses the
// member.
const Json& Member(const Json& object, const char* name) {
    if (!object.is_object()) throw ParamsError("params are no object");
    const auto found = object.find(name);
    if (found == object.end()) throw ParamsError(std::string("missing ") + name);
    return *found;
}

std::string StringMember(const Json& object, const char* name) {
    const Json& value = Member(object, name);
    if (!value.is_string()) throw ParamsError(std::string(name) + " is no string");
    return value.get<std::string>();
}

std::string UriOf(const Json& params) { return StringMember(Member(params, "textDocument"), "uri"); }

Position PositionOf(const Json& params) {
    const Json& position = Member(params, "position");
    const Json& line = Member(position, "line");
    const Json& character = Member(position, "character");
    if (!line.is_number_unsigned() || !character.is_number_unsigned() || line.get<uint64_t>() > UINT32_MAX ||
        character.get<uint64_t>() > UINT32_MAX) {
        throw ParamsError("a position is two unsigned integers");
    }
    return {line.get<uint32_t>(), character.get<uint32_t>()};
}

// Both parameters are read before the path is looked at, so a malformed request throws even when
// the document cannot be read. The token points into `module->tokens`, which the Place keeps alive
// through its shared pointer.
std::optional<Place> PlaceOf(Workspace& workspace, const Json& params, PositionUnits units) {
    const std::string uri = UriOf(params);
    const Position position = PositionOf(params);
    const std::optional<std::string> path = PathOfUri(uri);
    if (!path) return std::nullopt;
    Place place;
    place.path = NormalPath(*path);
    place.module = workspace.Scan(place.path);
    if (!place.module) return std::nullopt;
    place.line = position.line;
    place.column = ByteColumn(place.module->Line(position.line), position.character, units);
    for (const SourceToken& token : place.module->tokens) {
        // The end counts as inside, so a cursor just behind a word still finds it. With tokens at
        // bytes 0-2 and 2-5, column 2 first matches the end of the left one, and the loop goes on
        // to the right one.
        if (token.line == place.line && token.column <= place.column && place.column <= token.column + token.length) {
            place.token = &token;
            // A token that starts where the last one ends wins.
            if (place.column < token.column + token.length) break;
        }
    }
    return place;
}

Json RangeJson(const ScannedModule& module, uint32_t line, size_t startColumn, size_t endColumn, PositionUnits units) {
    const std::string_view text = module.Line(line);
    return Json{{"start", {{"line", line}, {"character", UnitsBefore(text, startColumn, units)}}},
                {"end", {{"line", line}, {"character", UnitsBefore(text, endColumn, units)}}}};
}

Json TokenRange(const ScannedModule& module, const SourceToken& token, PositionUnits units) {
    return RangeJson(module, token.line, token.column, token.column + token.length, units);
}

Json LineRange(const ScannedModule& module, uint32_t line, PositionUnits units) {
    const std::string_view text = module.Line(line);
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    size_t end = text.size();
    // For two blanks and a '\r', start is 2 and end drops from 3 to 2; the equal pair marks a
    // blank line, and the range becomes 0 to 2.
    if (end > start && text[end - 1] == '\r') --end;
    if (start == end) start = 0;
    return RangeJson(module, line, start, end, units);
}

Json StatementRange(const ScannedModule& module, uint32_t line, PositionUnits units) {
    // SIZE_MAX stands for "no token yet", so a line holding just comments falls through to
    // LineRange.
    size_t start = SIZE_MAX, end = 0;
    // The tokens are in line order.
    auto token = std::lower_bound(module.tokens.begin(), module.tokens.end(), line,
                                  [](const SourceToken& t, uint32_t l) { return t.line < l; });
    for (; token != module.tokens.end() && token->line == line; ++token) {
        if (token->kind == TokenKind::Comment) continue;
        start = std::min<size_t>(start, token->column);
        end = std::max<size_t>(end, token->column + token->length);
    }
    if (start == SIZE_MAX) return LineRange(module, line, units);
    // The ';' that ends a declaration is scanned with the comment after it, so
    // the range ends before it.
    return RangeJson(module, line, start, end, units);
}

Json LocationJson(const ScannedModule& module, const SourceToken& token, PositionUnits units) {
    return Json{{"uri", UriOfPath(module.path)}, {"range", TokenRange(module, token, units)}};
}

}  // namespace vexa::lsp
