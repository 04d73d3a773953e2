// Fuzz target: the input is one source file, built into a new file, then
// inserted into an existing 4 KiB image, then built into a new file again on
// the same application, which must repeat the first build exactly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vexa::fuzz;
    const Scratch& scratch = Scratch::Get("source");
    const std::string source = scratch.File("main.vexa");
    const std::string output = scratch.File("code.psx");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    WriteBytes(source, input);

    FuzzApp f;
    BuildAndCheck(f, source, output, false);
    const std::string firstText = f.console.Text();
    const std::string firstBytes = ReadBytes(output);
    ResetImage(output);
    BuildAndCheck(f, source, output, true);
    ResetImage(output);
    BuildAndCheck(f, source, output, false);
    if (f.console.Text() != firstText) {
        std::fprintf(stderr, "first:\n%s\nagain:\n%s\n", firstText.c_str(), f.console.Text().c_str());
        std::abort();
    }
    // A failed new-file build leaves the file as it was, so compare after successes only.
    if (f.app.Driver().LastOutcome() == vexa::BuildOutcome::Succeeded && ReadBytes(output) != firstBytes) {
        std::fputs("the second new-file build wrote other bytes than the first\n", stderr);
        std::abort();
    }
    return 0;
}
