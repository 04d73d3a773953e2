// The symbol table: constants, labels and variables in one namespace, found
// by a hash of the name. Names are views into the sources and records of the
// build, which outlive the table.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "isa/symbols.h"

namespace vexa {

class SymbolTable final : public SymbolLookup {
public:
    const Symbol* Find(std::string_view name) const override;
    // Writes the value and kind of the name's entry, creating it when absent.
    void Define(std::string_view name, int32_t value, int32_t kind);
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    void clear();
    // Room for `count` names without growing.
    void Reserve(size_t count);
    // Every entry, ordered by the bytes of the name.
    std::vector<std::pair<std::string_view, Symbol>> Ordered() const;

private:
    struct Entry {
        std::string_view name;
        Symbol symbol;
        uint32_t hash = 0;
        bool used = false;
    };
    static uint32_t Hash(std::string_view name);
    size_t SlotOf(std::string_view name, uint32_t hash) const;
    void Grow();
    void Rehash(size_t slots);

    std::vector<Entry> entries_;
    size_t count_ = 0;
};

}  // namespace vexa
