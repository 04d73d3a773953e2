/*
 * Gives tests a private directory, raw file access and an application whose console text comes
 * back as a string. A ScratchDir deletes its whole tree when destroyed, so paths taken from it are
 * good only while it lives. Build and Generate clear the console first, which keeps text of
 * earlier runs out of the result.
 */
#include "support/test_support.h"

#include <fstream>
#include <random>

namespace vexa::test {

ScratchDir::ScratchDir() {
    std::random_device device;
    path_ = std::filesystem::temp_directory_path() / ("vexa-test-" + std::to_string(device()) + "-" +
                                                      std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string ScratchDir::Write(std::string_view name, std::string_view bytes) const {
    std::string path = File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TestApp::Build(const std::string& input, const std::string& output, bool insert) {
    console.ClearText();
    app.Driver().BuildOnThisThread(input, output, insert);
    return console.Text();
}

std::string TestApp::Generate(std::string_view text, Direction direction) {
    console.ClearText();
    app.Generate(text, direction);
    return console.Text();
}

std::string Words(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (uint32_t w : words) {
        // Lowest byte first: 0x12345678 becomes 78 56 34 12 on any host.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
    }
    return bytes;
}

}  // namespace vexa::test
