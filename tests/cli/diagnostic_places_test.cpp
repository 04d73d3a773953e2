// Where vexa build's errors point: FILE:LINE:COLUMN of the offending token on
// standard error, the notes at the places they name, and the same places in
// a SARIF log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "driver/sarif_log.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Runs vexa build on small sources in scratch directories and compares what it reports with exact
// expected places, first as text lines on standard error and then as regions of a SARIF log. The
// single-file cases come from a table; the project cases write several modules and a list file, so
// that an error in one module can refer to a line in another. The SARIF tests parse standard error
// as JSON and walk to the results, and the last test calls the path-to-URI conversion directly.
struct PlaceCase {
    const char* name;
    const char* source;  // after a code_start line
    // The whole of standard error, compared for equality, so an extra or a missing note fails the
    // case too.
    const char* err;
};

// Lines and columns count from 1, and the code_start line put before each source makes its first
// line number 2. In the first row four spaces, "ADDU " and "v0, v1, " take columns 1 to 17, so q9
// is at 2:18. Numbers are hexadecimal: 12345 needs more than 16 bits, and 100 is 256, one more
// than a byte holds. Several rows repeat the load delay error with and without a label or
// constant, since the place must be the same either way.
const PlaceCase kPlaces[] = {
    {"register", "    ADDU v0, v1, q9\n", "t.vexa:2:18: error: Register 3 syntax error\n"},
    {"register written with $", "    ADDU v0, $q9, v1\n", "t.vexa:2:14: error: Register 2 syntax error\n"},
    {"immediate", "    ADDIU v0, v0, 12345\n", "t.vexa:2:19: error: Value is too large\n"},
    {"label defined again", "loop:\n    NOOP\nloop:\n    NOOP\n",
     "t.vexa:4:1: error: Label name redefinition\nt.vexa:2:1: note: 'loop' is first defined here\n"},
    {"load delay between lines read alone", "    LW v0, 0(sp)\n    ADDU v1, v0, v0\n",
     "t.vexa:3:14: error: Can't use register, before data loading\n"
     "t.vexa:2:5: note: 'v0' is loaded here; the instruction after a load cannot use the loaded register\n"},
    {"load delay after a load that names a label", "lab:\n    LW v0, lab(sp)\n    ADDU v1, v0, v0\n",
     "t.vexa:4:14: error: Can't use register, before data loading\n"
     "t.vexa:3:5: note: 'v0' is loaded here; the instruction after a load cannot use the loaded register\n"},
    {"load delay at a line that names a constant", "const k 5;\n  LBU a1, 0(sp)\n    LI t0, a1, k\n",
     "t.vexa:4:12: error: Can't use register, before data loading\n"
     "t.vexa:3:3: note: 'a1' is loaded here; the instruction after a load cannot use the loaded register\n"},
    {"constant defined again", "const k 5;\nconst k 6;\n",
     "t.vexa:3:7: error: Constant name: k, redefinition\nt.vexa:2:7: note: 'k' is first defined here\n"},
    {"variable named as a constant", "const v 1;\nword  v 2;\n",
     "t.vexa:3:7: error: Variable name: v, duplicate constant/variable\nt.vexa:2:7: note: 'v' is first defined here\n"},
    {"byte value", "byte b 100;\n", "t.vexa:2:8: error: Value exceeds the size of a variable\n"},
    {"undefined name with near names", "const printf 5, prnit 6, other 7;\n    JAL prnitf\n",
     "t.vexa:3:9: error: Constant name is not define\n"
     "t.vexa:3:9: note: 'prnitf' is not defined; did you mean 'prnit' or 'printf'?\n"},
    {"undefined name with a suffix", "    LUI t0, place_hi\n",
     "t.vexa:2:13: error: Constant name is not define\nt.vexa:2:13: note: 'place' is not defined\n"},
    {"@ target that is a label", "lab: NOOP\n    BEQ v0, v1, @lab\n",
     "t.vexa:3:17: error: The symbol @ requires a constant address\n"},
    {"jump target that is not a multiple of 4", "    J 80010002\n",
     "t.vexa:2:7: error: Adress must be even\nt.vexa:2:7: note: \"even\" means a multiple of 4 here\n"},
    {"directive without a token of its own", "  string s abc;\n", "t.vexa:2:3: error: String 1 syntax error\n"},
    {"pointer to a name that is not there", "dword p 0;\nget_adr p nowhere;\n",
     "t.vexa:3:11: error: Variable 1 name not found\nt.vexa:3:11: note: 'nowhere' is not defined\n"},
};

