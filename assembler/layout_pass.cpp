// Layout pass: constants, variables, strings, included files, pointer
// initialisers, patch records, user information and the layout settings.
#include <array>

#include "assembler/build_run.h"
#include "assembler/included_files.h"
#include "assembler/passes.h"
#include "isa/line_syntax.h"
#include "isa/registers_keywords.h"

namespace vexa {
namespace {

// Both limits are compared with everything after the keyword, names and quotes included, and not
// with a single string or path.
constexpr size_t kTextLimit = 145;
constexpr size_t kPathLimit = 260;

// Patch record type of the keywords ptci to ptcf.
constexpr std::array<uint32_t, 7> kPatchTypes = {kPatchInstruction, kPatchByte, kPatchWord, kPatchDword,
                                                 kPatchFill,        kPatchString, kPatchFile};

// Reader for one directive, built anew for each statement. The methods for quoted items cut what
// they have read off the front of `text`, while `whole` stays complete so that columns can still
// be worked out. LayoutPass fills the fields by position, so their order matters, and `a` has to
// come after `run`, which it is initialised from.
struct DirectiveLine {
    BuildRun& run;
    std::string_view text;  // the line after the keyword
    int32_t line;
    std::string_view whole;  // the whole text, which `text` is cut from
    int32_t textColumn;     // where it begins in its line, from 0

    // The caller picks the kind of error by naming a field of errStruct. Control never comes back,
    // so the checks below need no return after it.
    [[noreturn]] void Fail(int32_t errStruct::*field, int32_t code) { run.Raise(field, code, line); }
    std::vector<SymbolUse>* uses;  // of the module, when the uses are kept
    BuildResult& a = run.result;

    // Built at each call, so an operand is resolved with the symbols and code start read up to
    // this directive. It is given `whole` because textColumn is the column where `whole` begins,
    // not where a shortened `text` does.
    OperandEnv Env() const {
        return {a.symbolTable, run.err, line, a.layout.codeStart, kBuildError, whole, textColumn, uses};
    }
    // Makes the token, a view into the text, the place of the next error.
    void Mark(std::string_view token) const { Env().MarkAlways(token); }
    SourcePlace PlaceOf(std::string_view token) const {
        Mark(token);
        return {line, run.err.column, run.err.endColumn};
    }
    // The place of the token, a view into the text, leaving the marks as they are.
    SourcePlace QuietPlaceOf(std::string_view token) const {
        // Constants uses this for a name whose value is still to be read, so that the marks for a
        // possible error do not move.
        SourcePlace at{line, 0, 0};
        Env().PlaceOf(token, at.column, at.endColumn);
        return at;
    }

    // Alternating name and value tokens up to ';'.
    template <typename OnName, typename OnValue>
    void NameValueList(OnName onName, OnValue onValue) {
        // In `a 10, b 20;` the space ends `a` and the comma ends `10`; the space after the comma
        // gives an empty token, which is skipped without changing position. The ';' ends `20` and
        // the list.
        std::string_view token;
        bool valuePosition = false;
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == ' ' || c == ',' || c == ';') {
                token = text.substr(start, i - start);
                start = i + 1;
                if (c == ';') {
                    Mark(token);
                    // The ';' must directly follow a value. With `a 10 ;` the space has already
                    // ended the value, so the token here is empty and the line is refused.
                    if (!valuePosition || token.empty()) Fail(&errStruct::valueError, 1);
                    onValue(token);
                    return;
                }
                if (token.empty()) continue;
                if (valuePosition) {
                    onValue(token);
                } else {
                    onName(token);
                }
                valuePosition = !valuePosition;
            }
        }
        // Reached when the text has no ';'. The callbacks have already run for the pairs before
        // that point.
        Fail(&errStruct::stringError, 3);
    }

    void Constants() {
        std::string_view name;
        SourcePlace at;
        NameValueList(
            [&](std::string_view token) {
                // Each pair is defined as soon as its value is read, so this check also catches a
                // name given twice on one line.
                if (a.LookupSymbol(token)) {
                    run.err.name.assign(token);
                    run.RaiseRedefinition(&errStruct::constantError, 2, PlaceOf(token), token);
                }
                name = token;
                at = QuietPlaceOf(token);
            },
            [&](std::string_view token) {
                Mark(token);
                // The parser gets the token alone, without the symbol table, so a constant cannot
                // be given as the name of another constant.
                auto value = ParseHexNumber(token);
                if (!value) Fail(&errStruct::valueError, 1);
                a.DefineConstant(name, static_cast<int32_t>(*value), at);
            });
    }

