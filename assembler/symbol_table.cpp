// Open addressing with linear probing over a power-of-two table.
#include "assembler/symbol_table.h"

#include <algorithm>
#include <cstring>

namespace vexa {

namespace {

// The bytes of a short name in at most two loads that may overlap: the first
// and last eight, four or single bytes. Together with the length they tell
// names apart as well as all their bytes do for names of up to 16 bytes;
// longer names are told apart by their middle only where the comparison is
// made.
struct NameWords {
    uint64_t first = 0;
    uint64_t last = 0;
};

NameWords WordsOf(std::string_view name) {
    const char* p = name.data();
    const size_t n = name.size();
    NameWords w;
    if (n >= 8) {
        std::memcpy(&w.first, p, 8);
        std::memcpy(&w.last, p + n - 8, 8);
    } else if (n >= 4) {
        uint32_t a = 0;
        uint32_t b = 0;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        w.first = a;
        w.last = b;
    } else if (n > 0) {
        w.first = static_cast<unsigned char>(p[0]) | (uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
                  (uint64_t{static_cast<unsigned char>(p[n - 1])} << 16);
    }
    return w;
}

uint32_t HashOf(const NameWords& w, size_t size) {
    uint64_t h = (w.first ^ (uint64_t{size} << 56)) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ w.last) * 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32_t>(h >> 32);
}

// A stored name against a name of the words `w`: the words and the length
// tell names of up to 16 bytes apart, longer ones are compared whole.
bool SameName(std::string_view stored, std::string_view name, const NameWords& w) {
    if (stored.size() != name.size()) return false;
    if (name.size() > 16) return stored == name;
    const NameWords x = WordsOf(stored);
    return x.first == w.first && x.last == w.last;
}

}  // namespace

uint32_t SymbolTable::Hash(std::string_view name) { return HashOf(WordsOf(name), name.size()); }

size_t SymbolTable::SlotOf(std::string_view name, uint32_t hash) const {
    const NameWords w = WordsOf(name);
    const size_t mask = entries_.size() - 1;
    size_t slot = hash & mask;
    while (entries_[slot].Used() && !(entries_[slot].hash == hash && SameName(entries_[slot].name, name, w))) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

// Every operand that names a symbol is looked up here, in each pass that
// reads it. A name of up to 16 bytes, as nearly every one is, is told apart
// by its words, read once for the hash and the comparison, and calls nothing.
const Symbol* SymbolTable::Find(std::string_view name) const {
    if (count_ == 0) return nullptr;
    if (name.size() > 16) return FindLong(name);
    const NameWords w = WordsOf(name);
    const uint32_t hash = HashOf(w, name.size());
    const Entry* const entries = entries_.data();
    const size_t mask = entries_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Entry& e = entries[slot];
        if (!e.Used()) return nullptr;
        if (e.hash != hash || e.name.size() != name.size()) continue;
        const NameWords x = WordsOf(e.name);
        if (x.first == w.first && x.last == w.last) return &e.symbol;
    }
}

const Symbol* SymbolTable::FindLong(std::string_view name) const {
    const Entry& e = entries_[SlotOf(name, Hash(name))];
    return e.Used() ? &e.symbol : nullptr;
}

void SymbolTable::Rehash(size_t slots) {
    std::vector<Entry> old = std::move(entries_);
    entries_.assign(slots, Entry{});
    for (const Entry& e : old) {
        if (e.Used()) entries_[SlotOf(e.name, e.hash)] = e;
    }
}

void SymbolTable::Grow() { Rehash(entries_.empty() ? 256 : entries_.size() * 2); }

void SymbolTable::Reserve(size_t count) {
    size_t slots = entries_.empty() ? 256 : entries_.size();
    while (count * 2 > slots) slots *= 2;
    if (slots != entries_.size()) Rehash(slots);
}

SymbolTable::Entry& SymbolTable::EntryOf(std::string_view name, const SourcePlace& place, bool& added) {
    if ((count_ + 1) * 2 > entries_.size()) Grow();
    const uint32_t hash = Hash(name);
    Entry& e = entries_[SlotOf(name, hash)];
    added = !e.Used();
    if (added) {
        definitions_.push_back(place);
        e = Entry{name, {}, hash, static_cast<uint32_t>(definitions_.size())};
        ++count_;
    }
    return e;
}

void SymbolTable::Define(std::string_view name, int32_t value, int32_t kind, const SourcePlace& place) {
    bool added = false;
    EntryOf(name, place, added).symbol = Symbol{value, kind};
}

bool SymbolTable::DefineNew(std::string_view name, int32_t value, int32_t kind, const SourcePlace& place) {
    bool added = false;
    Entry& e = EntryOf(name, place, added);
    if (added) e.symbol = Symbol{value, kind};
    return added;
}

SourcePlace SymbolTable::DefinitionOf(std::string_view name) const {
    if (count_ == 0) return {};
    const Entry& e = entries_[SlotOf(name, Hash(name))];
    return e.Used() ? definitions_[e.definition - 1] : SourcePlace{};
}

void SymbolTable::AddReferences(std::vector<SymbolUse> references) {
    if (!references.empty()) referenceParts_.push_back(std::move(references));
}

const std::vector<SymbolUse>& SymbolTable::References() const {
    if (referenceParts_.empty()) return references_;
    for (const std::vector<SymbolUse>& part : referenceParts_) {
        references_.insert(references_.end(), part.begin(), part.end());
    }
    referenceParts_ = {};
    // A value read twice is noted twice.
    const auto place = [](const SymbolUse& u) { return std::pair(u.line, u.column); };
    std::sort(references_.begin(), references_.end(),
              [&](const SymbolUse& x, const SymbolUse& y) { return place(x) < place(y); });
    references_.erase(std::unique(references_.begin(), references_.end(),
                                  [&](const SymbolUse& x, const SymbolUse& y) { return place(x) == place(y); }),
                      references_.end());
    return references_;
}

std::vector<std::pair<std::string_view, Symbol>> SymbolTable::Ordered() const {
    std::vector<std::pair<std::string_view, Symbol>> out;
    out.reserve(count_);
    for (const Entry& e : entries_) {
        if (e.Used()) out.emplace_back(e.name, e.symbol);
    }
    std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return out;
}

}  // namespace vexa
