// Builds that insert into one file at the same time take turns: each reads
// the file as the one before it left it, so every patch survives.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "files/psx_exe.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Starts twenty vexa build processes on one target file without waiting between them, each
// patching a different word, then waits for them all and looks for every word in the result. This
// is done for a raw file and for a PS-X EXE, whose header moves address 80010000 to file offset
// 0x800. A build that wrote back a stale copy of the file would show as words that are still zero.
constexpr int kBuilds = 20;

// Eight digits and the terminating null fill the nine bytes exactly. The assembler reads these
// operands as hexadecimal, so 0x101 goes into the source as 00000101.
std::string Hex(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

TEST(ConcurrentInserts, TwentyInsertsIntoOneFileAllSurvive) {
    PsxExeHeader header;
    header.pc0 = header.tAddr = 0x80010000;
    header.tSize = 0x800;
    header.sAddr = kPsxExeDefaultStack;
    struct Case {
        const char* name;
        std::string file;
        const char* layout;  // what the sources say before their code_start
        std::vector<std::string> options;
        uint32_t codeOffset;  // file offset of address 80010000
    } cases[] = {
        {"raw", std::string(0x800, '\0'), "file_index 80010000\n", {}, 0},
        {"exe", EncodePsxExeHeader(header) + std::string(0x800, '\0'), "", {"--exe"}, 0x800},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.Write("target", c.file);
        ProcessOptions options;
        options.directory = dir.Path().string();
        std::vector<std::unique_ptr<VexaProcess>> builds;
        for (int i = 0; i < kBuilds; ++i) {
            const std::string source = "p" + std::to_string(i) + ".vexa";
            dir.Write(source, std::string(c.layout) + "code_start " + Hex(0x80010000 + 4 * i) + "\nADDIU t0, zr, " +
                                  Hex(0x100 + i) + "\n");
            std::vector<std::string> args{"build", source, "-o", "target"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            builds.push_back(std::make_unique<VexaProcess>(args, options));
        }
        // Waiting begins only once the last process is started; a Wait() in the loop above would
        // run the builds one after another and leave nothing to contend for.
        for (auto& build : builds) {
            const CommandResult r = build->Wait();
            EXPECT_EQ(r.exitCode, 0) << c.name << " " << r.out << r.err;
        }
        const std::string result = ReadFile(dir.File("target"));
        // The patches end at 4 * 20 = 0x50, well inside the 0x800 bytes of zeros, so no build may
        // change the size.
        ASSERT_EQ(result.size(), c.file.size()) << c.name;
        for (int i = 0; i < kBuilds; ++i) {
            EXPECT_EQ(result.substr(c.codeOffset + 4 * i, 4), Words({0x24080100u + i})) << c.name << " patch " << i;
        }
    }
}

}  // namespace
}  // namespace vexa::test
