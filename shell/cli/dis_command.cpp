// vexa dis: argument parsing, the two input forms and their output lines.
#include "shell/cli/dis_command.h"

#include <cstdio>
#include <optional>
#include <string>

#include "files/paths.h"
#include "isa/disassembler.h"
#include "isa/instruction_generator.h"
#include "shell/cli/cli_commands.h"
#include "shell/cli/cli_numbers.h"
#include "shell/cli/command_options.h"

namespace vexa::cli {
namespace {

// Used when --file-index is absent. The help text of dis states this default too, so both must
// change together.
constexpr uint32_t kDefaultFileIndex = 0xF800;

int DisUsage(std::string_view problem) { return Usage(kDisUsage, problem); }

// For failures after the command line was accepted: status 1, and no usage text.
int Failed(const std::string& problem) {
    std::fprintf(stderr, "vexa: %s\n", problem.c_str());
    return kExitFailed;
}

// Exactly 8 hexadecimal digits, as vexa gen prints a word, "0x" before them or not.
std::optional<uint32_t> ParseWord(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    if (text.size() != 8) return std::nullopt;
    return ParseDigits(text, 16);
}

// The views point into the arguments given to Dis and are valid only while those exist.
struct DisOptions {
    bool reverse = false;
    std::vector<std::string_view> words;
    std::optional<std::string_view> file;
    std::optional<std::string_view> at;
    std::optional<std::string_view> count;
    std::optional<std::string_view> fileIndex;
};

int DisWords(const DisOptions& options) {
    std::vector<uint32_t> values;
    for (std::string_view text : options.words) {
        std::optional<uint32_t> value = ParseWord(text);
        if (!value) return DisUsage("not a word of 8 hexadecimal digits (0x before them or not): " + std::string(text));
        values.push_back(options.reverse ? ReverseBytes(*value) : *value);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        PrintLine(std::string(options.words[i]) + " " + DisassembleWord(values[i]));
    }
    return kExitOk;
}

int DisFile(const DisOptions& options) {
    const std::optional<uint32_t> address = ParseAddress(*options.at);
    if (!address) return DisUsage("--at needs a hexadecimal address: " + std::string(*options.at));
    uint32_t fileIndex = kDefaultFileIndex;
    if (options.fileIndex) {
        const std::optional<uint32_t> value = ParseAddress(*options.fileIndex);
        if (!value) return DisUsage("--file-index needs a hexadecimal address: " + std::string(*options.fileIndex));
        fileIndex = *value;
    }
    uint32_t count = 1;
    if (options.count) {
        const std::optional<uint32_t> value = ParseDigits(*options.count, 10);
        if (!value || *value == 0) {
            return DisUsage("--count needs a decimal number from 1: " + std::string(*options.count));
        }
        count = *value;
    }

    const std::string path(*options.file);
    const uint32_t plainAddress = *address & 0x0FFFFFFFu;
    const uint32_t plainIndex = fileIndex & 0x0FFFFFFFu;
    if (plainAddress < plainIndex) {
        return Failed("address " + Hex8(*address) + " is before the file index " + Hex8(fileIndex));
    }
    const uint64_t offset = plainAddress - plainIndex;
    std::string bytes;
    uint64_t size = 0;
    std::string reason;
    if (!ReadFileAt(path, offset, static_cast<size_t>(count) * 4, bytes, size, &reason)) {
        return Failed("cannot open " + reason);
    }
    // The words that are there, then why the others are not.
    const uint32_t whole = static_cast<uint32_t>(bytes.size() / 4);
    for (uint32_t i = 0; i < whole; ++i) {
        uint32_t word = 0;
        for (uint32_t b = 4; b-- > 0;) word = (word << 8) | static_cast<unsigned char>(bytes[i * 4 + b]);
        const uint32_t at = *address + 4 * i;
        PrintLine(Hex8(at) + " " + FormatHexWord(word) + " " + DisassembleWordAt(word, at));
    }
    if (whole < count) {
        std::fflush(stdout);
        return Failed("reading " + std::to_string(count) + " word(s) at file offset " +
                      Hex8(static_cast<uint32_t>(offset)) + " goes past the end of " + path + " (" +
                      std::to_string(size) + " bytes)");
    }
    return kExitOk;
}

}  // namespace

int Dis(const std::vector<std::string_view>& args) {
    // Positions in parsed.values; the order must match the rows of defs.
    enum { kReverse, kFile, kAt, kCount, kFileIndex };
    const std::vector<OptionDef> defs = {
        {"--reverse"}, {"--file", {}, true}, {"--at", {}, true}, {"--count", {}, true}, {"--file-index", {}, true},
    };
    const ParsedOptions parsed = ParseOptions(args, defs);
    if (!parsed.problem.empty()) return DisUsage(parsed.problem);
    DisOptions options;
    options.reverse = parsed.values[kReverse].has_value();
    options.words = parsed.operands;
    options.file = parsed.values[kFile];
    options.at = parsed.values[kAt];
    options.count = parsed.values[kCount];
    options.fileIndex = parsed.values[kFileIndex];
    // --file selects the form. Options of the other form are refused instead of being ignored, in
    // both directions.
    if (options.file) {
        if (!options.words.empty() || options.reverse) return DisUsage("--file takes no words and no --reverse");
        if (!options.at) return DisUsage("--file needs --at ADDRESS");
        return DisFile(options);
    }
    if (options.at || options.count || options.fileIndex) return DisUsage("--at, --count and --file-index need --file");
    if (options.words.empty()) return DisUsage("dis needs a word or --file");
    return DisWords(options);
}

}  // namespace vexa::cli