// Each case gets its own directory, so no output or source of an earlier case can affect it.
// --no-warnings keeps standard error down to the error and its notes.
TEST(DiagnosticPlaces, ErrorsPointAtTheOffendingToken) {
    for (const PlaceCase& c : kPlaces) {
        ScratchDir dir;
        dir.Write("t.vexa", std::string("code_start 80010000\n") + c.source);
        const CommandResult r = RunVexa("build t.vexa -o o.psx --new --no-warnings", dir.Path().string());
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
}

// Each module's own name and line; the first definition in the module that has it.
TEST(DiagnosticPlaces, ProjectErrorsNameTheirModule) {
    ScratchDir dir;
    dir.Write("a.vexa", "code_start 80010000\nstart: NOOP\n");
    dir.Write("b.vexa", "NOOP\n  start: NOOP\n    LW t0, 0(sp)\n    ADDU t1, t0, t0\n");
    dir.Write("c.vexa", "NOOP\n    LW t0, 0(sp)\n    ADDU t1, t0, t0\n");
    dir.Write("one.prj", "a.vexa\nb.vexa\n");
    dir.Write("two.prj", "a.vexa\nc.vexa\n");
    CommandResult r = RunVexa("build one.prj -o o.psx --new", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "b.vexa\n\nLine 2 error\nLabel name redefinition\n");
    // Each place counts from the start of its own module: b.vexa has no code_start line, and its
    // indented label is at 2:3, while the note goes back to a.vexa.
    EXPECT_EQ(r.err, "b.vexa:2:3: error: Label name redefinition\na.vexa:2:1: note: 'start' is first defined here\n");
    r = RunVexa("build two.prj -o o.psx --new", dir.Path().string());
    EXPECT_EQ(r.err,
              "c.vexa:3:14: error: Can't use register, before data loading\n"
              "c.vexa:2:5: note: 't0' is loaded here; the instruction after a load cannot use the loaded register\n");

    // A load that ends one module and a use that starts the next, read alone or naming a symbol.
    dir.Write("load.vexa", "code_start 80010000\nNOOP\n    LW t0, 0(sp)\n");
    // This pair takes the other route: the load names a label and the use names a constant, so
    // neither line can be read without its symbols. The load still has to be remembered across the
    // end of the module.
    dir.Write("load_label.vexa", "code_start 80010000\nlab: NOOP\n    LW t0, lab(sp)\n");
    dir.Write("use.vexa", "  ADDU t1, t0, t0\n");
    dir.Write("use_constant.vexa", "const k 5;\n    LI t1, t0, k\n");
    const struct {
        const char* list;
        const char* err;
    } boundaries[] = {
        {"load.vexa\nuse.vexa\n", "use.vexa:1:12: error: Can't use register, before data loading\n"
                                  "load.vexa:3:5: note: 't0' is loaded here; the instruction after a load cannot use "
                                  "the loaded register\n"},
        {"load_label.vexa\nuse_constant.vexa\n", "use_constant.vexa:2:12: error: Can't use register, before data "
                                               "loading\nload_label.vexa:3:5: note: 't0' is loaded here; the "
                                               "instruction after a load cannot use the loaded register\n"},
    };
    for (const auto& b : boundaries) {
        dir.Write("boundary.prj", b.list);
        r = RunVexa("build boundary.prj -o o.psx --new", dir.Path().string());
        EXPECT_EQ(r.err, b.err) << b.list;
    }
}

// A ptci patch is placed within its own line.
TEST(DiagnosticPlaces, PatchesArePlacedInTheirLine) {
    ScratchDir dir;
    dir.Write("t.vexa", "code_start 80010000\nNOOP\nptci 80010000 ADDU v0, v1, q9\n");
    // Without --new the build inserts into an existing file, so one has to be there before the
    // source is looked at for errors.
    dir.Write("o.psx", std::string(64, '\0'));
    const CommandResult r = RunVexa("build t.vexa -o o.psx --no-warnings", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    // The column counts from the start of the line, not of the patch instruction: "ptci 80010000 "
    // takes 14 columns and q9 is the 14th character of the instruction, which gives 28.
    EXPECT_EQ(r.err, "t.vexa:3:28: error: Register 3 syntax error\n");
}

using Json = nlohmann::json;

// Returns a reference into the location passed in, so that object must outlive the use. A missing
// key makes at() throw, which fails the test.
const Json& Region(const Json& location) { return location.at("physicalLocation").at("region"); }

TEST(DiagnosticPlaces, SarifLogHasTheSamePlaces) {
    ScratchDir dir;
    dir.Write("a.vexa", "code_start 80010000\ndword d1 5;\nloop: NOOP\n");
    dir.Write("b.vexa", "NOOP\n  loop: NOOP\n");
    dir.Write("p.prj", "a.vexa\nb.vexa\n");
    const CommandResult r = RunVexa("build p.prj -o o.psx --new --diagnostics=sarif", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "b.vexa\n\nLine 2 error\nLabel name redefinition\n");
    const Json log = Json::parse(r.err);
    EXPECT_EQ(log.at("version"), "2.1.0");
    // ASSERT rather than EXPECT here and for the results: the elements are then read with [],
    // which does not check the bounds of a const array.
    ASSERT_EQ(log.at("runs").size(), 1u);
    const Json& results = log.at("runs")[0].at("results");
    ASSERT_EQ(results.size(), 2u);

    const Json& warning = results[0];
    EXPECT_EQ(warning.at("level"), "warning");
    EXPECT_EQ(warning.at("locations")[0].at("physicalLocation").at("artifactLocation").at("uri"), "a.vexa");
    // endColumn is one past the token: d1 fills columns 7 and 8, so it ends at 9. The whole object
    // is compared, so an additional key in the region would fail as well. The outer parentheses
    // keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(Region(warning.at("locations")[0]), (Json{{"startLine", 2}, {"startColumn", 7}, {"endColumn", 9}}));

    const Json& error = results[1];
    EXPECT_EQ(error.at("level"), "error");
    EXPECT_EQ(error.at("ruleId"), "constant-3");
    EXPECT_EQ(error.at("message").at("text"), "Label name redefinition");
    const Json& location = error.at("locations")[0];
    EXPECT_EQ(location.at("physicalLocation").at("artifactLocation").at("uri"), "b.vexa");
    EXPECT_EQ(Region(location), (Json{{"startLine", 2}, {"startColumn", 3}, {"endColumn", 7}}));
    const Json& related = error.at("relatedLocations")[0];
    EXPECT_EQ(related.at("message").at("text"), "'loop' is first defined here");
    EXPECT_EQ(related.at("physicalLocation").at("artifactLocation").at("uri"), "a.vexa");
    EXPECT_EQ(Region(related), (Json{{"startLine", 3}, {"startColumn", 1}, {"endColumn", 5}}));
    bool ruleListed = false;
    // A result names its rule by id, and that id must also be among the rules the tool declares in
    // the same log.
    for (const Json& rule : log.at("runs")[0].at("tool").at("driver").at("rules")) ruleListed |= rule.at("id") == "constant-3";
    EXPECT_TRUE(ruleListed);

    // The notes on the likely cause go with the error, on its line.
    dir.Write("t.vexa", "code_start 80010000\nNOP\n");
    // The format is given as a separate argument here and with an equals sign above; both
    // spellings have to work.
    const CommandResult hinted = RunVexa("build t.vexa -o o.psx --new --diagnostics sarif", dir.Path().string());
    // Copied, not bound to a reference: the parsed log is a temporary that is gone at the end of
    // this statement.
    const Json hint = Json::parse(hinted.err).at("runs")[0].at("results")[0].at("relatedLocations")[0];
    EXPECT_EQ(hint.at("message").at("text"), "'NOP' is not an instruction here; write NOOP");
    // The hint concerns the line as a whole, so its region has a line and no columns.
    EXPECT_EQ(Region(hint), (Json{{"startLine", 2}}));
}

// A build without diagnostics still writes a log, with no results; the
// system's reason of a refused file is a property of its result.
TEST(DiagnosticPlaces, SarifLogOfACleanBuildAndOfARefusedFile) {
    ScratchDir dir;
    dir.Write("a.vexa", "code_start 80010000\nNOOP\n");
    CommandResult r = RunVexa("build a.vexa -o o.psx --new --diagnostics sarif", dir.Path().string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(Json::parse(r.err).at("runs")[0].at("results").empty());
    // The directory no/such does not exist, so the source is fine and it is opening the output
    // that fails.
    r = RunVexa("build a.vexa -o no/such/o.psx --new --diagnostics sarif", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    const Json result = Json::parse(r.err).at("runs")[0].at("results")[0];
    EXPECT_EQ(result.at("ruleId"), "file-3");
    EXPECT_EQ(result.at("properties").at("reason"), "no/such/o.psx: No such file or directory");
    // The failure belongs to a file and not to a piece of source text, so its location has no
    // region.
    EXPECT_FALSE(result.at("locations")[0].at("physicalLocation").contains("region"));
}

// With the image on standard output, standard error carries the log alone:
// the console text stays out of it, and the warnings and errors are its results.
TEST(DiagnosticPlaces, SarifLogIsAllOfStandardErrorWhenTheImageGoesToStandardOutput) {
    ScratchDir dir;
    // d1 is declared before the instruction, yet the expected image has the instruction word first
    // and the value 5 after it.
    dir.Write("w.vexa", "code_start 80010000\ndword d1 5;\nSPU\n");
    dir.Write("e.vexa", "SPU\nLI t0, nothing\n");
    const struct {
        const char* source;
        int exitCode;
        // A std::string and not a C string, because the word 5 contains zero bytes that would end
        // the text early.
        std::string image;
        const char* level;
        // Null where the wording is not checked; the warning case looks at the level alone.
        const char* text;
    } cases[] = {
        {"w.vexa", 0, Words({0x27BDFFFC, 5}), "warning", nullptr},
        {"e.vexa", 1, "", "error", "Constant name is not define"},
    };
    for (const auto& c : cases) {
        const CommandResult r =
            RunVexa(std::string("build ") + c.source + " -o - --new --diagnostics sarif", dir.Path().string());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.source;
        // For the failed build this must be empty: neither part of an image nor console text may
        // reach standard output.
        EXPECT_EQ(r.out, c.image) << c.source;
        // With exceptions off, text that is not JSON gives a discarded value, so the assertion
        // below can show what standard error held instead.
        const Json log = Json::parse(r.err, nullptr, false);
        ASSERT_FALSE(log.is_discarded()) << c.source << ": " << r.err;
        const Json& results = log.at("runs")[0].at("results");
        ASSERT_EQ(results.size(), 1u) << c.source;
        EXPECT_EQ(results[0].at("level"), c.level) << c.source;
        if (c.text) {
            EXPECT_EQ(results[0].at("message").at("text"), c.text) << c.source;
        }
    }
}

TEST(DiagnosticPlaces, ArtifactUris) {
    const std::pair<const char*, const char*> cases[] = {
        {"src/a.vexa", "src/a.vexa"},
        {"/home/me/my game/a#1.vexa", "file:///home/me/my%20game/a%231.vexa"},
        {"C:\\games\\a.vexa", "file:///C:/games/a.vexa"},
        {"sub\\c.vexa", "sub/c.vexa"},
    };
    for (const auto& [path, uri] : cases) EXPECT_EQ(ArtifactUri(path), uri) << path;
}

}  // namespace
}  // namespace vexa::test
