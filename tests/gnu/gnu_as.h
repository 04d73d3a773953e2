// Runs the GNU assembler for the little-endian R3000 and returns the .text words;
// all in the header, since the test binary compiles only *_test.cpp files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace vexa::test {

struct GnuAsResult {
    bool ok = false;
    std::string diagnostics;      // the tools' messages, or why nothing ran
    std::vector<uint32_t> words;  // the assembled body, alignment padding removed
};

// Lines put before the body; body line n is line n + kGnuHeaderLines of the file.
inline constexpr int kGnuHeaderLines = 4;
inline constexpr std::string_view kGnuSourceName = "program.s";

// Empty when both tools were found at configure time.
inline std::string GnuAsMissingReason() {
#if defined(VEXA_GNU_AS) && defined(VEXA_GNU_OBJCOPY)
    return {};
#else
    return "mipsel-linux-gnu-as and mipsel-linux-gnu-objcopy were not found when the tests were configured "
           "(Debian package binutils-mipsel-linux-gnu)";
#endif
}

inline bool GnuAsAvailable() { return GnuAsMissingReason().empty(); }

// A word that closes every body, so that the zero words which pad the
// section to its alignment can be told from the body's own NOPs.
inline constexpr uint32_t kGnuEndMarker = 0x5EA1ED01u;

// One argument for /bin/sh, single-quoted.
inline std::string ShellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Assembles the body (GNU syntax, one statement a line) with no reordering,
// no macros, $at free for use and warnings treated as errors.
inline GnuAsResult AssembleWithGnuAs(std::string_view body) {
    GnuAsResult result;
#if defined(VEXA_GNU_AS) && defined(VEXA_GNU_OBJCOPY)
    ScratchDir dir;
    std::string source = ".set noreorder\n.set noat\n.set nomacro\n.text\n";
    source += body;
    if (!source.empty() && source.back() != '\n') source += '\n';
    source += ".word " + std::to_string(kGnuEndMarker) + "\n";
    const std::string sourcePath = dir.Write(kGnuSourceName, source);
    const std::string objectPath = dir.File("program.o");
    const std::string binaryPath = dir.File("program.bin");
    const std::string logPath = dir.File("tools.log");

    const std::string assemble = ShellQuote(VEXA_GNU_AS) + " -march=r3000 -EL --fatal-warnings -o " +
                                 ShellQuote(objectPath) + " " + ShellQuote(sourcePath) + " > " + ShellQuote(logPath) +
                                 " 2>&1";
    const std::string extract = ShellQuote(VEXA_GNU_OBJCOPY) + " -O binary -j .text " + ShellQuote(objectPath) + " " +
                                ShellQuote(binaryPath) + " >> " + ShellQuote(logPath) + " 2>&1";
    const int assembled = std::system(assemble.c_str());
    const int extracted = assembled == 0 ? std::system(extract.c_str()) : -1;
    result.diagnostics = ReadFile(logPath);
    if (assembled != 0 || extracted != 0) {
        if (result.diagnostics.empty()) result.diagnostics = "the GNU tools failed without a message";
        return result;
    }

    const std::string bytes = ReadFile(binaryPath);
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
        result.words.push_back(word);
    }
    // The marker is the last non-zero word; what follows it is padding.
    while (!result.words.empty() && result.words.back() == 0) result.words.pop_back();
    if (result.words.empty() || result.words.back() != kGnuEndMarker) {
        result.diagnostics += "the .text section does not end with the end marker word";
        return result;
    }
    result.words.pop_back();
    result.ok = true;
#else
    (void)body;
    result.diagnostics = GnuAsMissingReason();
#endif
    return result;
}

}  // namespace vexa::test
