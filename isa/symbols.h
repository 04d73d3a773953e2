// What the operand readers need to know about symbols: their kinds, a lookup
// interface that the assembler implements, and where a label lies in memory.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

enum SymbolKind : int32_t {
    kConstant = 0,
    kLabel = 1,
    kVariable = 2,
    kAbsoluteTarget = 3,  // an operand written with '@'; never stored
};

// Where a name is defined: its store line and the columns of the name (from
// 1, the end exclusive); line -1 for none.
struct SourcePlace {
    int32_t line = -1;
    int32_t column = 0;
    int32_t endColumn = 0;
};

// A name used in an operand: the name (a view into the build's text, without
// a half's suffix), its store line and its columns (from 1, the end
// exclusive).
struct SymbolUse {
    std::string_view name;
    int32_t line = -1;
    int32_t column = 0;
    int32_t endColumn = 0;
};

struct Symbol {
    int32_t value = 0;
    int32_t kind = kConstant;
};

class SymbolLookup {
public:
    virtual ~SymbolLookup() = default;
    // The symbol of that name, or nullptr.
    virtual const Symbol* Find(std::string_view name) const = 0;
};

// A lookup that knows no symbol: the generator's.
class NoSymbols final : public SymbolLookup {
public:
    const Symbol* Find(std::string_view) const override { return nullptr; }
};

// The byte address of the code word with this index.
constexpr uint32_t LabelAddress(uint32_t codeStart, int32_t wordIndex) {
    return codeStart + 4u * static_cast<uint32_t>(wordIndex);
}

}  // namespace vexa
