/*
 * Guesses from a failed line what its writer meant. ErrorLineHints passes the statement of an
 * error to ErrorHints, which looks for a byte-order mark and tabs, splits the line into words, and
 * lets the ids of the error choose which helpers run. Each helper appends finished sentences to
 * one shared list, so the hints come out in the order of the checks. The words are views into the
 * line, which must outlive them.
 */
#include "shell/common/error_hints.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "isa/ascii_case.h"
#include "isa/hex_text.h"
#include "isa/instruction_table.h"
#include "isa/registers_keywords.h"

namespace vexa {
namespace {

// `written` is compared exactly, case included, so a foreign name in another case does not match.
struct ForeignName {
    std::string_view written;
    std::string_view meant;
};

// Mnemonics of other assemblers whose instruction has another name here.
constexpr ForeignName kForeignMnemonics[] = {
    {"NOP", "NOOP"},
    {"MOVE", "COPY"},
    {"B", "SKIP"},
};

// Register names of other assemblers.
constexpr ForeignName kForeignRegisters[] = {
    {"zero", "zr"}, {"s8", "fp"}, {"r0", "zr"},
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool Has(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Matches a whole family of ids by its beginning, where Has wants the full id.
bool StartsWith(const std::vector<std::string>& ids, std::string_view prefix) {
    return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return id.starts_with(prefix); });
}

// The words hold no space, so the mnemonic lookup sees the whole word.
bool IsMnemonic(std::string_view name) { return FindMnemonic(name) != kEndMarkerIndex; }

// The words of the line before its comment, split at blanks, commas and parentheses.
std::vector<std::string_view> Words(std::string_view line) {
    // "L1: ADD t0, 4(sp) ; x" gives "L1:", "ADD", "t0", "4" and "sp". The colon stays on the
    // label, and ErrorHints knows the label by it.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ';' || c == '#') break;
        if (c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')') {
            ++i;
            continue;
        }
        // The character at i is no separator, so the word has at least one character. Callers rely
        // on this when they take front() or back() of a word.
        size_t end = i;
        while (end < line.size() && std::string_view(" \t,();#").find(line[end]) == std::string_view::npos) ++end;
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text);
    quoted += '\'';
    return quoted;
}

// A known mnemonic gets no hint. The foreign names come first and end the search; only then is the
// upper-case spelling tried, and it is suggested only if it is a mnemonic.
void MnemonicHints(std::string_view mnemonic, std::vector<std::string>& hints) {
    if (IsMnemonic(mnemonic)) return;
    for (const ForeignName& f : kForeignMnemonics) {
        if (f.written == mnemonic) {
            hints.push_back(Quoted(f.written) + " is not an instruction here; write " + std::string(f.meant));
            return;
        }
    }
    const std::string upper = UpperAscii(mnemonic);
    if (upper != mnemonic && IsMnemonic(upper)) {
        hints.push_back("mnemonics are upper case: write " + upper + " for " + Quoted(mnemonic));
    }
}

// Each operand gets at most one hint. Words that resemble no register, such as labels and plain
// numbers, pass without one.
void RegisterHints(const std::vector<std::string_view>& operands, std::vector<std::string>& hints) {
    for (std::string_view word : operands) {
        // The token reader skips '$', so $t0 is t0 and $2 is the token 2.
        const bool dollar = !word.empty() && word.front() == '$';
        // Drops all leading '$'. For a word of nothing but '$', find_first_not_of gives npos, and
        // the word's size is used instead, which leaves an empty name that the next line skips.
        const std::string_view name = word.substr(word.find_first_not_of('$') == std::string_view::npos
                                                      ? word.size()
                                                      : word.find_first_not_of('$'));
        if (name.empty() || RegisterNumber(name) >= 0) continue;
        std::string meant;
        for (const ForeignName& f : kForeignRegisters) {
            if (f.written == name) meant = f.meant;
        }
        const bool digits = std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
        // A number counts as a register only when written with '$': $2 suggests entry 2 of
        // RegisterTable, $32 nothing. The checks for digits and length must stay before std::stoi,
        // which throws on text that is no number or is out of range.
        if (meant.empty() && dollar && digits && name.size() <= 2 && std::stoi(std::string(name)) < 32) {
            meant = RegisterTable[static_cast<size_t>(std::stoi(std::string(name)))];
        }
        if (!meant.empty()) {
            hints.push_back(Quoted(word) + " is not a register name here; write " + meant);
        } else if (RegisterNumber(LowerAscii(name)) >= 0) {
            hints.push_back("register names are lower case: write " + LowerAscii(name) + " for " + Quoted(word));
        }
    }
}

// A comment against a mnemonic without operands is read as part of its name.
void CommentHints(std::string_view line, std::string_view mnemonic, std::vector<std::string>& hints) {
    // The pointer difference gives the position of the mnemonic, so it must be a view into this
    // same line and not a copy. For "NOOP;x" end is 4, the index of the ';'.
    const size_t end = static_cast<size_t>(mnemonic.data() - line.data()) + mnemonic.size();
    if (end >= line.size() || (line[end] != ';' && line[end] != '#') || !IsMnemonic(mnemonic)) return;
    hints.push_back(Quoted(line.substr(end - mnemonic.size(), mnemonic.size() + 1)) +
                    " is read as one word: leave a space between " + std::string(mnemonic) + " and its comment");
}

bool IsBranch(std::string_view mnemonic) {
    // The end marker stands for a name that was not found, so it is ruled out before the table is
    // indexed.
    const uint32_t index = FindMnemonic(mnemonic);
    if (index == kEndMarkerIndex) return false;
    return IsBranchRow(InstructionTable[index]);
}

// Hexadecimal digits count, so FF passes, while -4 and @40 do not. The empty word needs its own
// check because std::all_of is true for an empty range.
bool IsUnsignedNumber(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

void DecimalHints(const std::vector<std::string_view>& operands, std::vector<std::string>& hints) {
    for (std::string_view word : operands) {
        std::string_view digits = word;
        if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
        // A single digit has the same value in both bases. The limit of 8 digits keeps both
        // conversions below well inside 64 bits.
        if (digits.size() < 2 || digits.size() > 8) continue;
        // A word with a letter, such as 1F, cannot be meant as decimal and gets no hint.
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        // For the word 100, asHex is 256, the value the build took, and asDecimal is 100, which is
        // 64 in hexadecimal. The sign was cut off above and is put back in front of both numbers.
        const uint64_t asHex = std::stoull(std::string(digits), nullptr, 16);
        const uint64_t asDecimal = std::stoull(std::string(digits), nullptr, 10);
        const std::string meant = FormatHexValue(static_cast<int64_t>(asDecimal));
        const std::string sign = word.front() == '-' ? "-" : "";
        hints.push_back(Quoted(word) + " is read as hexadecimal (" + sign + std::to_string(asHex) +
                        " in decimal): numbers are hexadecimal only; write " +
                        sign + meant + " for decimal " + std::string(word));
    }
}

}  // namespace

std::vector<std::string> ErrorHints(const std::vector<std::string>& ids, std::string_view line, bool firstLine) {
    std::vector<std::string> hints;
    // The mark is cut off before the line is split, or it would stick to the first word and spoil
    // the lookups of that word. On a line shorter than the mark, substr just returns what there
    // is.
    if (firstLine && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        hints.emplace_back("the file begins with a UTF-8 byte-order mark; save it without one");
        line.remove_prefix(kByteOrderMark.size());
    }
    // This looks at the whole line, so a tab within a comment counts too.
    if (line.find('\t') != std::string_view::npos) {
        hints.emplace_back("the line holds a tab; only spaces separate the words of a line");
    }
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) return hints;
    // A label before the instruction.
    if (words.front().back() == ':') {
        // Only a label that is a word of its own is removed; "L1:ADD" without a space stays one
        // word.
        words.erase(words.begin());
        if (words.empty()) return hints;
    }
    // words is not empty here, so begin() + 1 is valid; a mnemonic alone gives no operands.
    const std::vector<std::string_view> operands(words.begin() + 1, words.end());
    if (Has(ids, "instruction-1")) {
        MnemonicHints(words.front(), hints);
        CommentHints(line, words.front(), hints);
    }
    if (StartsWith(ids, "register-")) RegisterHints(operands, hints);
    if (Has(ids, "value-4") || Has(ids, "value-3")) {
        // A patch's address is not the value that does not fit; a branch's
        // number is an offset in words, whatever base it is read in; a
        // jump's target is an address, written in hexadecimal like any.
        const bool patch = words.front().substr(0, 3) == "ptc" && !operands.empty();
        const bool offset = !operands.empty() && IsBranch(words.front()) && IsUnsignedNumber(operands.back());
        const bool jump = !operands.empty() && (words.front() == "J" || words.front() == "JAL");
        // Each flag requires an operand, so there is one to leave out. For a branch with the
        // operands t0, zr, 10, the 10 is left out here and gets the offset hint below instead.
        DecimalHints(std::vector<std::string_view>(operands.begin() + (patch ? 1 : 0),
                                                   operands.end() - (offset || jump ? 1 : 0)),
                     hints);
        if (offset) {
            const std::string target(operands.back());
            hints.push_back(Quoted(target) + " is an offset in words from the next instruction; branch to a label, or write @" +
                            target + " for the address " + target);
        }
    }
    return hints;
}

// The try block spans the whole function, so running out of memory while a hint is built costs the
// hints and does not end the process through noexcept.
std::vector<std::string> ErrorLineHints(const Diagnostic& error) noexcept try {
    if (error.line < 0 || error.statement.empty()) return {};
    return ErrorHints(error.ids, error.statement, error.line == 0);
} catch (const std::exception&) {
    return {};
}

}  // namespace vexa
