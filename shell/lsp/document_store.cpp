/*
 * Keeps the texts of the editor's open documents in step with the change messages it sends.
 * Documents are stored by URI, and a second map leads from normalized path to URI, so a build that
 * knows only file paths can find an open buffer. Open and Close update both maps together, while
 * Change touches only the text and version, since the path follows from the URI.
 */
#include "shell/lsp/document_store.h"

#include "shell/lsp/file_uri.h"

namespace vexa::lsp {
namespace {

std::optional<Position> PositionIn(const Json& json) {
    // Negative or fractional numbers are refused here, as they are not stored as unsigned
    // integers.
    if (!json.is_object()) return std::nullopt;
    const auto line = json.find("line");
    const auto character = json.find("character");
    if (line == json.end() || character == json.end() || !line->is_number_unsigned() ||
        !character->is_number_unsigned()) {
        return std::nullopt;
    }
    const uint64_t l = line->get<uint64_t>(), c = character->get<uint64_t>();
    if (l > UINT32_MAX || c > UINT32_MAX) return std::nullopt;
    return Position{static_cast<uint32_t>(l), static_cast<uint32_t>(c)};
}

}  // namespace

std::string Document::SourceText() const {
    std::string source;
    source.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a carriage return directly before a line feed is dropped, so "a\r\nb\r" gives
        // "a\nb\r".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        source.push_back(text[i]);
    }
    return source;
}

bool DocumentStore::Open(const std::string& uri, std::string text, int64_t version) {
    const std::optional<std::string> path = PathOfUri(uri);
    if (!path) return false;
    // Reopening a URI replaces its document, and its old path entry goes first.
    Close(uri);
    Document& d = documents_[uri];
    d = Document{uri, NormalPath(*path), std::move(text), version};
    uriOfPath_[d.path] = uri;
    return true;
}

bool DocumentStore::Change(const std::string& uri, int64_t version, const Json& changes, PositionUnits units) {
    const auto found = documents_.find(uri);
    if (found == documents_.end() || !changes.is_array()) return false;
    // Edits go to a copy, so a malformed change later in the list leaves the stored document as it
    // was.
    std::string text = found->second.text;
    for (const Json& change : changes) {
        if (!change.is_object()) return false;
        const auto newText = change.find("text");
        if (newText == change.end() || !newText->is_string()) return false;
        const auto range = change.find("range");
        if (range == change.end()) {
            text = newText->get<std::string>();
            continue;
        }
        if (!range->is_object() || !range->contains("start") || !range->contains("end")) return false;
        const std::optional<Position> start = PositionIn((*range)["start"]);
        const std::optional<Position> end = PositionIn((*range)["end"]);
        if (!start || !end) return false;
        // Built anew for each change, because its positions refer to the text left by the changes
        // before it.
        const LineIndex index(text);
        const size_t from = index.Offset(text, *start, units);
        const size_t to = index.Offset(text, *end, units);
        if (to < from) return false;
        text.replace(from, to - from, newText->get<std::string>());
    }
    found->second.text = std::move(text);
    found->second.version = version;
    return true;
}

void DocumentStore::Close(const std::string& uri) {
    const auto found = documents_.find(uri);
    if (found == documents_.end()) return;
    // Must precede the erase of the document, which owns the path used as key.
    uriOfPath_.erase(found->second.path);
    documents_.erase(found);
}

const Document* DocumentStore::Find(const std::string& uri) const {
    const auto found = documents_.find(uri);
    return found == documents_.end() ? nullptr : &found->second;
}

// The path must already be in NormalPath form, as the keys are compared as they stand.
const Document* DocumentStore::FindByPath(const std::string& normalPath) const {
    const auto found = uriOfPath_.find(normalPath);
    return found == uriOfPath_.end() ? nullptr : Find(found->second);
}

std::vector<const Document*> DocumentStore::All() const {
    std::vector<const Document*> all;
    // The pointers refer to the stored documents and end with Close or a reopening.
    for (const auto& [uri, document] : documents_) all.push_back(&document);
    return all;
}

}  // namespace vexa::lsp
