// The fuzz targets' scratch directory, image and build checks.
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vexa::fuzz {
namespace {

// Callers rely on this not returning: the checks after a failed one assume that it held.
[[noreturn]] void Fail(const std::string& what, const std::string& console) {
    std::fprintf(stderr, "vexa fuzz check failed: %s\nconsole:\n%s\n", what.c_str(), console.c_str());
    std::abort();
}

}  // namespace

// The first call's tag names the directory for the whole process; later calls return the same
// object whatever tag they pass. As a static it is destroyed at normal exit, but abort skips that,
// so a failed check leaves the directory behind.
const Scratch& Scratch::Get(std::string_view tag) {
    static const Scratch scratch(tag);
    return scratch;
}

Scratch::Scratch(std::string_view tag)
    : path_(std::filesystem::path("/tmp") / ("vexa-fuzz-" + std::string(tag) + "-" + std::to_string(getpid()))) {
    // Clears what an earlier process with the same id may have left. The directory must exist
    // before the writes below, since opening a stream does not create one.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    WriteBytes(File("data.bin"), "0123456789abcdef");
    // The literal's length is found by its terminating zero, so a zero byte placed among these
    // would cut the file short.
    WriteBytes(File("patch.bin"), "\x01\x02\x03\x04\x05\x06\x07\x08");
    WriteBytes(File("empty.bin"), "");
}

Scratch::~Scratch() {
    // The overload with an error code does not throw on a file system error; an exception leaving
    // a destructor would end the process.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A path that could not be opened is caught here too, since writing to an unopened stream
    // marks it failed.
    if (!out) Fail("cannot write " + path, {});
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ResetImage(const std::string& path) {
    std::string image(kImageSize, '\0');
    // The pattern repeats every 256 bytes: offsets 0 and 1 hold A5 and A4, and offset 0x100 holds
    // A5 again.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(0xA5 ^ (i & 0xFF));
    WriteBytes(path, image);
}

void BuildAndCheck(FuzzApp& f, const std::string& input, const std::string& output, bool insert) {
    // FuzzApp may be reused for several builds, so old text is dropped first; otherwise an earlier
    // summary could satisfy the checks below.
    f.console.ClearText();
    const BuildState& state = f.app.State();
    f.app.Driver().BuildOnThisThread(input, output, insert);
    const std::string text = f.console.Text();
    const BuildOutcome outcome = f.app.Driver().LastOutcome();
    if (outcome == BuildOutcome::None) Fail("the build has no outcome", text);
    if (state.busy) Fail("busy after the build", text);

    if (outcome == BuildOutcome::Succeeded) {
        if (text.find("Generation is over!\r\n") == std::string::npos) Fail("success without the summary", text);
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(output, error);
        if (error) Fail("success without an output file", text);
        // Holds only if the caller ran ResetImage on the output beforehand, which makes it exactly
        // kImageSize bytes long. Growth is accepted.
        if (insert && size < kImageSize) Fail("inserting made the image shorter", text);
        // A new file without a separate variables area is the code words
        // followed directly by the variables image (a zero byte inside a
        // text is refused, so every counted byte is written).
        if (!insert && !state.variablesSeparate && size != state.codeBytes) {
            Fail("the new file has " + std::to_string(size) + " bytes, the summary says " +
                     std::to_string(state.codeBytes),
                 text);
        }
    } else if (text.empty()) {
        Fail("a failed build printed nothing", text);
    }
}

}  // namespace vexa::fuzz
