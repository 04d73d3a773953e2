#include "shell/cli/cli_commands.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "driver/console.h"
#include "shell/cli/build_advice.h"
#include "shell/cli/build_outputs.h"
#include "shell/cli/dis_command.h"
#include "shell/cli/exe_command.h"
#include "shell/cli/cli_numbers.h"
#include "shell/cli/terminal_console.h"
#include "shell/common/application.h"
#include "shell/common/info_texts.h"

namespace vexa::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: vexa build [INPUT] [-o OUTPUT] [--new] [--user-info] [--sym FILE]\n"
    "                  [--listing FILE] [--diagnostics gnu|none]\n"
    "                  [--exe [--entry LABEL] [--stack ADDRESS]]\n"
    "       vexa gen [--reverse] INSTRUCTION...\n"
    "       vexa dis [--reverse] WORD...\n"
    "       vexa dis --file IMAGE --at ADDRESS [--count N] [--file-index ADDRESS]\n"
    "       vexa exe FILE\n"
    "       vexa pseudo\n"
    "       vexa help\n";

constexpr std::string_view kHelp =
    "VEXA - assembler and patcher for the MIPS R3000A of the PlayStation\n"
    "\n"
    "Commands:\n"
    "  vexa build [INPUT] [-o OUTPUT] [--new] [--user-info] [--sym FILE]\n"
    "             [--listing FILE] [--diagnostics gnu|none]\n"
    "             [--exe [--entry LABEL] [--stack ADDRESS]]\n"
    "      Assemble INPUT into OUTPUT. INPUT defaults to asm.vexa and OUTPUT to\n"
    "      code.psx in the current directory. A .prj input builds a project (its\n"
    "      modules assembled together), a .pkt input a packet (each module\n"
    "      inserted in turn into the same file); any other input is one source.\n"
    "      By default the code is inserted into the existing OUTPUT at the\n"
    "      offsets that file_index gives; --new writes a new file instead.\n"
    "      --user-info prints the user_info lines of the source.\n"
    "      --sym FILE writes one line per label and variable, sorted by address\n"
    "      and then by name: 8 upper-case hexadecimal digits of the address, a\n"
    "      space, the name.\n"
    "      --listing FILE writes one line per code word (both words of a\n"
    "      two-word form on one line), in columns separated by two spaces: the\n"
    "      address (8 upper-case hexadecimal digits); the word (8 lower-case\n"
    "      digits), a space and the second word or 8 spaces; FILE:LINE, the\n"
    "      module's file name and the line within it, padded to the longest such\n"
    "      text; the source line as written. Both files are written only when\n"
    "      the build succeeds; a packet lists every module.\n"
    "      --diagnostics gnu also prints each error on standard error as\n"
    "      FILE:LINE: error: MESSAGE (\"; \" between messages, no :LINE when the\n"
    "      error has no line); none, the default, prints nothing extra.\n"
    "      --exe makes OUTPUT a PS-X EXE. With --new it is a new EXE: a header\n"
    "      whose t_addr is the code start, pc0 the code start or the label given\n"
    "      with --entry, s_addr 801FFFF0 or the hexadecimal --stack ADDRESS, and\n"
    "      t_size the code and variables rounded up to a multiple of 800 (hex),\n"
    "      then the image padded with zero bytes to that size. Without --new the\n"
    "      code goes into an existing EXE: its header is checked, the file index\n"
    "      is its t_addr - 800 unless the source sets file_index (a different one\n"
    "      is used with a warning on stderr), nothing may lie below t_addr, and\n"
    "      code or variables past the loaded area grow t_size and the file.\n"
    "      Exit status: 0 after \"Generation is over!\", 1 after an error.\n"
    "\n"
    "  vexa gen [--reverse] INSTRUCTION...\n"
    "      Assemble one instruction and print its word as 8 hexadecimal digits,\n"
    "      byte-reversed with --reverse, followed by [F] or [R] and the text.\n"
    "      Several arguments are joined with single spaces. Exit status 1 on error.\n"
    "\n"
    "  vexa dis [--reverse] WORD...\n"
    "      Show each word of 8 hexadecimal digits (as vexa gen prints it; in\n"
    "      byte-reversed form with --reverse) as the digits, a space and the\n"
    "      native instruction that produces it, or ? when none does.\n"
    "  vexa dis --file IMAGE --at ADDRESS [--count N] [--file-index ADDRESS]\n"
    "      Read N little-endian words (decimal, default 1) of IMAGE from the\n"
    "      hexadecimal ADDRESS, at file offset ADDRESS - FILE_INDEX (both without\n"
    "      segment bits; the hexadecimal file index defaults to F800), and print\n"
    "      each as address, word and instruction. Exit status 1 when the file\n"
    "      cannot be read there, 2 for bad usage.\n"
    "\n"
    "  vexa exe FILE\n"
    "      Print the PS-X EXE header of FILE, one field a line (pc0 gp0 t_addr\n"
    "      t_size d_addr d_size b_addr b_size s_addr s_size: the name and 8\n"
    "      hexadecimal digits), the region text and the file size, then\n"
    "      \"consistent\" or one \"inconsistent: \" line for each way the file\n"
    "      disagrees with its header. Exit status 0 when consistent, 1 when not,\n"
    "      2 for bad usage.\n"
    "\n"
    "  vexa pseudo\n"
    "      List the pseudo-instructions with an example each.\n"
    "\n"
    "  vexa help, vexa --help\n"
    "      This text.\n";

