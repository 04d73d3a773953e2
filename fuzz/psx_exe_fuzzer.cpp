// Fuzz target: the input is a file checked as a PS-X EXE. A header that is
// called consistent must load: its loaded area lies in the file and in the
// RAM above the kernel's, its entry point inside it, its BSS apart from it.
// Writing the header read back and checking again gives the same verdict.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "files/psx_exe.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "vexa fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const vexa::PsxExeCheck check = vexa::CheckPsxExe(file.substr(0, vexa::kPsxExeHeaderSize), size);
    if (!check.hasHeader || !check.problems.empty()) return 0;
    const vexa::PsxExeHeader& h = check.header;
    if (h.tSize == 0 || h.tSize % vexa::kPsxExePageSize != 0 || vexa::kPsxExeHeaderSize + uint64_t{h.tSize} > size) {
        Fail("a loaded area that is not in the file");
    }
    if (!vexa::IsPsxUserRange(h.tAddr, h.tSize)) Fail("a loaded area outside the RAM above the kernel's");
    if (h.pc0 < h.tAddr || h.pc0 - h.tAddr >= h.tSize || h.pc0 % 4 != 0) Fail("an entry point outside the loaded area");
    if (vexa::PsxRangesOverlap(h.bAddr, h.bSize, h.tAddr, h.tSize)) Fail("a BSS over the loaded area");
    const vexa::PsxExeCheck again = vexa::CheckPsxExe(vexa::EncodePsxExeHeader(h), size);
    if (!again.problems.empty() || again.header.tSize != h.tSize || again.header.pc0 != h.pc0) {
        Fail("the header written back is judged otherwise");
    }
    return 0;
}
