/*
 * Dispatches the vexa command line through one table, kCommands, which pairs each command name
 * with its function, its usage and its help. RunCommandLine passes the arguments to RunCommand,
 * which answers --version and --help itself, looks the first word up, prints the help if asked
 * for, and otherwise runs the function with the remaining arguments. A command parses its own
 * options and returns an exit status, which FinishStandardOutput may still turn into a failure
 * when the text could not be written. A build or language server that gets past its argument
 * checks ends the process itself and does not return here.
 */
#include "shell/cli/cli_commands.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "driver/console.h"
#include "files/atomic_output.h"
#include "files/paths.h"
#include "shell/cli/build_advice.h"
#include "shell/cli/build_outputs.h"
#include "shell/cli/cli_numbers.h"
#include "shell/cli/command_options.h"
#include "shell/cli/dis_command.h"
#include "shell/cli/disc_command.h"
#include "shell/cli/exe_command.h"
#include "shell/cli/standard_input.h"
#include "shell/cli/terminal_console.h"
#include "shell/common/application.h"
#include "shell/common/info_texts.h"
#include "shell/lsp/server.h"
#include "files/disc/disc_image.h"
#include "files/psx_exe.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifndef VEXA_VERSION
#error "VEXA_VERSION must be defined by the build (the project version)"
#endif

