// PS-X EXE output: the header of a new EXE, and the checks and the growth of
// an insert into an existing one.
#include "files/exe_output.h"

#include <algorithm>

#include "assembler/build_run.h"
#include "files/little_endian.h"
#include "isa/hex_text.h"

namespace vexa {
namespace {

// Message codes (isa/err_struct.cpp).
constexpr int32_t kNotAnExe = 15;          // fileError
constexpr int32_t kHeaderDisagrees = 16;   // fileError
constexpr int32_t kPatchBelowLoad = 18;    // directiveError
constexpr int32_t kEntryNotLabel = 19;     // directiveError
constexpr int32_t kNoCodeStart = 20;       // directiveError
constexpr int32_t kEntryPastLoad = 21;     // directiveError
constexpr int32_t kFileIndexDiffers = 22;  // directiveError
constexpr int32_t kOutOfRam = 2;           // layoutError
constexpr int32_t kCodeBelowLoad = 12;     // layoutError
constexpr int32_t kVariablesBelowLoad = 13;  // layoutError
constexpr int32_t kCodeOverKernel = 14;    // layoutError
constexpr int32_t kStackOutsideRam = 15;   // layoutError
constexpr int32_t kIntoBss = 16;           // layoutError

// Finds the field by its member pointer, so the offset comes from the same kPsxExeFields entry
// that describes tSize.
uint32_t TextSizeOffset() {
    for (const PsxExeField& field : kPsxExeFields) {
        if (field.member == &PsxExeHeader::tSize) return field.offset;
    }
    return 0;
}

std::string Hex8(uint32_t value) { return FormatHexWord(value, true); }

// The loaded area for `bytes` from `tAddr`: whole pages, all of them in RAM.
uint64_t LoadedSize(BuildRun& run, uint32_t tAddr, uint64_t bytes) {
    const uint64_t size = RoundUpToPages(bytes);
    if (!IsPsxRamRange(tAddr, size)) run.RaiseNoLine(&errStruct::layoutError, kOutOfRam);
    return size;
}

void RequireCodeStart(BuildRun& run) {
    if (!run.result.layout.codeStartGiven) run.RaiseNoLine(&errStruct::directiveError, kNoCodeStart);
}

}  // namespace

std::string WrapNewExe(BuildRun& run, const ExeOptions& options, std::string_view image) {
    const BuildResult& a = run.result;
    RequireCodeStart(run);
    PsxExeHeader h;
    h.tAddr = a.layout.codeStart;
    h.pc0 = a.layout.codeStart;
    // An empty build still loads one page, so that the header stays consistent.
    const uint64_t size = LoadedSize(run, h.tAddr, std::max<uint64_t>(image.size(), 1));
    if (!IsPsxUserRange(h.tAddr, size)) run.RaiseNoLine(&errStruct::layoutError, kCodeOverKernel);
    if (!IsPsxStackAddress(options.stack)) run.RaiseNoLine(&errStruct::layoutError, kStackOutsideRam);
    if (!options.entryLabel.empty()) {
        const Symbol* symbol = a.LookupSymbol(options.entryLabel);
        run.err.name = options.entryLabel;
        if (!symbol || symbol->kind != kLabel) run.RaiseNoLine(&errStruct::directiveError, kEntryNotLabel);
        h.pc0 = LabelAddress(a.layout.codeStart, symbol->value);
        // The entry must be one of the code words, not the variables after
        // them, the zero bytes that fill the last page or what lies beyond.
        if (symbol->value < 0 || static_cast<uint32_t>(symbol->value) >= a.code.count) {
            run.RaiseNoLine(&errStruct::directiveError, kEntryPastLoad);
        }
        run.err.name.clear();
    }
    h.tSize = static_cast<uint32_t>(size);
    h.sAddr = options.stack;
    h.region = std::string(kPsxExeDefaultRegion);
    std::string file = EncodePsxExeHeader(h);
    const size_t header = file.size();
    file.append(image.substr(0, h.tSize));
    file.resize(header + h.tSize, '\0');
    return file;
}

ExeTarget BeginExeInsert(BuildRun& run, std::string_view outputPath,
                         std::string_view fileStart, uint64_t fileSize) {
    const BuildResult& a = run.result;
    const PsxExeCheck check = CheckPsxExe(fileStart, fileSize);
    if (!check.problems.empty()) {
        // Why, beside the console text: what vexa exe would report.
        run.err.reason = std::string(outputPath) + ":";
        for (size_t i = 0; i < check.problems.size(); ++i) {
            run.err.reason += (i == 0 ? " " : "; ") + std::string(DescribePsxExeProblem(check.problems[i]));
        }
        run.RaiseNoLine(&errStruct::fileError, check.hasHeader ? kHeaderDisagrees : kNotAnExe);
    }
    const PsxExeHeader& h = check.header;

    // Any other file index would put the code where the loader does not
    // load what was assembled for its address, or over the header.
    const Layout& layout = a.layout;
    const uint32_t headerIndex = PsxExeFileIndex(h.tAddr);
    if (layout.fileIndexGiven && layout.fileIndex != headerIndex) {
        run.err.reason = std::string(outputPath) + ": file_index " + Hex8(layout.fileIndex) + " is not " +
                         Hex8(headerIndex) + ", the file index of its PS-X EXE header (t_addr " + Hex8(h.tAddr) +
                         " - 800)";
        run.Raise(&errStruct::directiveError, kFileIndexDiffers, layout.fileIndexLine);
    }

    RequireCodeStart(run);
    const uint32_t load = PlainAddress(h.tAddr);
    if (layout.PlainCodeStart() < load) run.RaiseNoLine(&errStruct::layoutError, kCodeBelowLoad);
    if (!layout.VariablesFollowCode() && layout.PlainVariablesStart() < load) {
        run.RaiseNoLine(&errStruct::layoutError, kVariablesBelowLoad);
    }
    for (const PatchRecord& patch : a.patches) {
        if (PlainAddress(patch.address) < load) run.Raise(&errStruct::directiveError, kPatchBelowLoad, patch.line);
    }
    return {h, fileSize};
}

void CheckExeBss(BuildRun& run, const ExeTarget& target, uint64_t offset, uint64_t size) {
    const PsxExeHeader& h = target.header;
    if (size == 0 || h.bSize == 0 || offset < kPsxExeHeaderSize) return;
    const uint64_t address = uint64_t{PlainAddress(h.tAddr)} + (offset - kPsxExeHeaderSize);
    if (address > UINT32_MAX || !PsxRangesOverlap(static_cast<uint32_t>(address), size, h.bAddr, h.bSize)) return;
    run.err.name = "b_addr " + Hex8(h.bAddr) + ", b_size " + Hex8(h.bSize);
    run.RaiseNoLine(&errStruct::layoutError, kIntoBss);
}

std::vector<std::pair<uint64_t, std::string>> ExeGrowth(BuildRun& run, const ExeTarget& target, uint64_t dataEnd) {
    const uint64_t loadedEnd = uint64_t{kPsxExeHeaderSize} + target.header.tSize;
    if (dataEnd <= loadedEnd) return {};
    const uint64_t size = LoadedSize(run, target.header.tAddr, dataEnd - kPsxExeHeaderSize);
    std::vector<std::pair<uint64_t, std::string>> runs;
    const uint64_t newEnd = kPsxExeHeaderSize + size;
    const uint64_t padFrom = std::max(dataEnd, target.fileSize);
    if (padFrom < newEnd) runs.emplace_back(padFrom, std::string(newEnd - padFrom, '\0'));
    std::string tSize;
    AppendLittleEndian(tSize, static_cast<uint32_t>(size), 4);
    runs.emplace_back(TextSizeOffset(), std::move(tSize));
    return runs;
}

}  // namespace vexa
