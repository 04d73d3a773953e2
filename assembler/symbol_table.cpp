// Open addressing with linear probing over a power-of-two table.
#include "assembler/symbol_table.h"

#include <algorithm>

namespace vexa {

uint32_t SymbolTable::Hash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

size_t SymbolTable::SlotOf(std::string_view name, uint32_t hash) const {
    const size_t mask = entries_.size() - 1;
    size_t slot = hash & mask;
    while (entries_[slot].used && !(entries_[slot].hash == hash && entries_[slot].name == name)) slot = (slot + 1) & mask;
    return slot;
}

const Symbol* SymbolTable::Find(std::string_view name) const {
    if (count_ == 0) return nullptr;
    const Entry& e = entries_[SlotOf(name, Hash(name))];
    return e.used ? &e.symbol : nullptr;
}

void SymbolTable::Grow() {
    std::vector<Entry> old = std::move(entries_);
    entries_.assign(old.empty() ? 256 : old.size() * 2, Entry{});
    for (const Entry& e : old) {
        if (e.used) entries_[SlotOf(e.name, e.hash)] = e;
    }
}

void SymbolTable::Define(std::string_view name, int32_t value, int32_t kind) {
    if ((count_ + 1) * 2 > entries_.size()) Grow();
    const uint32_t hash = Hash(name);
    Entry& e = entries_[SlotOf(name, hash)];
    if (!e.used) {
        e = Entry{name, {}, hash, true};
        ++count_;
    }
    e.symbol = Symbol{value, kind};
}

void SymbolTable::clear() {
    entries_ = {};
    count_ = 0;
}

std::vector<std::pair<std::string_view, Symbol>> SymbolTable::Ordered() const {
    std::vector<std::pair<std::string_view, Symbol>> out;
    out.reserve(count_);
    for (const Entry& e : entries_) {
        if (e.used) out.emplace_back(e.name, e.symbol);
    }
    std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return out;
}

}  // namespace vexa
