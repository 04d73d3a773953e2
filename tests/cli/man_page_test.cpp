// The man page: installed with the command line, well formed, and covering
// every command and every option that the help of vexa names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Checks the generated page in the build directory against the program's own help, through groff,
// and after an install into a scratch prefix. The names to look for are parsed from the help
// output, so a command or option added there fails the test until the page has it.
std::string ManPage() { return ReadFile(VEXA_BINARY_DIR "/vexa.1"); }

// How a man page writes a name with '-' in it.
std::string Escaped(const std::string& name) {
    // For example, "--new" becomes "\-\-new", since roff may set a bare '-' as a hyphen.
    std::string text;
    for (char c : name) text += c == '-' ? std::string("\\-") : std::string(1, c);
    return text;
}

TEST(ManPage, CoversEveryCommandAndOption) {
    const std::string page = ManPage();
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find("\"vexa " VEXA_PROJECT_VERSION "\""), std::string::npos);
    const CommandResult help = RunVexa("help");
    ASSERT_EQ(help.exitCode, 0);
    std::set<std::string> commands;
    for (size_t at = help.out.find("\n  vexa "); at != std::string::npos; at = help.out.find("\n  vexa ", at + 1)) {
        // The searched text is 8 characters long, newline included, so this is where the command
        // name begins. The set merges commands that have several usage lines.
        const size_t start = at + 8;
        commands.insert(help.out.substr(start, help.out.find_first_not_of("abcdefghijklmnopqrstuvwxyz", start) - start));
    }
    // Guards against a changed help layout, where the loop would find nothing and the checks below
    // would pass emptily.
    EXPECT_GE(commands.size(), 6u);
    for (const std::string& name : commands) EXPECT_NE(page.find(".SS vexa " + name + "\n"), std::string::npos) << name;
    // Every --option the help names.
    std::set<std::string> options;
    for (size_t at = help.out.find("--"); at != std::string::npos; at = help.out.find("--", at + 2)) {
        size_t end = help.out.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        if (end == std::string::npos) end = help.out.size();
        while (end > at + 2 && help.out[end - 1] == '-') --end;
        // A bare "--" leaves end at at + 2 and is skipped.
        if (end > at + 2) options.insert(help.out.substr(at, end - at));
        // The loop adds 2 again, so the next search starts exactly at end.
        at = end - 2;
    }
    EXPECT_GE(options.size(), 15u);
    for (const std::string& name : options) EXPECT_NE(page.find(Escaped(name)), std::string::npos) << name;
}

TEST(ManPage, RendersWithoutWarnings) {
    if (std::system("groff --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff";
    ScratchDir dir;
    // -z drops the rendered output and -ww turns on all warnings. Warnings alone need not change
    // the exit status, hence the check that the error file is empty.
    const std::string command = "groff -man -ww -z '" VEXA_BINARY_DIR "/vexa.1' 2>'" + dir.File("err") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(dir.File("err")), "");
}

TEST(ManPage, IsInstalledWithTheCommandLine) {
    ScratchDir dir;
    const std::string command = "'" VEXA_CMAKE_COMMAND "' --install '" VEXA_BINARY_DIR "' --prefix '" +
                                dir.File("prefix") + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("prefix/bin/vexa")));
    // Equal bytes show that the installed page is the one the other tests examined.
    EXPECT_EQ(ReadFile(dir.File("prefix/share/man/man1/vexa.1")), ManPage());
}

}  // namespace
}  // namespace vexa::test
