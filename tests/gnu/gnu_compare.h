// Shared by the GNU comparisons: operand text in both syntaxes, a seeded generator,
// and the word-for-word check of the single-instruction generator against one GNU run.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/build_result.h"
#include "gnu/gnu_as.h"
#include "isa/instruction_generator.h"

namespace vexa::test {

// VEXA register names by number.
inline constexpr std::array<std::string_view, 32> kVexaRegisters = {
    "zr", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra",
};

inline constexpr int kRa = 31;

// One instruction written both ways.
struct TextPair {
    std::string vexa;
    std::string gnu;
};

// How a VEXA operand text is spelt; every spelling must read alike.
struct Style {
    bool lowerMnemonic = false;  // the generator upper-cases the mnemonic
    bool dollar = false;         // "$t0": the tokenizer drops the '$'
    int separator = 0;           // 0 ", ", 1 ",", 2 " "
    int numberForm = 0;          // 0 "1F", 1 "1f", 2 "0x1F", 3 "0x1f"; negatives "-8000" or "0x-8000"
};

// The style of operand set i: mostly plain, with every spelling occurring.
inline Style StyleFor(uint32_t i, bool generator) {
    Style s;
    s.lowerMnemonic = generator && i % 6 == 5;
    s.dollar = i % 5 == 4;
    s.separator = i % 7 == 3 ? 1 : (i % 7 == 6 ? 2 : 0);
    s.numberForm = static_cast<int>(i % 4);
    return s;
}

inline std::string Hex(uint64_t value, bool upper) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, upper ? "%llX" : "%llx", static_cast<unsigned long long>(value));
    return buffer;
}

// A VEXA number: hexadecimal only, optional "0x", '-' after the prefix.
inline std::string VexaNumber(int64_t value, const Style& s) {
    const bool upper = s.numberForm % 2 == 0;
    const bool prefix = s.numberForm >= 2;
    const uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    return std::string(prefix ? "0x" : "") + (value < 0 ? "-" : "") + Hex(magnitude, upper);
}

// A number that can never read as a register name ("a0" would): upper-case
// digits or a prefix.
inline std::string VexaValueNumber(int64_t value, const Style& s) {
    Style safe = s;
    if (safe.numberForm == 1) safe.numberForm = 0;
    return VexaNumber(value, safe);
}

inline std::string GnuNumber(int64_t value) {
    const uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    return std::string(value < 0 ? "-" : "") + "0x" + Hex(magnitude, false);
}

inline std::string VexaRegister(int r, const Style& s) {
    return std::string(s.dollar ? "$" : "") + std::string(kVexaRegisters[static_cast<size_t>(r)]);
}

inline std::string GnuRegister(int r) { return std::string("$") + std::to_string(r); }

inline std::string Separator(const Style& s) {
    switch (s.separator) {
        case 1: return ",";
        case 2: return " ";
        default: return ", ";
    }
}

inline std::string VexaMnemonic(std::string_view name, const Style& s) {
    std::string text(name);
    if (s.lowerMnemonic) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The 16 bits of a field read as GNU reads a signed or an unsigned immediate.
inline int64_t Signed16(int64_t value) {
    const int64_t low = value & 0xFFFF;
    return low >= 0x8000 ? low - 0x10000 : low;
}
inline int64_t Unsigned16(int64_t value) { return value & 0xFFFF; }

// A GNU branch target whose encoded offset is `offset` words.
inline std::string GnuBranchTarget(int64_t offset) {
    const int64_t bytes = 4 * Signed16(offset);
    return ". + 4 " + std::string(bytes < 0 ? "- " : "+ ") + GnuNumber(bytes < 0 ? -bytes : bytes);
}

// A generator with a fixed seed: the same cases on every run and platform.
class Rng {
public:
    explicit Rng(uint32_t seed) : engine_(seed) {}
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
    int64_t Between(int64_t low, int64_t high) {
        const uint64_t span = static_cast<uint64_t>(high - low) + 1;
        const uint64_t draw = (static_cast<uint64_t>(engine_()) << 32) | engine_();
        return low + static_cast<int64_t>(draw % span);
    }

private:
    std::mt19937 engine_;
};

inline std::string HexWord(uint32_t word) { return "0x" + FormatHexWord(word); }

// Names the case behind each "program.s:N:" of the GNU messages.
inline std::string AnnotateGnuMessages(const std::string& diagnostics, const std::vector<TextPair>& cases) {
    std::string out;
    size_t start = 0;
    while (start < diagnostics.size()) {
        size_t end = diagnostics.find('\n', start);
        if (end == std::string::npos) end = diagnostics.size();
        const std::string line = diagnostics.substr(start, end - start);
        out += line + "\n";
        const std::string key = std::string(kGnuSourceName) + ":";
        const size_t at = line.find(key);
        if (at != std::string::npos) {
            const long fileLine = std::strtol(line.c_str() + at + key.size(), nullptr, 10);
            const long index = fileLine - kGnuHeaderLines - 1;
            if (index >= 0 && static_cast<size_t>(index) < cases.size()) {
                out += "    case: VEXA \"" + cases[static_cast<size_t>(index)].vexa + "\"\n";
            }
        }
        start = end + 1;
    }
    return out;
}

// Assembles every VEXA text with the generator and all GNU lines in one run,
// and reports each case whose words differ.
inline void ExpectGeneratorMatchesGnuAs(const std::vector<TextPair>& cases) {
    std::string body;
    for (const TextPair& c : cases) body += c.gnu + "\n";
    const GnuAsResult gnu = AssembleWithGnuAs(body);
    ASSERT_TRUE(gnu.ok) << AnnotateGnuMessages(gnu.diagnostics, cases);
    ASSERT_EQ(gnu.words.size(), cases.size()) << "the GNU assembler made a different number of words";

    constexpr int kMostReported = 200;
    int failures = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const TextPair& c = cases[i];
        std::string problem;
        try {
            const uint32_t word = AssembleSingleInstruction(c.vexa);
            if (word != gnu.words[i]) {
                problem = "GNU " + HexWord(gnu.words[i]) + ", VEXA " + HexWord(word);
            }
        } catch (const errStruct& record) {
            problem = "GNU " + HexWord(gnu.words[i]) + ", VEXA rejected it:";
            for (std::string message : FormatErrorMessages(record)) {
                while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
                problem += " \"" + message + "\"";
            }
        }
        if (problem.empty()) continue;
        if (++failures <= kMostReported) {
            ADD_FAILURE() << "VEXA \"" << c.vexa << "\" / GNU \"" << c.gnu << "\": " << problem;
        }
    }
    EXPECT_EQ(failures, 0) << "of " << cases.size() << " instructions";
}

}  // namespace vexa::test
