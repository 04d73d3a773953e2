// Loading sources into the line store and walking it.
#include "files/line_store.h"

#include "assembler/assembler.h"
#include "files/paths.h"

namespace vexa {

// Leaves the stored lines and texts alone; LoadSource drops them itself once the new file has been
// read.
void PrepareLoad(Assembler& a) {
    a.err.fileError = 0;
    a.err.stringsLimit = 0;
    a.err.instructionError = 0;
    a.err.reg1Error = a.err.reg2Error = a.err.reg3Error = 0;
    a.err.line = -1;
    a.cursor = 0;
    a.codeWordCount = 0;
    a.skippedLines = 0;
    a.lineCount = 0;
}

bool AppendLines(Assembler& a, std::string&& text, uint32_t limit) {
    // One entry more than there are line feeds: "a\nb\n" gives three, the last one empty.
    uint32_t entries = 1;
    for (char c : text) entries += c == '\n';
    if (entries > limit) return false;
    // The stored lines are views into this kept text, so it must outlive them. It is moved in
    // after the limit check, which leaves a refused text with the caller.
    std::string_view rest = a.sourceTexts.emplace_back(std::move(text));
    const size_t first = a.lines.size();
    a.lines.resize(first + entries);
    for (uint32_t i = 0; i < entries; ++i) {
        size_t end = 0;
        while (end < rest.size() && rest[end] != '\n') ++end;
        a.lines[first + i] = rest.substr(0, end);
        // The last entry has no line feed behind it, so end + 1 would reach past the remaining
        // text without the min.
        rest.remove_prefix(std::min(rest.size(), end + 1));
    }
    a.lineCount += entries;
    return true;
}

uint32_t LoadSource(Assembler& a, std::string_view path) {
    PrepareLoad(a);
    std::string text;
    if (!ReadTextFile(path, text, &a.err.reason)) a.RaiseNoLine(&errStruct::fileError, 1);
    a.err.name.assign(path);
    if (text.empty()) a.RaiseNoLine(&errStruct::fileError, 2);
    a.lines.clear();
    a.sourceTexts.clear();
    if (!AppendLines(a, std::move(text), kLinesPerSource)) a.RaiseNoLine(&errStruct::stringsLimit, 1);
    a.codeWords.clear();
    a.codeWords.reserve(a.lineCount);
    return a.lineCount;
}

void SetBaseDirectory(Assembler& a, std::string_view inputPath) { a.baseDirectory = DirectoryOf(inputPath); }

// On true the cursor stays on the line and the caller has to advance it. False also comes back
// past the last line, so it does not by itself mean the end of the store.
bool NextLine(Assembler& a) {
    if (a.cursor < a.lines.size()) {
        std::string_view& line = a.lines[a.cursor];
        size_t spaces = 0;
        while (spaces < line.size() && line[spaces] == ' ') ++spaces;
        // Shortens the stored view itself, so a later pass finds the line without its leading
        // spaces. Tabs are kept.
        line.remove_prefix(spaces);
        if (!line.empty() && line.front() != '#' && line.front() != ';') return true;
    }
    ++a.cursor;
    ++a.skippedLines;
    return false;
}

uint32_t RewindForPass(Assembler& a) {
    a.cursor = 0;
    a.skippedLines = 0;
    a.expansionsDone = 0;
    a.loadedRegister = 0;
    a.nextLoadedRegister = 0;
    a.codeWordCount = 0;
    return a.extraWords;
}

// The lines and their texts stay in the store; the count alone no longer reflects them.
void ResetLines(Assembler& a) {
    a.cursor = 0;
    a.lineCount = 0;
}

}  // namespace vexa