namespace vexa::cli {
namespace {

// CommandLines relies on the layout of a usage text: the first line starts with "usage: ", and a
// continuation line starts with at least 7 spaces, because 7 characters are cut from either kind.
// The deeper indent here keeps the options aligned under [INPUT] both before and after that cut.
constexpr std::string_view kBuildUsage =
    "usage: vexa build [INPUT] [-o OUTPUT] [--new] [--user-info] [--sym FILE]\n"
    "                  [--listing FILE] [--depfile FILE] [--diagnostics gnu|sarif|none]\n"
    "                  [--no-warnings] [--quiet] [--exe [--entry LABEL] [--stack ADDRESS]]\n"
    "                  [--disc [--disc-file PATH]]\n";

// This text repeats facts that Build holds in code, such as the default names asm.vexa and
// code.psx and which options need each other, so both must change together. As an example of the
// t_size rule, 1234 (hex) bytes of code and variables are rounded up to 1800.
constexpr std::string_view kBuildHelp =
    "      Assemble INPUT into OUTPUT. INPUT defaults to asm.vexa and OUTPUT to\n"
    "      code.psx in the current directory. A .prj input builds a project (its\n"
    "      modules assembled together), a .pkt input a packet (each module\n"
    "      inserted in turn into the same file); any other input is one source.\n"
    "      INPUT - reads the source from standard input (<stdin> in messages).\n"
    "      By default the code is inserted into the existing OUTPUT at the\n"
    "      offsets that file_index gives; --new writes a new file instead.\n"
    "      -o - writes the new file to standard output (with --new), and the\n"
    "      console text then goes to standard error.\n"
    "      --quiet (-q) prints nothing when the build succeeds.\n"
    "      --depfile FILE writes a Make rule: OUTPUT, then every file the build\n"
    "      read (the list, the modules, the binc and ptcf files).\n"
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
    "      Each error is also printed on standard error as\n"
    "      FILE:LINE:COLUMN: error: MESSAGE (\"; \" between messages, no :LINE\n"
    "      or :COLUMN when the error has none; the column, from 1, is that of\n"
    "      the offending token), followed by notes that name what it is about;\n"
    "      that is --diagnostics gnu, the default. --diagnostics sarif writes\n"
    "      one SARIF 2.1.0 log of the errors and warnings on standard error\n"
    "      instead; none prints no errors there.\n"
    "      Warnings about the source and notes on the likely cause of an error\n"
    "      go to standard error in the same form; --no-warnings leaves them out.\n"
    "      --exe makes OUTPUT a PS-X EXE. With --new it is a new EXE: a header\n"
    "      whose t_addr is the code start, pc0 the code start or the label given\n"
    "      with --entry, s_addr 801FFFF0 or the hexadecimal --stack ADDRESS, and\n"
    "      t_size the code and variables rounded up to a multiple of 800 (hex),\n"
    "      then the image padded with zero bytes to that size. Without --new the\n"
    "      code goes into an existing EXE: its header is checked, the file index\n"
    "      is its t_addr - 800 unless the source sets file_index (a different one\n"
    "      is used with a warning on stderr), nothing may lie below t_addr, and\n"
    "      code or variables past the loaded area grow t_size and the file.\n"
    "      --disc makes OUTPUT a CD image (.cue, raw .bin or .iso) and inserts\n"
    "      the code into a file inside it: the boot file that SYSTEM.CNF names,\n"
    "      or PATH with --disc-file (names match without case and version). Only\n"
    "      the file's sectors change, with new EDC/ECC; it cannot grow into the\n"
    "      sectors after it. With --exe the file is a PS-X EXE as above.\n"
    "      Every option that takes a value also takes it as --option=VALUE\n"
    "      (-o also as -oOUTPUT).\n"
    "      Exit status: 0 after \"Generation is over!\", 1 after an error.\n";

constexpr std::string_view kGenUsage = "usage: vexa gen [--reverse] INSTRUCTION...\n";

constexpr std::string_view kGenHelp =
    "      Assemble one instruction and print its word as 8 hexadecimal digits,\n"
    "      byte-reversed with --reverse, followed by [F] or [R] and the text.\n"
    "      Several arguments are joined with single spaces; options come before\n"
    "      the instruction. Exit status 1 when the instruction is wrong.\n";

// For example, with the default file index F800 the address 80010000 loses its segment bits and is
// read from file offset 10000 - F800 = 800 (all hexadecimal).
constexpr std::string_view kDisHelp =
    "      Show each word of 8 hexadecimal digits (as vexa gen prints it, 0x\n"
    "      before them or not; in byte-reversed form with --reverse) as the\n"
    "      digits, a space and the native instruction that produces it, or ?\n"
    "      when none does.\n"
    "      With --file: read N little-endian words (decimal, default 1) of IMAGE\n"
    "      from the hexadecimal ADDRESS, at file offset ADDRESS - FILE_INDEX (both\n"
    "      without segment bits; the hexadecimal file index defaults to F800),\n"
    "      and print each as address, word and instruction, a branch target as\n"
    "      @ADDRESS and a jump target as its whole address, so that the text\n"
    "      assembles again at that address. Exit status 1 when the file cannot\n"
    "      be read there; the words before its end are printed first.\n";

constexpr std::string_view kExeHelp =
    "      Print the PS-X EXE header of FILE, one field a line (pc0 gp0 t_addr\n"
    "      t_size d_addr d_size b_addr b_size s_addr s_size: the name and 8\n"
    "      hexadecimal digits), the region text and the file size, then\n"
    "      \"consistent\" or one \"inconsistent: \" line for each way the file\n"
    "      disagrees with its header. Exit status 1 when it is inconsistent or\n"
    "      cannot be read.\n";

constexpr std::string_view kDiscHelp =
    "      ls prints the image's format, volume name and boot file, then the LBA,\n"
    "      the size in bytes and the path of every file and directory (decimal).\n"
    "      check reads every data sector of a raw image and names each one whose\n"
    "      EDC or ECC is wrong. extract copies the file PATH out of the image.\n"
    "      raw makes a raw Mode 2 Form 1 BIN of an ISO, with its EDC/ECC and a\n"
    "      CUE sheet beside it (BIN's name with .cue). An image left with a\n"
    "      journal by an interrupted build is first rolled back (said on stderr).\n"
    "      Exit status 1 when the image cannot be read or has bad sectors.\n";

constexpr std::string_view kPseudoUsage = "usage: vexa pseudo\n";

constexpr std::string_view kPseudoHelp = "      List the pseudo-instructions with an example each.\n";

constexpr std::string_view kLspUsage = "usage: vexa lsp\n";

constexpr std::string_view kLspHelp =
    "      Run the language server for editors: JSON-RPC with Content-Length\n"
    "      framing on standard input and output (LSP 3.17). Exit status 0 after\n"
    "      shutdown and exit. docs/editors.md sets up Neovim, Vim and VS Code.\n";

constexpr std::string_view kHelpUsage = "usage: vexa help [COMMAND]\n";

constexpr std::string_view kHelpHelp =
    "      This text, or the help of one command (also: vexa COMMAND --help).\n";

constexpr std::string_view kHeading =
    "VEXA - assembler and patcher for the MIPS R3000A of the PlayStation\n"
    "\n"
    "Commands:\n";

// Printed by WholeHelp alone, after the last command; the help of a single command does not
// include it. Scripts depend on the difference between 1 and 2, so a new error path has to choose
// between them: 2 when the command line is wrong, 1 when the work itself failed.
constexpr std::string_view kExitStatus =
    "Exit status, for every command:\n"
    "  0  success: \"Generation is over!\", the word, the instructions or the list\n"
    "     were printed\n"
    "  1  the build, the instruction or the reading of the image failed: the\n"
    "     console text on standard output says why (for dis, standard error),\n"
    "     and standard error adds the system's reason for a file; also a word,\n"
    "     instructions or a list that could not be written to standard output\n"
    "  2  bad command line: an unknown command or option, a missing, repeated or\n"
    "     malformed value, a missing operand; the usage goes to standard error\n"
    "\n"
    "vexa --version (or -V) prints the version. The language, the messages and\n"
    "the patching of PS-X EXE files are described in the docs/ folder.\n";

// Writes by length, since a string_view need not end in a zero byte. The result of fwrite is not
// looked at here: a failure stays recorded in the stream, where FinishStandardOutput finds it with
// ferror.
void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Console text that could not all be written (a full disk, a closed pipe)
// is said on standard error. Where the text is the command's result (the
// word, the instructions, a list), the command has failed; a build's result
// is its files, and its status stays what the build gave.
int FinishStandardOutput(int status, bool textIsTheResult) {
    // Cleared first so that a value left by some earlier call is not reported as the reason for a
    // failed flush.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // Both tests are needed: the flush can succeed with nothing left to write although an earlier
    // write failed, and then only ferror still tells of it.
    if (flushed && !std::ferror(stdout)) return status;
    // When the flush itself succeeded, the failure happened earlier and errno no longer belongs to
    // it, so 0 selects the plain "write error" text below.
    const int error = flushed ? 0 : errno;
    std::fprintf(stderr, "vexa: standard output: %s\n", error != 0 ? std::strerror(error) : "write error");
    // Only a success is turned into a failure. A status of 1 or 2 passes unchanged, so a usage
    // error stays a usage error even when standard output is broken.
    return status == kExitOk && textIsTheResult ? kExitFailed : status;
}

// Gives the absolute path of a default file name, as UTF-8 bytes. Only the defaults go through
// here; a path the user typed is used as typed.
std::string InCurrentDirectory(const char* name) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(name, error);
    // The bare name still refers to the same file, relative to the current directory, so failing
    // to find that directory is no reason to stop.
    if (error) return std::string(name);
    // UTF-8 on every system (on Windows string() would give the ANSI code page).
    const std::u8string text = path.u8string();
    // u8string yields char8_t elements, which std::string does not accept directly; copying them
    // one by one keeps the bytes as they are.
    return std::string(text.begin(), text.end());
}

// Bundles what a command needs to run the application on a console. The order of the members
// matters: app is given references to console and host, so it must be declared after them, to be
// constructed last and destroyed first.
struct Terminal {
    // With held set, as for --quiet, the text is kept back until WriteHeld is called. The stream
    // may be null: Build passes that when neither standard stream is free for console text.
    explicit Terminal(std::FILE* stream = stdout, bool held = false) : console(stream, held) {}
    TerminalConsole console;
    TerminalHost host;
    Application app{console, host};
};

// With these signals ignored, a write past the file-size limit fails with EFBIG and one to a
// closed pipe with EPIPE, so the code that writes gets an error it can report. The setting holds
// for the whole process, and it does nothing on Windows, which lacks both signals.
void IgnoreWriteSignals() {
#ifndef _WIN32
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

// What a command receives: its arguments, and its usage for error messages.
using CommandFunction = int (*)(const std::vector<std::string_view>& args, std::string_view usage);

// One row of kCommands. The views point to string constants that last as long as the program, so a
// row can be copied or pointed to freely.
struct Command {
    std::string_view name;
    CommandFunction run;
    std::string_view usage;
    std::string_view help;
};

// Joins the operands into one instruction and lets the application assemble and print it. The last
// argument of ParseOptions makes options count only before the instruction; AsksForHelp must pass
// the same value for gen, or the two would read one command line differently.
int Gen(const std::vector<std::string_view>& args, std::string_view usage) {
    const std::vector<OptionDef> defs = {{"--reverse"}};
    const ParsedOptions parsed = ParseOptions(args, defs, true);
    if (!parsed.problem.empty()) return Usage(usage, parsed.problem);
    if (parsed.operands.empty()) return Usage(usage, "gen needs an instruction");
    // values runs parallel to defs, so index 0 is --reverse; a flag without a value is present or
    // absent.
    const bool reverse = parsed.values[0].has_value();
    std::string text;
    for (std::string_view word : parsed.operands) {
        // A space goes between words but not before the first one: the arguments "li", "a0," and
        // "1" become "li a0, 1", the same text as one quoted argument would give.
        if (!text.empty()) text += ' ';
        text += word;
    }
    Terminal t;
    auto line = t.app.Generate(text, reverse ? Direction::Reverse : Direction::Forward);
    return line ? kExitOk : kExitFailed;
}

int Pseudo(const std::vector<std::string_view>& args, std::string_view usage) {
    const ParsedOptions parsed = ParseOptions(args, {});
    if (!parsed.problem.empty()) return Usage(usage, parsed.problem);
    if (!parsed.operands.empty()) return Usage(usage, "pseudo takes no arguments");
    Terminal t;
    PrintPseudoInstructions(t.console);
    return kExitOk;
}

// Checks the whole command line before it touches standard input or a file, then sets up the
// services of the driver and runs one build. Problems with the arguments return normally; once the
// build has run, the function leaves through std::exit, so nothing after its call in RunCommand is
// reached.
int Build(const std::vector<std::string_view>& args, std::string_view usage) {
    // These are indexes into parsed.values and must stay in the order of defs below. An option
    // added in the middle of one list but not of the other would shift every later one, so that,
    // for example, --stack would be read as --entry.
    enum {
        kOutput, kNew, kUserInfo, kSym, kListing, kDiagnostics, kNoWarnings, kExe, kEntry, kStack, kDisc, kDiscFile,
        kQuiet, kDepfile
    };
    const std::vector<OptionDef> defs = {
        {"--output", "-o", true}, {"--new"}, {"--user-info"}, {"--sym", {}, true}, {"--listing", {}, true},
        {"--diagnostics", {}, true}, {"--no-warnings"}, {"--exe"}, {"--entry", {}, true}, {"--stack", {}, true},
        {"--disc"}, {"--disc-file", {}, true}, {"--quiet", "-q"}, {"--depfile", {}, true},
    };
    const ParsedOptions parsed = ParseOptions(args, defs);
    if (!parsed.problem.empty()) return Usage(usage, parsed.problem);
    if (parsed.operands.size() > 1) return Usage(usage, "more than one input file");
    // Taken as typed when given, since "-" has to be recognised further down; only the default is
    // made absolute.
    const std::string output =
        parsed.values[kOutput] ? std::string(*parsed.values[kOutput]) : InCurrentDirectory("code.psx");
    const bool insert = !parsed.values[kNew];
    BuildOutputs::Options extras;
    if (parsed.values[kSym]) extras.symbolPath = *parsed.values[kSym];
    if (parsed.values[kListing]) extras.listingPath = *parsed.values[kListing];
    if (parsed.values[kDepfile]) extras.depfilePath = *parsed.values[kDepfile];
    // Make compares target names as text, so the rule carries the output path exactly as it was
    // given with -o, or the absolute default path.
    extras.depfileTarget = output;
    // Without the option the format keeps its initial value, Gnu. An unknown name is a usage error
    // rather than a fall back to that default.
    if (parsed.values[kDiagnostics] && !ParseDiagnosticsFormat(*parsed.values[kDiagnostics], extras.diagnostics)) {
        return Usage(usage, "unknown diagnostics format " + std::string(*parsed.values[kDiagnostics]));
    }
    // The standard output takes one file, and then the console text goes to standard error.
    int toStandardOutput = 0;
    // Counts every output that may go to standard output, not just the image. Two of them would be
    // mixed in one stream, so only 0 or 1 passes. The count is used again to choose the stream of
    // the console text.
    for (std::string_view path : {std::string_view(output), std::string_view(extras.symbolPath),
                                  std::string_view(extras.listingPath), std::string_view(extras.depfilePath)}) {
        if (path == kStandardOutputPath) ++toStandardOutput;
    }
    if (toStandardOutput > 1) return Usage(usage, "only one output can be the standard output (-)");
    if (output == kStandardOutputPath && insert) return Usage(usage, "-o - needs --new: an insert reads its output");
    ExeOptions exe;
    exe.enabled = parsed.values[kExe].has_value();
    if (parsed.values[kEntry]) exe.entryLabel = *parsed.values[kEntry];
    if (parsed.values[kStack]) {
        const std::optional<uint32_t> stack = ParseAddress(*parsed.values[kStack]);
        if (!stack) return Usage(usage, "--stack needs a hexadecimal address: " + std::string(*parsed.values[kStack]));
        // The range and the word alignment are checked together: 801FFFF0 passes, while 8000FFFC
        // lies below the range and 80010002 is not a multiple of 4.
        if (!IsPsxStackAddress(*stack)) {
            return Usage(usage, "--stack needs a word address in the 2 MiB of RAM above the kernel's 64 KiB "
                                "(80010000 to 801FFFFC): " + std::string(*parsed.values[kStack]));
        }
        exe.stack = *stack;
    }
    // Both options set fields of a header that is being created. An insert works on an EXE that
    // already has its header, so they are refused there instead of being silently ignored.
    if ((parsed.values[kEntry] || parsed.values[kStack]) && (!exe.enabled || insert)) {
        return Usage(usage, "--entry and --stack need --new --exe");
    }

    DiscOptions disc;
    disc.enabled = parsed.values[kDisc].has_value();
    if (parsed.values[kDiscFile]) disc.filePath = *parsed.values[kDiscFile];
    if (parsed.values[kDiscFile] && !disc.enabled) return Usage(usage, "--disc-file needs --disc");
    if (disc.enabled && !insert) return Usage(usage, "--disc inserts into an existing image: it does not go with --new");
    // The command line is correct here and only the capability is absent, so the status is that of
    // a failure and not of a usage error. The check comes before standard input is read and before
    // any output is opened.
    if (disc.enabled && !disc::DiscSupportBuilt()) {
        std::fprintf(stderr, "vexa: this build of vexa has no disc image support (built without libcdio)\n");
        return kExitFailed;
    }
    disc.restored = SayRestored;
    // "-": the source is the standard input, read whole once the command line is known to be good.
    const bool fromStandardInput = !parsed.operands.empty() && parsed.operands.front() == "-";
    // Filled only for "-", because constructing it is what reads the input. It lives in this scope
    // because the services keep a plain pointer to it during the build.
    std::optional<StandardInputFiles> standardInput;
    if (fromStandardInput) standardInput.emplace();
    // For standard input this is a display name, not a path on disk; the files service set below
    // supplies the text under that name, and messages show it.
    const std::string input = fromStandardInput        ? std::string(kStandardInputName)
                              : parsed.operands.empty() ? InCurrentDirectory("asm.vexa")
                                                        : std::string(parsed.operands.front());

    extras.warnings = !parsed.values[kNoWarnings];
    // Must be read before extras is moved into outputs on the next line; after the move its fields
    // are no longer to be relied on.
    const bool sarif = extras.diagnostics == DiagnosticsFormat::Sarif;
    // Declared before the terminal and kept until the process ends, because Install hooks this
    // object into the driver's services, which use it throughout the build.
    BuildOutputs outputs(std::move(extras));
    const bool quiet = parsed.values[kQuiet].has_value();
    // With an output on standard output the console text goes to standard
    // error, unless that carries the SARIF log: the log must stay JSON, and
    // it has the errors and warnings the console text would tell.
    Terminal t(toStandardOutput == 0 ? stdout : sarif ? nullptr : stderr, quiet);
    t.app.State().showUserInfo = parsed.values[kUserInfo].has_value();
    outputs.Install(t.app.Driver().Services());
    // Advice is plain text on standard error, which would break a SARIF log there; in that format
    // the warnings go into the log through extras.warnings. With --diagnostics none the advice is
    // still installed, since that option silences errors only.
    if (!parsed.values[kNoWarnings] && !sarif) InstallAdvice(t.app.Driver().Services(), {insert, output});
    // The options reach the build through the shared state of the services, so this and the disc
    // options below must be set before BuildOnThisThread starts.
    t.app.Driver().Services().state.exe = std::move(exe);
    // Left alone for an ordinary input, so that the driver keeps its usual way of reading files.
    if (standardInput) t.app.Driver().Services().files = &*standardInput;
    t.app.Driver().Services().state.disc = std::move(disc);
    // A write beyond the file-size limit or into a FIFO whose reader has
    // gone fails with its reason instead of ending the process.
    IgnoreWriteSignals();
    // The process ends with the build: its memory goes back to the system
    // at once, neither freed after the build nor by the destructors.
    t.app.Driver().KeepStateAfterBuild(true);
    // Runs the build to its end before returning, so the outcome can be read straight after it.
    t.app.Driver().BuildOnThisThread(input, output, insert);
    const bool built = t.app.Driver().LastOutcome() == BuildOutcome::Succeeded;
    // Quiet: the console text only says why a build failed.
    if (!built) t.console.WriteHeld();
    // Comes after the build because the log is one document covering everything collected; for the
    // other formats there is no log to write.
    outputs.FinishDiagnostics();
    // std::exit does not unwind the stack, so outputs, t and standardInput are not destroyed.
    // Standard output is therefore checked here, where the status can still change. The argument
    // false keeps a lost console message from failing a build whose files were written.
    std::exit(FinishStandardOutput(built ? kExitOk : kExitFailed, false));
}

// Serves one editor session on the standard streams and ends the process with the server's status.
// Ignoring the write signals lets an editor that closes its pipe show up as a failed write instead
// of killing the server.
int Lsp(const std::vector<std::string_view>& args, std::string_view usage) {
    const ParsedOptions parsed = ParseOptions(args, {});
    if (!parsed.problem.empty()) return Usage(usage, parsed.problem);
    if (!parsed.operands.empty()) return Usage(usage, "lsp takes no arguments");
    IgnoreWriteSignals();
#ifdef _WIN32
    // The messages are framed by byte counts: no line end may change on the way.
    _setmode(_fileno(stdin), _O_BINARY);
    // Without binary mode Windows would write each LF as CR LF, making a message longer than its
    // Content-Length says.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const int status = lsp::RunServer(std::cin, std::cout);
    // The reader of standard input may still wait for input.
    std::fflush(stdout);
    // std::exit would destroy static objects while the reader may still be using the input stream.
    // _Exit skips those destructors, but it need not flush stdio buffers either, hence the
    // explicit flush above.
    std::_Exit(status);
}

// Declared ahead of its body to break a circle: kCommands holds the address of Help, and Help
// searches kCommands through FindCommand.
int Help(const std::vector<std::string_view>& args, std::string_view usage);

// The order of the rows is the order in which the help and the usage list the commands. Dis, Exe
// and Disc take only the arguments, so a lambda without captures adapts each of them to
// CommandFunction and drops the usage. A new command needs just a row here to be found, run and
// listed.
constexpr std::array kCommands = {
    Command{"build", Build, kBuildUsage, kBuildHelp},
    Command{"gen", Gen, kGenUsage, kGenHelp},
    Command{"dis", [](const std::vector<std::string_view>& args, std::string_view) { return Dis(args); }, kDisUsage,
            kDisHelp},
    Command{"exe", [](const std::vector<std::string_view>& args, std::string_view) { return Exe(args); }, kExeUsage,
            kExeHelp},
    Command{"disc", [](const std::vector<std::string_view>& args, std::string_view) { return Disc(args); }, kDiscUsage,
            kDiscHelp},
    Command{"pseudo", Pseudo, kPseudoUsage, kPseudoHelp},
    Command{"lsp", Lsp, kLspUsage, kLspHelp},
    Command{"help", Help, kHelpUsage, kHelpHelp},
};

// Matches the whole name exactly, case included; abbreviations are not accepted. The result points
// into the constant table and stays valid, and null means that no command has this name.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// "  vexa build ..." lines: the usage without its "usage: " and with the
// indent of the command list.
std::string CommandLines(std::string_view usage) {
    std::string lines;
    size_t start = 0;
    while (start < usage.size()) {
        size_t end = usage.find('\n', start);
        // A last line without a line end still counts: it runs to the end of the text and gets its
        // LF below. A text that does end in LF yields no extra empty line, since start then equals
        // the size.
        if (end == std::string_view::npos) end = usage.size();
        std::string_view line = usage.substr(start, end - start);
        // Both prefixes are 7 characters long. A continuation line of the build usage has 18
        // spaces: 7 are removed and 2 added, leaving 13, which is just the width of "  vexa build
        // ", so the options stay aligned.
        if (line.starts_with("usage: ") || line.starts_with("       ")) line.remove_prefix(7);
        lines += "  ";
        lines += line;
        lines += '\n';
        start = end + 1;
    }
    return lines;
}

// Keeps the "usage: " heading, unlike the list in WholeHelp, because the text of one command
// stands by itself.
std::string CommandHelp(const Command& command) { return std::string(command.usage) + std::string(command.help); }

std::string WholeHelp() {
    std::string text(kHeading);
    for (const Command& command : kCommands) {
        text += CommandLines(command.usage);
        text += command.help;
        text += '\n';
    }
    text += kExitStatus;
    return text;
}

// The short form, without the help texts, for errors that occur before a command is known. The
// --version line is added by hand because that option has no row in kCommands.
std::string WholeUsage() {
    std::string text = "usage:\n";
    for (const Command& command : kCommands) text += CommandLines(command.usage);
    text += "  vexa --version\n";
    return text;
}

// Reached in two ways: as the command "help", and from RunCommand for a leading --help or -h. So
// "vexa help gen" and "vexa --help gen" print the same text. An unknown name is a usage error and
// prints no help.
int Help(const std::vector<std::string_view>& args, std::string_view usage) {
    const ParsedOptions parsed = ParseOptions(args, {});
    if (!parsed.problem.empty()) return Usage(usage, parsed.problem);
    if (parsed.operands.size() > 1) return Usage(usage, "help takes one command name at most");
    if (parsed.operands.empty()) {
        Print(WholeHelp());
        return kExitOk;
    }
    const Command* command = FindCommand(parsed.operands.front());
    if (!command) return Usage(usage, "unknown command " + std::string(parsed.operands.front()));
    Print(CommandHelp(*command));
    return kExitOk;
}

// --help or -h among the options of a command.
bool AsksForHelp(const Command& command, const std::vector<std::string_view>& args) {
    // Parses with an empty option list and looks only at the help flag. The command's own options
    // are unknown to this pass, so the problem it may report is ignored; the command parses the
    // arguments again with its real list.
    return ParseOptions(args, {}, command.name == "gen").help;
}

int RunCommand(const std::vector<std::string_view>& args) {
    if (args.empty()) return Usage(WholeUsage(), "no command given");
    const std::string_view first = args.front();
    if (first == "--version" || first == "-V") {
        if (args.size() > 1) return Usage(WholeUsage(), std::string(first) + " takes no arguments");
        Print("vexa " VEXA_VERSION "\n");
        return kExitOk;
    }
    // The words after --help are passed on as the operands of help, so one command name may
    // follow.
    if (first == "--help" || first == "-h") return Help({args.begin() + 1, args.end()}, kHelpUsage);
    const Command* command = FindCommand(first);
    if (!command) return Usage(WholeUsage(), "unknown command " + std::string(first));
    const std::vector<std::string_view> rest(args.begin() + 1, args.end());
    // Tested before the command runs, so a request for help neither starts a build nor fails on a
    // missing operand, and the command functions need no help case of their own.
    if (AsksForHelp(*command, rest)) {
        Print(CommandHelp(*command));
        return kExitOk;
    }
    return command->run(rest, command->usage);
}

}  // namespace

// The text counts as the result for every command that returns, so "vexa gen" writing to a full
// disk ends with a failure although the instruction was assembled correctly.
int RunCommandLine(const std::vector<std::string_view>& args) { return FinishStandardOutput(RunCommand(args), true); }

}  // namespace vexa::cli
