// The README names the programs where scripts/run-example leaves them: the
// script's build folder followed by each program's place in a build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// The build folder that run-example configures: its line "build=FOLDER".
std::string RunExampleBuildFolder(const std::string& script) {
    // The leading line end ties the match to the start of a line, so an indented or longer name
    // ending in build= is not taken.
    const size_t at = script.find("\nbuild=");
    if (at == std::string::npos) return {};
    const size_t start = at + 7;
    // If the line is the last and has no line end, find gives npos and substr simply stops at the
    // end of the text.
    return script.substr(start, script.find('\n', start) - start);
}

// Cuts the build folder off the program's path and looks for the rest in both texts. With the
// folder "out" and the place "bin/tool", the README must hold out/bin/tool in backquotes and the
// script $build/bin/tool.
void ExpectNamed(const std::string& program, const std::string& readme, const std::string& script,
                 const std::string& folder) {
    const std::string place = fs::path(program).lexically_relative(VEXA_BINARY_DIR).generic_string();
    EXPECT_NE(readme.find("`" + folder + "/" + place + "`"), std::string::npos)
        << "README.md does not name " << folder << "/" << place;
    EXPECT_NE(script.find("$build/" + place), std::string::npos) << "run-example does not print $build/" << place;
}

struct Texts {
    std::string readme;
    std::string script;
    std::string folder;
};

Texts ReadTexts() {
    const fs::path root(VEXA_SOURCE_DIR);
    Texts t{ReadFile((root / "README.md").string()), ReadFile((root / "scripts" / "run-example").string()), {}};
    // Taken from the script itself, so renaming the folder there makes the tests demand the new
    // name in the README.
    t.folder = RunExampleBuildFolder(t.script);
    return t;
}

TEST(ReadmePaths, NameWhereRunExampleLeavesTheCommandLine) {
    const Texts t = ReadTexts();
    ASSERT_FALSE(t.folder.empty()) << "no build= line in scripts/run-example";
    ExpectNamed(VEXA_CLI_PATH, t.readme, t.script, t.folder);
}

TEST(ReadmePaths, NameWhereRunExampleLeavesTheWindow) {
    const Texts t = ReadTexts();
    ASSERT_FALSE(t.folder.empty()) << "no build= line in scripts/run-example";
    // Stands before the #ifdef, so the script is checked even where the window is not built.
    EXPECT_EQ(t.script.find("VEXA_GUI=OFF"), std::string::npos) << "run-example must build the window";
#ifdef VEXA_GUI_PATH
    ExpectNamed(VEXA_GUI_PATH, t.readme, t.script, t.folder);
#else
    GTEST_SKIP() << "the window is not built here";
#endif
}

}  // namespace
}  // namespace vexa::test
