// vexa exe: reads the first bytes and the size of the file, prints each
// header field as its name and 8 hexadecimal digits, the region text, the
// file size, and then "consistent" or one "inconsistent: " line per problem.
// The region text is printed with its control and non-ASCII bytes escaped.
#include "shell/cli/exe_command.h"

#include <cstdio>
#include <string>

#include "files/paths.h"
#include "files/psx_exe.h"
#include "shell/cli/cli_commands.h"
#include "shell/cli/cli_numbers.h"
#include "shell/cli/command_options.h"
#include "shell/cli/printable_text.h"

namespace vexa::cli {
namespace {

int ExeUsage(std::string_view problem) { return Usage(kExeUsage, problem); }

// The names are padded to the longest, "t_addr".
std::string Row(std::string_view name, std::string_view value) {
    std::string row(name);
    row.resize(7, ' ');
    row += value;
    return row;
}

std::string SizeText(uint64_t size) {
    char text[24];
    std::snprintf(text, sizeof text, "%08llX bytes", static_cast<unsigned long long>(size));
    return text;
}

}  // namespace

int Exe(const std::vector<std::string_view>& args) {
    if (args.size() != 1) return ExeUsage(args.empty() ? "exe needs a file" : "exe takes one file");
    if (args[0].size() > 1 && args[0].front() == '-') return ExeUsage("unknown option " + std::string(args[0]));
    const std::string path(args[0]);
    // Only a regular file is opened: a FIFO or a device is refused at once
    // instead of waiting for a writer.
    uint64_t size = 0;
    std::string reason;
    std::string start;
    if (!MeasureFile(path, size, &reason) || !ReadWholeFile(path, start, &reason, kPsxExeHeaderSize)) {
        std::fprintf(stderr, "vexa: cannot open %s\n", reason.c_str());
        return kExitFailed;
    }

    const PsxExeCheck check = CheckPsxExe(start, size);
    if (check.hasHeader) {
        for (const PsxExeField& field : kPsxExeFields) PrintLine(Row(field.name, Hex8(check.header.*field.member)));
        // Escaped: the text comes from the file and must not print a line
        // of its own or a terminal escape.
        PrintLine(Row("region", PrintableText(check.header.region)));
    }
    PrintLine(Row("file", SizeText(size)));
    for (PsxExeProblem problem : check.problems) {
        PrintLine("inconsistent: " + std::string(DescribePsxExeProblem(problem)));
    }
    if (!check.problems.empty()) return kExitFailed;
    PrintLine("consistent");
    return kExitOk;
}

}  // namespace vexa::cli