    // Reads the variables of a byte, word or dword line; `size` is the bytes each one takes.
    // Repeated names are not looked for here but when PlaceVariables defines them.
    void NumericVariables(uint32_t size, uint32_t maximum) {
        std::string_view name;
        NameValueList([&](std::string_view token) { name = token; },
                      [&](std::string_view token) {
                          const SourcePlace at = PlaceOf(name);
                          uint32_t value = static_cast<uint32_t>(ResolveDataValue(Env(), token, size).value);
                          // The comparison is unsigned: a resolved -1 has become 0xFFFFFFFF and is
                          // too large for one or two bytes. With the four-byte maximum the test
                          // cannot fail.
                          if (value > maximum) Fail(&errStruct::valueError, 3);
                          a.variables.push_back({name, value, {}, size, size, line, at.column, at.endColumn});
                          // The total grows with each record added to a.variables; included files
                          // are counted later, in PlaceVariables.
                          a.layout.variablesSize += size;
                      });
    }

    // The name before the first space of an item of a string or binc line.
    std::string_view ItemName(int32_t code) {
        // A space at position 0 would mean an empty name, so it is refused like a missing space.
        size_t space = text.find(' ');
        if (space == std::string_view::npos || space == 0) Fail(&errStruct::stringError, code);
        std::string_view name = text.substr(0, space);
        // The space itself stays in front: `msg "hi";` gives the name `msg` and leaves ` "hi";`
        // for ReadQuotedText.
        text.remove_prefix(space);
        return name;
    }

    // Items "name \"text\"" separated by ',' up to ';'; `code` is the
    // message code of a malformed item.
    template <typename OnItem>
    void QuotedItems(size_t limit, int32_t code, OnItem onItem) {
        run.err.argNumber = 1;
        run.RequireMore(text, line);
        // Tested once, before any item is cut off, so the limit covers all items of the line
        // together.
        if (text.size() > limit) Fail(&errStruct::stringError, 2);
        bool more = true;
        while (more) {
            std::string_view name = ItemName(code);
            onItem(name, run.ReadQuotedText(text, code, line, more));
            if (more) {
                // argNumber counts items from 1, so an error in the second item is reported with
                // 2.
                ++run.err.argNumber;
                run.RequireMore(text, line);
            }
        }
    }

    void Strings() {
        QuotedItems(kTextLimit, 1, [&](std::string_view name, std::string_view value) {
            // One byte more than the characters: `hi` takes 3 bytes and an empty string takes 1.
            uint32_t size = static_cast<uint32_t>(value.size() + 1);
            const SourcePlace at = PlaceOf(name);
            a.variables.push_back({name, 0, std::string(value), kStringVariable, size, line, at.column, at.endColumn});
            a.layout.variablesSize += size;
        });
    }

    void IncludedFiles() {
        QuotedItems(kPathLimit, 7, [&](std::string_view name, std::string_view text) {
            std::string path(text);
            const SourcePlace at = PlaceOf(name);
            // Raises unless the file can be taken, so no record is made for a missing or empty
            // file. It may also change `path`, which is why the path is moved into the record only
            // afterwards.
            const uint32_t size = CheckIncludedFile(run, path, kIncludedFileCodes, line);
            // Kept apart from a.variables, so that files end up behind all variables wherever
            // their lines stand. Their size is not added to the total yet.
            a.includedFiles.push_back({name, size, std::move(path), kIncludedFile, size, line, at.column, at.endColumn});
        });
    }

    void UserInfo() {
        // When user information is not shown, the line is skipped before any check, so even a
        // malformed one raises nothing.
        if (!run.ShowUserInfo()) return;
        run.err.argNumber = 1;
        run.RequireMore(text, line);
        if (text.size() > kTextLimit) Fail(&errStruct::stringError, 2);
        bool more = false;
        std::string_view value = run.ReadQuotedText(text, 1, line, more);
        if (!more) a.userInfo.push_back({std::string(value), run.err.name, line});
    }

    // The argument of a layout directive: nullopt for `default`.
    std::optional<uint32_t> Argument(std::string_view argument) {
        if (argument == "default") return std::nullopt;
        return static_cast<uint32_t>(ResolveValue(Env(), argument, false).value);
    }

