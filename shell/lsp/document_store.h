// The documents the client has open: their text as the editor holds it and
// its version, kept in step by full and incremental changes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/lsp/json_rpc.h"
#include "shell/lsp/text_positions.h"

namespace vexa::lsp {

struct Document {
    std::string uri;
    std::string path;  // NormalPath of the file the URI names
    std::string text;
    int64_t version = 0;
    // The text as a build reads it: CR LF turned into LF.
    std::string SourceText() const;
};

class DocumentStore {
public:
    // False for a URI that names no file.
    bool Open(const std::string& uri, std::string text, int64_t version);
    // Applies the content changes of didChange in order: a change with a
    // range replaces it, one without replaces the whole text. False (and
    // the document unchanged) when the document is not open or a change is
    // malformed.
    bool Change(const std::string& uri, int64_t version, const Json& changes, PositionUnits units);
    void Close(const std::string& uri);
    const Document* Find(const std::string& uri) const;
    const Document* FindByPath(const std::string& normalPath) const;
    std::vector<const Document*> All() const;

private:
    std::map<std::string, Document> documents_;  // by URI
    std::map<std::string, std::string> uriOfPath_;
};

}  // namespace vexa::lsp
