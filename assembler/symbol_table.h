// The symbol table: constants, labels and variables in one namespace, found
// by a hash of the name, each with the place of its first definition; and,
// when the build notes them, every reference to a name with its place. Names
// are views into the sources and records of the build, which outlive the
// table.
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
    // Writes the value and kind of the name's entry, creating it when absent;
    // a new entry takes `place` as where the name is defined.
    void Define(std::string_view name, int32_t value, int32_t kind, const SourcePlace& place = {});
    // Define for a name that must be new: false, with the table as it was,
    // when the name is defined already.
    bool DefineNew(std::string_view name, int32_t value, int32_t kind, const SourcePlace& place);
    // Where the name is first defined; line -1 when it is not defined.
    SourcePlace DefinitionOf(std::string_view name) const;
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    // Room for `count` names without growing.
    void Reserve(size_t count);
    // Every entry, ordered by the bytes of the name.
    std::vector<std::pair<std::string_view, Symbol>> Ordered() const;
    // Takes the references noted in one part of the build (a module's, on
    // the thread that read it), once the passes are done with it.
    void AddReferences(std::vector<SymbolUse> references);
    // Every reference taken, each place once, by store line and column. They
    // are put in order when first asked for, not by a build that nobody asks;
    // not to be called from two threads at once.
    const std::vector<SymbolUse>& References() const;

private:
    struct Entry {
        std::string_view name;
        Symbol symbol;
        uint32_t hash = 0;
        // 1 + the index of the name's place in definitions_; 0 for a free slot.
        uint32_t definition = 0;
        bool Used() const { return definition != 0; }
    };
    static uint32_t Hash(std::string_view name);
    size_t SlotOf(std::string_view name, uint32_t hash) const;
    const Symbol* FindLong(std::string_view name) const;
    void Grow();
    void Rehash(size_t slots);
    // The entry of the name, a new one taking `place` when absent; `added` says which.
    Entry& EntryOf(std::string_view name, const SourcePlace& place, bool& added);

    std::vector<Entry> entries_;
    size_t count_ = 0;
    std::vector<SourcePlace> definitions_;
    // The parts as taken, until References puts them together.
    mutable std::vector<std::vector<SymbolUse>> referenceParts_;
    mutable std::vector<SymbolUse> references_;
};

}  // namespace vexa
