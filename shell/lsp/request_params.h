// Reading the parameters of a request, and the protocol's shapes of
// positions, ranges and locations in a scanned module.
#pragma once

#include <stdexcept>
#include <string>

#include "shell/lsp/json_rpc.h"
#include "shell/lsp/text_positions.h"
#include "shell/lsp/workspace.h"

namespace vexa::lsp {

// Parameters that do not have the shape the method needs: answered -32602.
struct ParamsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A request that is understood but refused (a rename to a name that cannot
// be one): answered -32803 with the reason.
struct RequestRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A request method the server does not know: answered -32601.
struct MethodMissing : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const Json& Member(const Json& object, const char* name);
std::string StringMember(const Json& object, const char* name);
std::string UriOf(const Json& params);  // textDocument.uri
Position PositionOf(const Json& params);  // position

// A place in a module: the token there, if any.
struct Place {
    std::string path;
    std::shared_ptr<const ScannedModule> module;
    uint32_t line = 0;
    size_t column = 0;  // bytes
    const SourceToken* token = nullptr;
};

// The place of textDocument and position, or nothing when the document
// cannot be read.
std::optional<Place> PlaceOf(Workspace& workspace, const Json& params, PositionUnits units);

Json RangeJson(const ScannedModule& module, uint32_t line, size_t startColumn, size_t endColumn, PositionUnits units);
Json TokenRange(const ScannedModule& module, const SourceToken& token, PositionUnits units);
// The line from its first non-blank byte to its end (the whole line when blank).
Json LineRange(const ScannedModule& module, uint32_t line, PositionUnits units);
// The line's statement: from its first token to the end of its last one
// that is no comment (the line's text when it has no such token).
Json StatementRange(const ScannedModule& module, uint32_t line, PositionUnits units);
Json LocationJson(const ScannedModule& module, const SourceToken& token, PositionUnits units);

}  // namespace vexa::lsp
