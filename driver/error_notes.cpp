/*
 * Builds the explanatory notes that go with a build error. The error's first message id picks the
 * kind of note, and the record's subject supplies the name it speaks of. For an undefined name, an
 * edit distance run over the defined symbols finds suggestions; for a fault that involves a second
 * place, the callback turns that place's store line into a file and a line within it. No state is
 * kept between calls.
 */
#include "driver/error_notes.h"

#include <algorithm>

#include "isa/ascii_case.h"
#include "isa/line_syntax.h"
#include "isa/registers_keywords.h"

namespace vexa {
namespace {

constexpr size_t kMostNames = 3;

// Levenshtein distance, stopping at `limit` + 1.
size_t EditDistance(std::string_view a, std::string_view b, size_t limit) {
    // With the shorter text in a, the subtraction below cannot wrap around, and the one row kept
    // in memory is the smaller.
    if (a.size() > b.size()) std::swap(a, b);
    // One edit changes the length by at most one, so a larger gap settles the answer without any
    // table.
    if (b.size() - a.size() > limit) return limit + 1;
    std::vector<size_t> row(a.size() + 1);
    for (size_t i = 0; i <= a.size(); ++i) row[i] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
        size_t diagonal = row[0];
        row[0] = j;
        size_t best = row[0];
        for (size_t i = 1; i <= a.size(); ++i) {
            const size_t above = row[i];
            // Before this assignment row[i] still belongs to the previous character of b, and
            // diagonal is that older row's value at i - 1. For "lop" and "loop" the last cell
            // comes out as 1, one inserted letter.
            row[i] = std::min({row[i] + 1, row[i - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
            best = std::min(best, row[i]);
        }
        // The smallest value of a row never falls in a later row, so the final distance cannot
        // come back within the limit.
        if (best > limit) return limit + 1;
    }
    return row[a.size()];
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text);
    quoted += '\'';
    return quoted;
}

// "'a'", "'a' or 'b'", "'a', 'b' or 'c'".
std::string Alternatives(const std::vector<std::string_view>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i != 0) text += i + 1 == names.size() ? " or " : ", ";
        text += Quoted(names[i]);
    }
    return text;
}

std::string NotDefined(std::string_view name, const SymbolTable& symbols) {
    std::string text = Quoted(name) + " is not defined";
    const std::vector<std::string_view> near = ClosestNames(name, symbols);
    if (!near.empty()) text += "; did you mean " + Alternatives(near) + "?";
    return text;
}

// A note at the error's own place.
DiagnosticNote Here(const Diagnostic& error, std::string message) {
    return {error.file, error.line, error.column, error.endColumn, std::move(message)};
}

// A note at the record's related place, when it has one.
void AddRelated(const errStruct& record, const FileOfLine& fileOf, std::string message,
                std::vector<DiagnosticNote>& notes) {
    if (record.relatedLine < 0) return;
    // The callback rewrites its argument, so it gets a copy and must run before the line goes into
    // the note.
    int32_t line = record.relatedLine;
    std::string file = fileOf(line);
    notes.push_back({std::move(file), line, record.relatedColumn, record.relatedEndColumn, std::move(message)});
}

}  // namespace

std::vector<std::string_view> ClosestNames(std::string_view name, const SymbolTable& symbols) {
    // The division rounds down: a name of 5 letters allows 1 edit and one of 9 allows 3, while a
    // name of 1 or 2 letters still gets 1.
    const size_t limit = std::max<size_t>(1, name.size() / 3);
    std::vector<std::pair<size_t, std::string_view>> found;
    for (const auto& [defined, symbol] : symbols.Ordered()) {
        const size_t distance = EditDistance(name, defined, limit);
        if (distance <= limit && defined != name) found.emplace_back(distance, defined);
    }
    // A stable sort keeps names of equal distance in the order in which symbols.Ordered() gave
    // them.
    std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string_view> names;
    for (size_t i = 0; i < found.size() && i < kMostNames; ++i) names.push_back(found[i].second);
    return names;
}

std::vector<DiagnosticNote> ErrorNotes(const Diagnostic& error, const errStruct& record, const SymbolTable& symbols,
                                       const FileOfLine& fileOf) {
    std::vector<DiagnosticNote> notes;
    const std::string& id = error.id;
    const std::string_view subject = record.subject;
    // This test must stay ahead of the next one, which also accepts "constant-1" and would call
    // the register name undefined.
    if (RegisterNumber(subject) >= 0 && ParseHexNumber(subject) && (id == "constant-1" || id == "value-2")) {
        // A register name made of hexadecimal digits, where a number was meant.
        notes.push_back(Here(error, Quoted(subject) + " is read as the register " + std::string(subject) +
                                        ", not as a number; write 0" + std::string(subject) + " for the number " +
                                        UpperAscii(subject)));
    } else if ((id == "constant-1" || id == "directive-3") && !subject.empty()) {
        notes.push_back(Here(error, NotDefined(subject, symbols)));
    } else if (id == "constant-2" || id == "constant-3" || id == "variable-1") {
        AddRelated(record, fileOf, Quoted(subject) + " is first defined here", notes);
    } else if (id == "instruction-3" && !subject.empty()) {
        AddRelated(record, fileOf,
                   Quoted(subject) + " is loaded here; the instruction after a load cannot use the loaded register",
                   notes);
    } else if (id.starts_with("even-")) {
        notes.push_back(Here(error, "\"even\" means a multiple of 4 here"));
    }
    return notes;
}

}  // namespace vexa
