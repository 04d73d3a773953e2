// One operand token as written, read once when it is cut: the token, which
// is a view into its line and so gives its place, and what its text is, a
// hexadecimal number or a name with the half that its suffix may ask for.
// Which symbol a name stands for is known only once the symbols are.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

// The half a name asks for with its last 3 characters, when it is longer.
enum class Suffix : uint8_t { None, Lo, Hi, Hd };

constexpr Suffix SuffixOf(std::string_view text) {
    if (text.size() <= 3) return Suffix::None;
    const std::string_view s = text.substr(text.size() - 3);
    if (s == "_lo") return Suffix::Lo;
    if (s == "_hi") return Suffix::Hi;
    if (s == "_hd") return Suffix::Hd;
    return Suffix::None;
}

struct Operand {
    std::string_view token;  // as written (empty when the operand is missing)
    uint32_t number = 0;     // the value of a number
    bool isNumber = false;   // the number rules read the token (ParseHexNumber)
    bool noDigits = false;   // a number without digits: "", "0x" or "-"
    Suffix suffix = Suffix::None;  // a name's last 3 characters
};

// What an operand token is as written. A register name may also read as a
// number ("a0"): the place of the operand in its instruction decides.
enum class OperandKind : uint8_t {
    Missing,     // no token
    Number,      // a hexadecimal number, digits or not
    Name,        // a symbol's name, with the half its suffix may ask for
    Register,    // a register's name
    Address,     // '@' and a value: an absolute target
    OffsetBase,  // offset(base), or (base) alone
};

// An operand token read once into its kind, its value and its place.
struct TypedOperand {
    OperandKind kind = OperandKind::Missing;
    std::string_view token;   // the whole operand as written: an Address with its '@', an OffsetBase from its offset
                              // or its '(' to its base
    Operand value;            // the value as read; of an Address the text after '@', of an OffsetBase the offset
                              // (empty for (base) alone)
    int32_t reg = -1;         // the register a Register or the base of an OffsetBase names, or -1
    std::string_view base;    // the base as written; where no base follows an offset, the empty token after it
    int32_t column = 0;       // first column in its line (from 1); 0 when it has no place
    int32_t endColumn = 0;    // the column past its last

    // (base) with no offset: the offset is 0.
    constexpr bool BaseAlone() const { return kind == OperandKind::OffsetBase && value.token.empty(); }
    // The operand where a value is read and '@' means nothing: an Address is
    // then the name it is written as, which no symbol has.
    constexpr Operand AsValue() const {
        if (kind != OperandKind::Address) return value;
        return Operand{token, 0, false, false, SuffixOf(token)};
    }
};

}  // namespace vexa