    void CodeStart() {
        if (a.layout.codeStartGiven) Fail(&errStruct::directiveError, 12);
        // Set before the argument is read, so `default` counts as given too and a second directive
        // fails whatever the first one said.
        a.layout.codeStartGiven = true;
        auto value = Argument(NextToken(text));
        if (!value) {
            a.layout.codeStart = 0x10000;
            return;
        }
        a.layout.codeStart = *value;
        // RAM is tested before alignment, so an address that fails both gets layoutError 4.
        // FileIndex tests in the opposite order.
        if (!IsInPsxRam(a.layout.codeStart)) Fail(&errStruct::layoutError, 4);
        if (a.layout.codeStart % 4 != 0) Fail(&errStruct::evenError, 1);
    }

    void VariablesStart() {
        if (a.layout.variablesStartGiven) Fail(&errStruct::layoutError, 8);
        a.layout.variablesStartGiven = true;
        std::string_view argument = NextToken(text);
        // `shared` has its special meaning only while the share mode is 1; in another mode it is
        // resolved like any other operand.
        if (run.share.mode == 1 && argument == "shared") {
            // A shared start brings its own limit, so a limit directive may not stand beside it.
            // This catches one that came earlier, and VariablesLimit catches one that comes later
            // through mode 2.
            if (a.layout.variablesLimitGiven) Fail(&errStruct::layoutError, 9);
            // An address of -1 means that there is none to share.
            if (run.share.address == -1) Fail(&errStruct::layoutError, 1);
            a.layout.variablesStart = static_cast<uint32_t>(run.share.address);
            if (run.share.limitSet) {
                a.layout.variablesLimitGiven = true;
                a.layout.variablesLimit = static_cast<uint32_t>(run.share.remaining);
            }
            run.share.mode = 2;
        } else if (auto value = Argument(argument)) {
            a.layout.variablesStart = *value;
        }
        if (!IsInPsxRam(a.layout.variablesStart)) Fail(&errStruct::layoutError, 3);
    }

    void CodeLimit() {
        if (a.layout.codeLimitGiven) Fail(&errStruct::directiveError, 13);
        a.layout.codeLimitGiven = true;
        // `default` leaves the limit at 0 while codeLimitGiven is true, so the flag alone does not
        // tell that a number was given.
        if (auto value = Argument(NextToken(text))) a.layout.codeLimit = *value;
    }

    void VariablesLimit() {
        if (run.share.mode == 2) Fail(&errStruct::layoutError, 10);
        if (a.layout.variablesLimitGiven) Fail(&errStruct::layoutError, 7);
        a.layout.variablesLimitGiven = true;
        if (auto value = Argument(NextToken(text))) a.layout.variablesLimit = *value;
    }

    void FileIndex() {
        if (a.layout.fileIndexGiven) Fail(&errStruct::directiveError, 8);
        a.layout.fileIndexGiven = true;
        // Recorded before the argument is read, so the line is known for `default` as well, which
        // keeps 0xF800.
        a.layout.fileIndexLine = line;
        auto value = Argument(NextToken(text));
        if (!value) return;
        // Drops the segment bits, so 0x8000F800 is stored as 0xF800, and the checks below see the
        // plain address.
        a.layout.fileIndex = PlainAddress(*value);
        if (a.layout.fileIndex % 4 != 0) Fail(&errStruct::evenError, 2);
        if (!IsInPsxRam(a.layout.fileIndex)) Fail(&errStruct::layoutError, 5);
    }
};

}  // namespace

