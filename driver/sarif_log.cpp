/*
 * Collects diagnostics and renders them as one SARIF document. Add only stores a copy with its
 * level; Text builds the whole log anew from the stored entries and changes none of them, so it
 * can be called repeatedly. The JSON type keeps keys in the order of insertion, so the order of
 * the assignments is the order in the output.
 */
#include "driver/sarif_log.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace vexa {
namespace {

using Json = nlohmann::ordered_json;

// The slash is let through so that path separators survive. The ranges are spelled out, which
// keeps the result independent of the locale.
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

std::string Encoded(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        // The unsigned type matters for the digit lookup below: a signed byte above 0x7F would
        // give a negative index. A space, 0x20, becomes %20.
        const auto c = static_cast<unsigned char>(ch == '\\' ? '/' : ch);
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// The separator is required: "C:name" is relative to the drive's current directory, so it does not
// count as absolute.
bool IsDrivePath(std::string_view path) {
    return path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// A physical location; the region only where there is a line, its columns
// only where there are columns.
Json Location(const std::string& file, int32_t line, int32_t column, int32_t endColumn) {
    Json physical;
    physical["artifactLocation"] = {{"uri", ArtifactUri(file)}};
    if (line >= 0) {
        Json region;
        region["startLine"] = line + 1;
        if (column > 0) {
            region["startColumn"] = column;
            if (endColumn > column) region["endColumn"] = endColumn;
        }
        physical["region"] = std::move(region);
    }
    return physical;
}

std::string MessageText(const Diagnostic& d) {
    std::string text;
    for (size_t i = 0; i < d.messages.size(); ++i) {
        if (i != 0) text += "; ";
        text += d.messages[i];
    }
    return text;
}

}  // namespace

std::string ArtifactUri(std::string_view path) {
    if (IsDrivePath(path)) return "file:///" + std::string(path.substr(0, 2)) + Encoded(path.substr(2));
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return "file://" + Encoded(path);
    return Encoded(path);
}

void SarifLog::Add(const Diagnostic& diagnostic, std::string_view level) {
    entries_.push_back({diagnostic, std::string(level)});
}

std::string SarifLog::Text(std::string_view toolVersion) const {
    // An explicit array, because a default Json value is null and a log without entries would then
    // show null instead of an empty list.
    Json rules = Json::array();
    std::vector<std::string> ruleIds;
    Json results = Json::array();
    for (const Entry& entry : entries_) {
        const Diagnostic& d = entry.diagnostic;
        // A diagnostic without an id uses its level as the rule, so it still refers to an entry in
        // the rules.
        const std::string id = d.id.empty() ? entry.level : d.id;
        // Each id is listed once, in the order of first appearance.
        if (std::find(ruleIds.begin(), ruleIds.end(), id) == ruleIds.end()) {
            ruleIds.push_back(id);
            rules.push_back({{"id", id}});
        }
        Json result;
        result["ruleId"] = id;
        result["level"] = entry.level;
        result["message"] = {{"text", MessageText(d)}};
        result["locations"] = Json::array({{{"physicalLocation", Location(d.file, d.line, d.column, d.endColumn)}}});
        if (!d.notes.empty()) {
            Json related = Json::array();
            for (size_t i = 0; i < d.notes.size(); ++i) {
                const DiagnosticNote& n = d.notes[i];
                related.push_back({{"id", i + 1},
                                   {"message", {{"text", n.message}}},
                                   {"physicalLocation", Location(n.file, n.line, n.column, n.endColumn)}});
            }
            result["relatedLocations"] = std::move(related);
        }
        // The system's reason has no place in the message text, so it goes into the property bag
        // that SARIF offers for extra data.
        if (!d.reason.empty()) result["properties"] = {{"reason", d.reason}};
        results.push_back(std::move(result));
    }
    Json log;
    log["$schema"] = "https://json.schemastore.org/sarif-2.1.0.json";
    log["version"] = "2.1.0";
    Json driver;
    driver["name"] = "vexa";
    driver["version"] = std::string(toolVersion);
    // The rules are complete only once the loop has seen every entry, so the driver is put
    // together after it.
    driver["rules"] = std::move(rules);
    log["runs"] = Json::array({{{"tool", {{"driver", std::move(driver)}}}, {"results", std::move(results)}}});
    return log.dump(2) + "\n";
}

}  // namespace vexa