int Usage(std::string_view problem) {
    std::fprintf(stderr, "vexa: %.*s\n%.*s", static_cast<int>(problem.size()), problem.data(),
                 static_cast<int>(kUsage.size()), kUsage.data());
    return kExitUsage;
}

std::string InCurrentDirectory(const char* name) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? std::string(name) : path.string();
}

struct Terminal {
    TerminalConsole console{stdout};
    TerminalHost host;
    Application app{console, host};
};

int Gen(const std::vector<std::string_view>& args) {
    const bool reverse = !args.empty() && args.front() == "--reverse";
    std::string text;
    for (size_t i = reverse ? 1 : 0; i < args.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += args[i];
    }
    Terminal t;
    auto line = t.app.Generate(text, reverse ? Direction::Reverse : Direction::Forward);
    return line ? kExitOk : kExitFailed;
}

int Pseudo(const std::vector<std::string_view>& args) {
    if (!args.empty()) return Usage("pseudo takes no arguments");
    Terminal t;
    PrintPseudoInstructions(t.console);
    return kExitOk;
}

int Build(const std::vector<std::string_view>& args) {
    std::string input;
    std::string output;
    bool insert = true;
    bool userInfo = false;
    bool warnings = true;
    ExeOptions exe;
    bool entryOrStack = false;
    BuildOutputs::Options extras;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "-o" || arg == "--output") {
            if (i + 1 >= args.size()) return Usage("-o needs a file name");
            output = args[++i];
        } else if (arg == "--new") {
            insert = false;
        } else if (arg == "--user-info") {
            userInfo = true;
        } else if (arg == "--no-warnings") {
            warnings = false;
        } else if (arg == "--exe") {
            exe.enabled = true;
        } else if (arg == "--entry" || arg == "--stack") {
            if (i + 1 >= args.size()) return Usage(std::string(arg) + " needs an argument");
            std::string_view value = args[++i];
            entryOrStack = true;
            if (arg == "--entry") {
                if (value.empty()) return Usage("--entry needs a label");
                exe.entryLabel = value;
            } else if (std::optional<uint32_t> stack = ParseAddress(value)) {
                exe.stack = *stack;
            } else {
                return Usage("--stack needs a hexadecimal address: " + std::string(value));
            }
        } else if (arg == "--sym" || arg == "--listing" || arg == "--diagnostics") {
            if (i + 1 >= args.size()) return Usage(std::string(arg) + " needs an argument");
            std::string_view value = args[++i];
            if (arg == "--sym") {
                extras.symbolPath = value;
            } else if (arg == "--listing") {
                extras.listingPath = value;
            } else if (!ParseDiagnosticsFormat(value, extras.diagnostics)) {
                return Usage("unknown diagnostics format " + std::string(value));
            }
        } else if (!arg.empty() && arg.front() == '-' && arg.size() > 1) {
            return Usage("unknown option " + std::string(arg));
        } else if (input.empty()) {
            input = arg;
        } else {
            return Usage("more than one input file");
        }
    }
    if (entryOrStack && (!exe.enabled || insert)) return Usage("--entry and --stack need --new --exe");
    if (input.empty()) input = InCurrentDirectory("asm.vexa");
    if (output.empty()) output = InCurrentDirectory("code.psx");
    BuildOutputs outputs(std::move(extras));
    Terminal t;
    t.app.GetAssembler().showUserInfo = userInfo;
    outputs.Install(t.app.Driver().Services());
    if (warnings) InstallAdvice(t.app.Driver().Services(), {insert, output});
    t.app.Driver().Services().state.exe = std::move(exe);
    // A write beyond the file-size limit or into a FIFO whose reader has
    // gone fails with its reason instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    t.app.Driver().BuildOnThisThread(input, output, insert);
    return t.app.Driver().LastOutcome() == BuildOutcome::Succeeded ? kExitOk : kExitFailed;
}

int Help(const std::vector<std::string_view>&) {
    std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
    return kExitOk;
}

struct Command {
    std::string_view name;
    int (*run)(const std::vector<std::string_view>&);
};

constexpr std::array kCommands = {
    Command{"build", Build}, Command{"gen", Gen},     Command{"pseudo", Pseudo},
    Command{"help", Help},   Command{"--help", Help}, Command{"-h", Help},
    Command{"dis", Dis},     Command{"exe", Exe},
};

}  // namespace

int RunCommandLine(const std::vector<std::string_view>& args) {
    if (args.empty()) return Usage("no command given");
    for (const Command& command : kCommands) {
        if (command.name == args.front()) return command.run({args.begin() + 1, args.end()});
    }
    return Usage("unknown command " + std::string(args.front()));
}

}  // namespace vexa::cli
