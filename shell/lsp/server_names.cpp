// The server's answers about names and lines: hover, definition,
// references, rename, document highlight and the symbols of a document and
// of the workspace.
#include <algorithm>
#include <cstdio>

#include "isa/disassembler.h"
#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/registers_keywords.h"
#include "shell/lsp/file_uri.h"
#include "shell/lsp/language_facts.h"
#include "shell/lsp/request_params.h"
#include "shell/lsp/server.h"

namespace vexa::lsp {
namespace {

// Pads to eight digits, so 0x1C gives "0000001C". Hover writes addresses this way and instruction
// words in lower case, which keeps the two apart on one line.
std::string Hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string Hex8Lower(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string_view KindName(NameKind kind) {
    switch (kind) {
        case NameKind::Label: return "label";
        case NameKind::Variable: return "variable";
        default: return "constant";
    }
}

int SymbolKindOf(NameKind kind) {
    switch (kind) {
        case NameKind::Label: return 12;  // Function
        case NameKind::Variable: return 13;  // Variable
        default: return 14;  // Constant
    }
}

// A path without a slash is returned whole.
std::string FileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name at a place and the definitions of its scope.
struct NameAt {
    std::string name;
    std::vector<std::string> scope;
    std::map<std::string, NameDefinition> definitions;
    // Points into `definitions`. Moving a NameAt keeps the pointer good because a moved map keeps
    // its nodes, but a copy still points into the map of the original, which must then live on.
    const NameDefinition* definition = nullptr;
};

// Nothing is returned just for a token that is no name. A name without a definition comes back
// with a null `definition`, which lets Hover say that it is unknown.
std::optional<NameAt> NameAtPlace(Workspace& workspace, const Place& place) {
    if (!place.token || place.token->kind != TokenKind::Name) return std::nullopt;
    NameAt at;
    at.scope = workspace.ScopeOf(place.path);
    at.definitions = workspace.DefinitionsIn(at.scope);
    bool defined = false;
    const std::string_view text = TokenText(place.module->Line(place.line), *place.token);
    // NameOfUse decides how much of the token is the name by asking which names are defined, so
    // the scope's definitions must be collected first. It also sets `defined`, which is why the
    // pointer is filled in afterwards.
    at.name = std::string(NameOfUse(text, [&](std::string_view n) { return at.definitions.count(std::string(n)) > 0; },
                                    defined));
    if (defined) at.definition = &at.definitions.at(at.name);
    return at;
}

// Every token of the scope that names `name`, its range cut to the name.
template <typename Visit>
void ForEachUse(Workspace& workspace, const NameAt& at, Visit visit) {
    const auto isDefined = [&](std::string_view n) { return at.definitions.count(std::string(n)) > 0; };
    for (const std::string& path : at.scope) {
        const std::shared_ptr<const ScannedModule> module = workspace.Scan(path);
        if (!module) continue;
        for (const SourceToken& token : module->tokens) {
            if (token.kind != TokenKind::Name) continue;
            bool defined = false;
            const std::string_view name = NameOfUse(TokenText(module->Line(token.line), token), isDefined, defined);
            // Comparing names is not enough: a token whose name has no definition in the scope is
            // passed over.
            if (!defined || name != at.name) continue;
            // The scanned module is shared and const, so the shortened token is a copy. The column
            // stays: a token of 9 bytes that names a 5-byte symbol is reported as its first 5
            // bytes, and a rename leaves the other 4 alone.
            SourceToken cut = token;
            cut.length = static_cast<uint32_t>(name.size());
            visit(module, cut);
        }
    }
}

// A place of a name: its token, cut to the name, in its module.
struct NameToken {
    std::shared_ptr<const ScannedModule> module;
    SourceToken token;
    bool definition = false;
};

// The name at a place, its definition and every place that names it.
struct NameUses {
    std::string name;
    std::optional<NameToken> definition;
    std::vector<NameToken> places;  // definitions among them
    // Points into the build's facts, so it is used within one request and not kept. It stays null
    // for uses found by the scan.
    const NameOccurrences* built = nullptr;  // the build's places, when it read the name
};

// The name the build noted in a token of a module (its first column within
// the token's), or nothing.
const NameOccurrence* OccurrenceIn(const NameOccurrences& occurrences, const std::string& path, const SourceToken& token) {
    const auto module = occurrences.find(path);
    if (module == occurrences.end()) return nullptr;
    // The build counts columns from 1 and the scan from 0, so a token at column 4 with length 3
    // covers build columns 5 to 7. Hence the strict test at the start and the inclusive one at the
    // end.
    const auto at = std::find_if(module->second.begin(), module->second.end(), [&](const NameOccurrence& o) {
        return o.line == static_cast<int32_t>(token.line) && o.column > static_cast<int32_t>(token.column) &&
               o.column <= static_cast<int32_t>(token.column + token.length);
    });
    return at == module->second.end() ? nullptr : &*at;
}

// The name at a token as the last build read it, from the places its
// symbol table holds; nothing when the build did not read the token as a
// name (its passes stopped before, or the token is no name to it).
std::optional<NameUses> BuiltUsesAt(Workspace& workspace, const Place& place) {
    // Expects a place with a token; UsesAt checks that before calling. Each missing piece of the
    // build's facts returns nothing, which sends UsesAt to the scan.
    const BuildFacts* facts = workspace.FactsWithPlaces(place.path);
    if (!facts) return std::nullopt;
    const auto table = facts->places.find(place.path);
    if (table == facts->places.end() || !table->second) return std::nullopt;
    const NameOccurrences& occurrences = *table->second;
    const NameOccurrence* at = OccurrenceIn(occurrences, place.path, *place.token);
    if (!at) return std::nullopt;
    NameUses uses;
    uses.name = at->name;
    uses.built = &occurrences;
    // In the build's order of modules; a module is named once.
    std::vector<std::string> paths = facts->modules;
    // The file asked about may not be in the module list; adding it keeps at least its own uses in
    // the answer.
    if (std::find(paths.begin(), paths.end(), place.path) == paths.end()) paths.push_back(place.path);
    for (const std::string& path : paths) {
        const auto module = occurrences.find(path);
        if (module == occurrences.end()) continue;
        const std::shared_ptr<const ScannedModule> scan = workspace.Scan(path);
        if (!scan) continue;
        for (const NameOccurrence& o : module->second) {
            if (o.name != uses.name) continue;
            SourceToken token;
            token.line = static_cast<uint32_t>(o.line);
            // Build columns 5 to 8 become a token at byte column 4 with length 3, the form that
            // TokenRange expects.
            token.column = static_cast<uint32_t>(o.column - 1);
            token.length = static_cast<uint32_t>(o.endColumn - o.column);
            uses.places.push_back({scan, token, o.definition});
            // With several definitions the first in module order is the one Definition jumps to;
            // all of them stay in `places`.
            if (o.definition && !uses.definition) uses.definition = uses.places.back();
        }
    }
    // Callers dereference `definition` without a check, so uses without one are not returned.
    if (!uses.definition) return std::nullopt;
    return uses;
}

// The name at a place from the text scan of its scope.
std::optional<NameUses> ScannedUsesAt(Workspace& workspace, const NameAt& at) {
    if (!at.definition) return std::nullopt;
    // The definition may be in another module than the place, and its token has to be paired with
    // the text of its own file.
    const std::shared_ptr<const ScannedModule> module = workspace.Scan(at.definition->path);
    if (!module) return std::nullopt;
    NameUses uses;
    uses.name = at.name;
    // Uses the definition that the scope's table holds, while `places` is gathered separately and
    // contains the defining tokens again.
    uses.definition = NameToken{module, at.definition->token, true};
    ForEachUse(workspace, at, [&](const std::shared_ptr<const ScannedModule>& m, const SourceToken& token) {
        uses.places.push_back({m, token, token.definition});
    });
    return uses;
}

// The name at a place as the last build read it, or, where that build did
// not read it, as the scan reads it.
std::optional<NameUses> UsesAt(Workspace& workspace, const Place& place, const std::optional<NameAt>& scanned) {
    if (!place.token || place.token->kind != TokenKind::Name) return std::nullopt;
    std::optional<NameUses> built = BuiltUsesAt(workspace, place);
    // The build's reading is preferred; the scan steps in when the build has no facts for the
    // file, noted no name at this token or knows no definition of it.
    if (!built) return scanned ? ScannedUsesAt(workspace, *scanned) : std::nullopt;
    // The build notes the names of operands and definitions; a token that
    // it noted no name at (a pointer's own name in get_adr, say) is taken
    // as the scan reads it.
    if (scanned && scanned->definitions.count(built->name)) {
        const NameOccurrences& occurrences = *built->built;
        // The search runs under the build's name, which can differ from the one the scan read at
        // this token. The copy's `definition` still belongs to `scanned`, and ForEachUse does not
        // read it.
        NameAt same = *scanned;
        same.name = built->name;
        ForEachUse(workspace, same, [&](const std::shared_ptr<const ScannedModule>& m, const SourceToken& token) {
            // A token with any build occurrence is left out, not just one of this name. That
            // avoids listing a place twice, and it keeps a token that the build reads as a
            // different name from being renamed along.
            if (!OccurrenceIn(occurrences, m->path, token)) built->places.push_back({m, token, token.definition});
        });
    }
    return built;
}

// Null means that no build facts cover the file, that they hold no names for it or that the name
// is not among them. The pointer refers into the facts, so it is not to be kept past the request.
const NameFacts* FactsOfName(Workspace& workspace, const std::string& path, const std::string& name) {
    const BuildFacts* facts = workspace.FactsOf(path);
    if (!facts) return nullptr;
    const auto names = facts->names.find(path);
    if (names == facts->names.end() || !names->second) return nullptr;
    const auto found = names->second->find(name);
    return found == names->second->end() ? nullptr : &found->second;
}

// Why a text cannot be the new name of `current`, or nothing.
template <typename IsDefined>
std::optional<std::string> RenameProblem(const std::string& name, const std::string& current, IsDefined isDefined) {
    if (name.empty()) return "a name cannot be empty";
    for (char c : name) {
        // The cast matters where char is signed: the bytes of a non-ASCII letter would be negative
        // and count as control characters. As unsigned values they are above ' ' and pass.
        if (static_cast<unsigned char>(c) <= ' ' || std::string_view(" $(),;#:\"@").find(c) != std::string_view::npos) {
            return "'" + name + "' holds a character that ends a name";
        }
    }
    // The test asks whether the text parses, not what it parses to, so a text that reads as zero
    // is refused too.
    if (ParseHexNumber(name) || IsEmptyNumber(name)) return "'" + name + "' reads as a number";
    if (RegisterNumber(name) >= 0) return "'" + name + "' is a register";
    if (FindMnemonic(name) != kEndMarkerIndex) return "'" + name + "' is a mnemonic";
    if (FindKeyword(name) != kNoKeyword || name == "default" || name == "shared") return "'" + name + "' is a keyword";
    // Renaming a symbol to its present name passes, although that name is of course defined.
    if (name != current && isDefined(name)) return "'" + name + "' names another symbol";
    return std::nullopt;
}

}  // namespace

// Builds a Markdown text according to the kind of token under the cursor. The static facts come
// from the language tables, while addresses, words and values come from the last build and are
// left out when it has none. A null answer means there is nothing to show.
Json Server::Hover(const Json& params) {
    const std::optional<Place> place = PlaceOf(workspace_, params, units_);
    if (!place || !place->token) return nullptr;
    const SourceToken& token = *place->token;
    const std::string_view line = place->module->Line(place->line);
    const std::string_view text = TokenText(line, token);
    std::string value;
    switch (token.kind) {
        case TokenKind::Number: {
            // Digits that ParseHexNumber does not accept are shown as 0.
            value = NumberReadings(ParseHexNumber(text).value_or(0));
            // A number token can sit where a definition is expected; the extra line tells the user
            // why the name has no effect as a name.
            if (token.definition) value += "\n\n`" + std::string(text) + "` reads as this number, never as a name";
            break;
        }
        case TokenKind::Register: {
            const int32_t number = RegisterNumber(text);
            value = "register `" + std::string(text) + "` = " + std::to_string(number) + ": " +
                    std::string(RegisterUse(number));
            break;
        }
        case TokenKind::Directive: {
            const int32_t keyword = FindKeyword(text);
            value = "`" + std::string(text) + " " + std::string(DirectiveForm(keyword)) + "`: " +
                    std::string(DirectiveUse(keyword));
            break;
        }
        case TokenKind::Mnemonic: {
            value = IsPseudoRow(token.row) ? "pseudo-instruction" : "instruction";
            for (const OperandForm& form : OperandFormsOf(token.row)) value += "\n\n`" + FormText(token.row, form) + "`";
            const BuildFacts* facts = workspace_.FactsOf(place->path);
            if (facts) {
                const auto module = facts->code.find(place->path);
                // Looked up by source line, so a line without code in the build shows its operand
                // forms alone.
                const std::optional<LineCode> code =
                    module == facts->code.end() ? std::nullopt : module->second.CodeOf(place->line);
                if (code) {
                    value += "\n\naddress " + Hex8(code->address) + ":";
                    for (uint32_t word : code->words) value += " " + Hex8Lower(word);
                    // A native instruction of one word would disassemble to much the same as the
                    // line itself. The listing is kept for lines where the code differs from the
                    // text: pseudo-instructions and those that build to several words.
                    if (IsPseudoRow(token.row) || code->words.size() > 1) {
                        value += "\n\nbuilds to:";
                        for (uint32_t word : code->words) value += "\n    " + DisassembleWord(word);
                    }
                }
            }
            break;
        }
        case TokenKind::Name: {
            const std::optional<NameAt> at = NameAtPlace(workspace_, *place);
            if (!at || !at->definition) {
                value = "`" + std::string(text) + "`: no constant, label or variable of this name";
                break;
            }
            value = std::string(KindName(at->definition->token.nameKind)) + " `" + at->name + "`";
            if (const NameFacts* facts = FactsOfName(workspace_, place->path, at->name)) {
                value += facts->kind == NameKind::Constant ? "\n\nvalue " : "\n\naddress ";
                // Shown as 32 bits, so a value of -1 reads FFFFFFFF; for a constant,
                // NumberReadings adds the signed and unsigned decimal forms.
                value += Hex8(static_cast<uint32_t>(facts->value));
                if (facts->kind == NameKind::Constant) value += " (" + NumberReadings(static_cast<uint32_t>(facts->value)) + ")";
                if (facts->size != 0) value += "\n\nsize " + std::to_string(facts->size) + " bytes";
            }
            value += "\n\ndefined in " + FileName(at->definition->path) + ":" + std::to_string(at->definition->token.line + 1);
            break;
        }
        default:
            return nullptr;
    }
    return Json{{"contents", {{"kind", "markdown"}, {"value", value}}}, {"range", TokenRange(*place->module, token, units_)}};
}

Json Server::Definition(const Json& params) {
    const std::optional<Place> place = PlaceOf(workspace_, params, units_);
    if (!place) return nullptr;
    const std::optional<NameUses> uses = UsesAt(workspace_, *place, NameAtPlace(workspace_, *place));
    if (!uses) return nullptr;
    // `definition` is set here: BuiltUsesAt gives up without one, and ScannedUsesAt fills it in.
    return LocationJson(*uses->definition->module, uses->definition->token, units_);
}

// An unreadable document gives null, while a token without known uses gives an empty list.
Json Server::References(const Json& params) {
    const std::optional<Place> place = PlaceOf(workspace_, params, units_);
    if (!place) return nullptr;
    const std::optional<NameUses> uses = UsesAt(workspace_, *place, NameAtPlace(workspace_, *place));
    if (!uses) return Json::array();
    bool withDeclaration = true;
    if (params.contains("context") && params["context"].is_object()) {
        // The declaration is included unless the client says otherwise. A value that is no boolean
        // throws a Json exception, which HandleMessage answers as invalid params.
        withDeclaration = params["context"].value("includeDeclaration", true);
    }
    Json locations = Json::array();
    for (const NameToken& use : uses->places) {
        if (withDeclaration || !use.definition) locations.push_back(LocationJson(*use.module, use.token, units_));
    }
    return locations;
}

Json Server::DocumentHighlight(const Json& params) {
    const std::optional<Place> place = PlaceOf(workspace_, params, units_);
    if (!place) return nullptr;
    const std::optional<NameUses> uses = UsesAt(workspace_, *place, NameAtPlace(workspace_, *place));
    Json highlights = Json::array();
    if (!uses) return highlights;
    for (const NameToken& use : uses->places) {
        // The uses span the whole build or scope, but a highlight carries no URI, so those in
        // other files have to be dropped.
        if (use.module->path != place->path) continue;
        // Write where the name is defined, Read where it is used.
        highlights.push_back({{"range", TokenRange(*use.module, use.token, units_)}, {"kind", use.definition ? 3 : 2}});
    }
    return highlights;
}

Json Server::PrepareRename(const Json& params) {
    const std::optional<Place> place = PlaceOf(workspace_, params, units_);
    if (!place) return nullptr;
    const std::optional<NameUses> uses = UsesAt(workspace_, *place, NameAtPlace(workspace_, *place));
    if (!uses) throw RequestRefused("only a constant, label or variable can be renamed");
    for (const NameToken& use : uses->places) {
        // Looks for the use that starts inside the token under the cursor: for a token at column 4
        // with length 9, starts from 4 to 12 match. The answer takes its range from the use, so
        // the editor selects the name and not the rest of a longer token.
        if (use.module->path == place->path && use.token.line == place->line &&
            use.token.column >= place->token->column && use.token.column < place->token->column + place->token->length) {
            return Json{{"range", TokenRange(*place->module, use.token, units_)}, {"placeholder", uses->name}};
        }
    }
    return nullptr;
}

// Refuses the request before any edit is collected, so the client gets either the complete set of
// changes or a reason. The edits go back to the client to apply; no file or buffer is altered
// here.
Json Server::Rename(const Json& params) {
    const std::string newName = StringMember(params, "newName");
    const std::optional<Place> place = PlaceOf(workspace_, params, units_);
    if (!place) return nullptr;
    const std::optional<NameAt> scanned = NameAtPlace(workspace_, *place);
    const std::optional<NameUses> uses = UsesAt(workspace_, *place, scanned);
    if (!uses) throw RequestRefused("only a constant, label or variable can be renamed");
    // A name that either the build or the scan knows is taken.
    const auto isDefined = [&](const std::string& name) {
        // Both sources are asked because each can know names the other lacks: the scan sees text
        // that has not built, and the build holds the names of its own symbol table.
        return (scanned && scanned->definitions.count(name)) || FactsOfName(workspace_, place->path, name);
    };
    if (const std::optional<std::string> problem = RenameProblem(newName, uses->name, isDefined)) {
        throw RequestRefused("cannot rename " + uses->name + ": " + *problem);
    }
    Json changes = Json::object();
    for (const NameToken& use : uses->places) {
        // An open document is addressed by the URI the client opened it with, since one rebuilt
        // from the path could be spelled differently and miss the editor's buffer.
        const Document* open = workspace_.Documents().FindByPath(use.module->path);
        const std::string uri = open ? open->uri : UriOfPath(use.module->path);
        // The first edit for a URI finds a null value, which push_back turns into an array.
        changes[uri].push_back({{"range", TokenRange(*use.module, use.token, units_)}, {"newText", newName}});
    }
    return Json{{"changes", std::move(changes)}};
}

Json Server::DocumentSymbols(const Json& params) {
    const std::optional<std::string> path = PathOfUri(UriOf(params));
    if (!path) return nullptr;
    // The outline comes from the text scan alone, so it does not depend on the file building
    // without errors.
    const std::shared_ptr<const ScannedModule> module = workspace_.Scan(NormalPath(*path));
    if (!module) return nullptr;
    Json symbols = Json::array();
    for (const SourceToken& token : module->tokens) {
        // Definition tokens that scan as numbers are left out, in line with Hover, which says that
        // they are not read as names.
        if (!token.definition || token.kind != TokenKind::Name) continue;
        symbols.push_back({{"name", std::string(TokenText(module->Line(token.line), token))},
                           {"detail", std::string(KindName(token.nameKind))},
                           {"kind", SymbolKindOf(token.nameKind)},
                           {"range", LineRange(*module, token.line, units_)},
                           {"selectionRange", TokenRange(*module, token, units_)}});
    }
    return symbols;
}

Json Server::WorkspaceSymbols(const Json& params) {
    std::string query = params.is_object() && params.contains("query") && params["query"].is_string()
                            ? params["query"].get<std::string>()
                            : std::string();
    // Folds ASCII letters only; other bytes stay as they are, so accented letters match just in
    // the same case.
    const auto lower = [](std::string text) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return text;
    };
    query = lower(query);
    // The set merges the modules of all builds with the open documents, so a module shared by two
    // builds is listed once and an open file that no build includes is still searched.
    std::set<std::string> paths;
    for (const BuildFacts* facts : workspace_.AllFacts()) paths.insert(facts->modules.begin(), facts->modules.end());
    for (const Document* d : workspace_.Documents().All()) paths.insert(d->path);
    Json symbols = Json::array();
    for (const std::string& path : paths) {
        const std::shared_ptr<const ScannedModule> module = workspace_.Scan(path);
        if (!module) continue;
        for (const SourceToken& token : module->tokens) {
            if (!token.definition || token.kind != TokenKind::Name) continue;
            const std::string name(TokenText(module->Line(token.line), token));
            // Matches anywhere in the name: "oop" finds "MainLoop". An empty or missing query
            // lists every symbol.
            if (!query.empty() && lower(name).find(query) == std::string::npos) continue;
            symbols.push_back({{"name", name},
                               {"kind", SymbolKindOf(token.nameKind)},
                               {"location", LocationJson(*module, token, units_)},
                               {"containerName", FileName(path)}});
        }
    }
    return symbols;
}

}  // namespace vexa::lsp
