// The option reader shared by the subcommands: --name VALUE, --name=VALUE,
// -x VALUE, -xVALUE, flags, --help and -h, and "--" before operands that start with '-'.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::cli {

struct OptionDef {
    std::string_view name;         // "--file"
    std::string_view alias = {};   // "-o", or empty
    bool takesValue = false;
};

struct ParsedOptions {
    bool help = false;                    // --help or -h was given
    std::vector<std::optional<std::string_view>> values;  // per option: the value, or "" for a flag given
    std::vector<std::string_view> operands;
    std::string problem;                  // empty when the command line is well formed
};

// Reads `args` against `defs`. Each option may be given once. With
// `operandsEndOptions`, everything from the first operand on is an operand
// (the words of an instruction may start with '-').
ParsedOptions ParseOptions(const std::vector<std::string_view>& args, const std::vector<OptionDef>& defs,
                           bool operandsEndOptions = false);

// Prints "vexa: PROBLEM" and the usage on standard error; returns the exit
// status of bad usage.
int Usage(std::string_view usage, std::string_view problem);

}  // namespace vexa::cli
