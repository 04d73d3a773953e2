// The shipped examples: every image in examples/ is what its source builds
// today, and the patch example changes a blank image as its comments say.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(VEXA_SOURCE_DIR) / "examples";

std::string Quoted(const fs::path& path) { return std::string("'") + path.string() + "'"; }

// NAME.psx beside NAME.vexa is the new image that NAME.vexa builds.
TEST(Examples, ShippedImagesAreWhatTheirSourcesBuild) {
    int images = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kExamples)) {
        if (entry.path().extension() != ".psx") continue;
        ++images;
        const fs::path source = fs::path(entry.path()).replace_extension(".vexa");
        ASSERT_TRUE(fs::exists(source)) << entry.path() << " has no source beside it";
        ScratchDir dir;
        CommandResult r = RunVexa("build " + Quoted(source) + " -o built.psx --new", dir.Path().string());
        EXPECT_EQ(r.exitCode, 0) << source << "\n" << r.out;
        const std::string built = ReadFile(dir.File("built.psx"));
        EXPECT_FALSE(built.empty()) << source;
        EXPECT_TRUE(built == ReadFile(entry.path().string()))
            << entry.path() << " differs from what " << source.filename() << " builds; rebuild it with\n"
            << "  vexa build " << source << " -o " << entry.path() << " --new";
    }
    EXPECT_GT(images, 0) << "no shipped image under " << kExamples;
}

TEST(Examples, PatchGoesIntoABlankImage) {
    ScratchDir dir;
    const std::string blank(4096, '\0');
    dir.Write("image.psx", blank);
    CommandResult r = RunVexa("build " + Quoted(kExamples / "hello" / "patch.vexa") + " -o image.psx",
                              dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string image = ReadFile(dir.File("image.psx"));
    ASSERT_EQ(image.size(), blank.size());
    // The call site at 0x80010100 (offset 0x100) now calls 0x80010400.
    EXPECT_EQ(image.substr(0x100, 4), Words({0x0C004100}));
    EXPECT_EQ(image.substr(0x200, 8), std::string("PATCHED\0", 8));
    // The routine at offset 0x400, then its string.
    EXPECT_EQ(image.substr(0x400, 4), Words({0x3C048001}));
    EXPECT_EQ(image.substr(0x418, 6), std::string("HELLO\0", 6));
    // Everything else keeps its zero bytes.
    std::string rest = image;
    rest.replace(0x100, 4, 4, '\0');
    rest.replace(0x200, 8, 8, '\0');
    rest.replace(0x400, 0x1E, 0x1E, '\0');
    EXPECT_EQ(rest, blank);
}

}  // namespace
}  // namespace vexa::test
