// Runs every case folder under tests/cases/<group>/<name>/: its files are
// copied to a scratch directory, the build runs, and the console text and the
// output file are compared with the expectations of the folder.
//
// case.txt      key=value lines: input (main.vexa), output (code.psx),
//               mode (new or insert), image (hex size and fill byte of an
//               existing output file), user_info (on), exit (ok or error),
//               file (name, hex size and fill byte of a file made in the
//               scratch directory, for sizes too large to keep in a folder);
//               exe (on: the output is a PS-X EXE), entry (label), stack (hex),
//               exe_image (hex t_addr, t_size and fill byte, and optionally
//               the hex size after the header when it is not t_size: an
//               existing EXE with pc0 = t_addr and the default stack and region)
// console.txt   the expected console text; LF stands for CR LF, {dir} for the
//               scratch directory with its trailing separator, {rdir} for its
//               components in reverse order (as packet module names show them)
// output.hex    the expected output: the image (or nothing) with the listed
//               bytes at their offsets; "@OFFSET" starts a run, 8-digit tokens
//               are little-endian words, 2-digit tokens bytes; a first line
//               "exe PC0 T_ADDR T_SIZE S_ADDR" (hex) starts the expected file
//               with that header (default region) and T_SIZE zero bytes.
//               Without it the output must be as it was before the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "files/project_list.h"
#include "files/psx_exe.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

const std::set<std::string> kControlFiles = {"case.txt", "console.txt", "output.hex"};

std::map<std::string, std::string> ReadKeys(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string WithCrLf(const std::string& text) { return Replace(text, "\n", "\r\n"); }

PsxExeHeader Header(uint32_t pc0, uint32_t tAddr, uint32_t tSize, uint32_t sAddr) {
    PsxExeHeader h;
    h.pc0 = pc0;
    h.tAddr = tAddr;
    h.tSize = tSize;
    h.sAddr = sAddr;
    h.region = std::string(kPsxExeDefaultRegion);
    return h;
}

// An existing EXE from "T_ADDR T_SIZE FILL [SIZE]".
std::string ExeImage(const std::string& description) {
    std::istringstream in(description);
    std::string tAddr, tSize, fill, size;
    in >> tAddr >> tSize >> fill >> size;
    const auto hex = [](const std::string& text) { return static_cast<uint32_t>(std::stoul(text, nullptr, 16)); };
    const uint32_t address = hex(tAddr);
    std::string image = EncodePsxExeHeader(Header(address, address, hex(tSize), kPsxExeDefaultStack));
    image.append(hex(size.empty() ? tSize : size), static_cast<char>(hex(fill)));
    return image;
}

// Applies the runs of an output.hex file onto a base image.
std::string ApplyHex(std::string image, const std::string& hex) {
    std::istringstream in(hex);
    std::string token;
    size_t offset = 0;
    if (hex.starts_with("exe ")) {
        std::string word;
        uint32_t fields[4] = {};
        in >> word;
        for (uint32_t& field : fields) {
            in >> word;
            field = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
        }
        image = EncodePsxExeHeader(Header(fields[0], fields[1], fields[2], fields[3]));
        image.resize(kPsxExeHeaderSize + fields[2], '\0');
    }
    while (in >> token) {
        if (token[0] == '#') {
            std::getline(in, token);
            continue;
        }
        if (token[0] == '@') {
            offset = std::stoul(token.substr(1), nullptr, 16);
            continue;
        }
        uint32_t value = static_cast<uint32_t>(std::stoul(token, nullptr, 16));
        int bytes = token.size() == 8 ? 4 : 1;
        for (int i = 0; i < bytes; ++i) {
            if (image.size() <= offset) image.resize(offset + 1, '\0');
            image[offset++] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }
    return image;
}

// Reports the size and the first differing offset rather than the bytes.
void ExpectSameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return;
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    ADD_FAILURE() << "output differs: " << actual.size() << " bytes, expected " << expected.size()
                  << "; first difference at offset 0x" << std::hex << at;
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& group : fs::directory_iterator(VEXA_TEST_CASES_DIR)) {
        if (!group.is_directory()) continue;
        for (const auto& entry : fs::directory_iterator(group.path())) {
            if (entry.is_directory()) names.push_back(group.path().filename().string() + "/" + entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenCase : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, MatchesConsoleAndOutput) {
    const fs::path folder = fs::path(VEXA_TEST_CASES_DIR) / GetParam();
    ScratchDir dir;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path relative = fs::relative(entry.path(), folder);
        if (entry.is_directory()) {
            fs::create_directories(dir.Path() / relative);
        } else if (!kControlFiles.count(relative.string())) {
            fs::copy_file(entry.path(), dir.Path() / relative);
        }
    }
    auto keys = ReadKeys(folder / "case.txt");
    const std::string input = dir.File(keys.count("input") ? keys["input"] : "main.vexa");
    const std::string output = dir.File(keys.count("output") ? keys["output"] : "code.psx");
    const bool insert = keys["mode"] == "insert";
    if (keys.count("image")) {
        std::istringstream spec(keys["image"]);
        std::string size, fill;
        spec >> size >> fill;
        dir.Write(keys.count("output") ? keys["output"] : "code.psx",
                  std::string(std::stoul(size, nullptr, 16), static_cast<char>(std::stoul(fill, nullptr, 16))));
    }
    if (keys.count("exe_image")) {
        dir.Write(keys.count("output") ? keys["output"] : "code.psx", ExeImage(keys["exe_image"]));
    }
    if (keys.count("file")) {
        std::istringstream spec(keys["file"]);
        std::string name, size, fill;
        spec >> name >> size >> fill;
        dir.Write(name, std::string(std::stoul(size, nullptr, 16), static_cast<char>(std::stoul(fill, nullptr, 16))));
    }
    const bool existed = fs::exists(output);
    const std::string before = existed ? ReadFile(output) : std::string();

    TestApp t;
    t.app.State().showUserInfo = keys["user_info"] == "on";
    ExeOptions& exe = t.app.Driver().Services().state.exe;
    exe.enabled = keys["exe"] == "on";
    exe.entryLabel = keys["entry"];
    if (keys.count("stack")) exe.stack = static_cast<uint32_t>(std::stoul(keys["stack"], nullptr, 16));
    const std::string console = t.Build(input, output, insert);

    std::string dirText = dir.Path().string() + "/";
    std::string expectedConsole = ReadFile((folder / "console.txt").string());
    expectedConsole = Replace(expectedConsole, "{rdir}", ReversedPathText(dir.Path().string()));
    expectedConsole = WithCrLf(Replace(expectedConsole, "{dir}", dirText));
    EXPECT_EQ(console, expectedConsole);
    const bool succeeded = t.app.Driver().LastOutcome() == BuildOutcome::Succeeded;
    EXPECT_EQ(succeeded, keys["exit"] != "error");

    if (fs::exists(folder / "output.hex")) {
        ASSERT_TRUE(fs::exists(output)) << "no output file";
        std::string expected = ApplyHex(before, ReadFile((folder / "output.hex").string()));
        ExpectSameBytes(ReadFile(output), expected);
    } else if (existed) {
        ExpectSameBytes(ReadFile(output), before);
    } else {
        EXPECT_FALSE(fs::exists(output)) << "an output file was written";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenCase, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace vexa::test
