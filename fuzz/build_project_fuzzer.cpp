// Fuzz target: the input is two modules separated by the first zero byte,
// written beside a project list that names both; the project is built into a
// new file and then inserted into an existing 4 KiB image.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vexa::fuzz;
    const Scratch& scratch = Scratch::Get("project");
    const std::string list = scratch.File("game.prj");
    const std::string output = scratch.File("code.psx");

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view first = input.substr(0, split);
    const std::string_view second = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    WriteBytes(scratch.File("a.vexa"), first);
    WriteBytes(scratch.File("b.vexa"), second);
    WriteBytes(list, "a.vexa\nb.vexa\n");

    FuzzApp f;
    BuildAndCheck(f, list, output, false);
    ResetImage(output);
    BuildAndCheck(f, list, output, true);
    return 0;
}