// Reads the directives of all modules in order, which fixes the order of the variables in memory.
// `insert` matters only to the patch directives, which are passed over when it is false.
void LayoutPass(BuildRun& run, bool insert) {
    BuildResult& a = run.result;
    // Room once for every label and about a name for each directive, instead
    // of growing the table name by name.
    size_t names = 0;
    for (const SourceModule& module : a.modules) names += module.Labels() + module.directives.size();
    // The current size is added because the table may already hold symbols.
    a.symbolTable.Reserve(a.symbolTable.size() + names);
    for (SourceModule& module : a.modules) {
        for (const uint32_t directive : module.directives) {
            const Statement& statement = module.statements[directive];
            // Keeps the marks of the previous directive from showing up in an error of this one.
            ClearLineMarks(run.err);
            const std::string_view text = module.TextOf(statement);
            const int32_t line = module.StoreLine(statement);
            // An error without a token of its own is placed at the keyword.
            run.err.column = statement.column + 1;
            // The end is the column after the keyword: four characters starting at column 1 end at
            // 5. An index outside the table gets a width of one.
            run.err.endColumn = run.err.column + (statement.index < KeywordTable.size()
                                                  ? static_cast<int32_t>(KeywordTable[statement.index].size())
                                                  : 1);
            std::vector<SymbolUse>* uses = run.options.keepUses ? &module.uses : nullptr;
            DirectiveLine reader{run, text, line, text, statement.textColumn, uses};
            switch (statement.index) {
                case kConst:
                case kFaddr: reader.Constants(); break;
                case kByte: reader.NumericVariables(1, 0xFF); break;
                case kWord: reader.NumericVariables(2, 0xFFFF); break;
                case kDword: reader.NumericVariables(4, 0xFFFFFFFF); break;
                case kPtci:
                case kPtcb:
                case kPtcw:
                case kPtcd:
                case kPtcm:
                case kPtcs:
                case kPtcf:
                    // Only the raw text is kept, as a copy. FinalisePatches reads the operands
                    // once the symbols are final, so an operand may name something defined further
                    // on.
                    if (insert) {
                        PatchRecord patch;
                        patch.text.assign(text);
                        // Needs the seven keywords ptci to ptcf to have consecutive indices in the
                        // same order as kPatchTypes; ptci gives entry 0 and ptcf entry 6.
                        patch.type = kPatchTypes[static_cast<size_t>(statement.index - kPtci)];
                        patch.line = line;
                        patch.textColumn = statement.textColumn;
                        a.patches.push_back(std::move(patch));
                    }
                    break;
                case kString: reader.Strings(); break;
                case kGetAdr: a.pointerInits.push_back({text, line, statement.textColumn}); break;
                case kCodeStart: reader.CodeStart(); break;
                case kVariables: reader.VariablesStart(); break;
                case kCodeLimit: reader.CodeLimit(); break;
                case kVariablesLimit: reader.VariablesLimit(); break;
                case kFileIndex: reader.FileIndex(); break;
                case kUserInfo: reader.UserInfo(); break;
                case kBinc: reader.IncludedFiles(); break;
                default: break;
            }
        }
    }
}

// The words before the variables: after the layout pass one per line that
// is neither blank, comment nor directive; after the address pass the words
// of the code.
static uint32_t CodeWordsSoFar(const BuildResult& a, bool final) {
    if (final) return a.instructionLines + a.extraWords;
    uint32_t words = 0;
    for (const SourceModule& module : a.modules) words += module.provisionalWords;
    return words;
}

// Gives each variable its address, first provisionally and then for good. The first call defines
// the names and finds duplicates; the final one, with the code's length known, overwrites the
// addresses.
void PlaceVariables(BuildRun& run, bool final) {
    BuildResult& a = run.result;
    const uint32_t codeEnd = LabelAddress(a.layout.codeStart, static_cast<int32_t>(CodeWordsSoFar(a, final)));
    if (!final) {
        for (VariableRecord& file : a.includedFiles) {
            a.layout.variablesSize += file.size;
            a.variables.push_back(std::move(file));
        }
        // Emptied because the records have been moved out, so a file cannot be added or counted
        // twice.
        a.includedFiles.clear();
    }
    const bool elsewhere = !a.layout.VariablesFollowCode();
    // The first call counts from the code's end even when the variables go elsewhere; those
    // addresses are replaced in the final call.
    uint32_t address = final && elsewhere ? a.layout.variablesStart : codeEnd;
    for (const VariableRecord& v : a.variables) {
        const SourcePlace at{v.line, v.column, v.endColumn};
        if (final) {
            a.DefineVariable(v.name, static_cast<int32_t>(address), at);
        } else if (!a.DefineNewVariable(v.name, static_cast<int32_t>(address), at)) {
            run.err.name.assign(v.name);
            run.RaiseRedefinition(&errStruct::variableError, 1, at, v.name);
        }
        // Variables are packed without padding: after a one-byte variable at 0x10100, a four-byte
        // one starts at 0x10101.
        address += v.size;
    }
    // Provisional addresses after the code say nothing of where variables
    // placed elsewhere end; once they are final, the code's end is checked
    // on its own as well.
    if (!final && elsewhere) return;
    // `address` is now one past the last variable. When the variables follow the code it started
    // at codeEnd, so a separate test of the code is needed only when they are elsewhere.
    if (!IsInPsxRam(address) || (elsewhere && !IsInPsxRam(codeEnd))) run.RaiseNoLine(&errStruct::layoutError, 2);
}

}  // namespace vexa
