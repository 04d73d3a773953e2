// Finalisation: reads the operands of every patch directive once all symbols
// are final; ptci assembles its instruction at the patch address.
#include "assembler/assembler.h"
#include "assembler/passes.h"
#include "files/paths.h"
#include "isa/line_syntax.h"
#include "isa/word_encoder.h"

namespace vexa {
namespace {

constexpr uint64_t kPatchFileLimit = 0x1FFFFF;

uint32_t FillWidth(size_t n) {
    if (n <= 2) return 1;
    if (n <= 4) return 2;
    if (n <= 6) return 3;
    if (n <= 10) return 4;
    return static_cast<uint32_t>((n + 1) / 2 - 1);
}

// The quoted operand of ptcs and ptcf, without its quotes.
std::string QuotedOperand(Assembler& a, std::string_view rest, size_t limit, int32_t shortCode, int32_t longCode,
                          int32_t line) {
    a.RequireMore(rest, line);
    if (rest.size() < 3) a.Raise(&errStruct::stringError, shortCode, line);
    if (rest.size() > limit) a.Raise(&errStruct::stringError, longCode, line);
    if (rest.back() != '"') a.Raise(&errStruct::stringError, 3, line);
    if (rest.front() != '"') a.Raise(&errStruct::stringError, shortCode, line);
    // A zero byte would end the text early where it is written or opened.
    if (rest.find('\0') != std::string_view::npos) a.Raise(&errStruct::stringError, shortCode, line);
    return std::string(rest.substr(1, rest.size() - 2));
}

void FinaliseInstruction(Assembler& a, PatchRecord& patch, std::string_view rest) {
    a.RequireMore(rest, patch.line);
    a.lines[a.cursor] = rest;  // a view into the patch record, which outlives the pass
    const uint32_t kept = a.cursor;
    AddressLine(a, patch.address);
    a.cursor = kept;
    if (!a.pendingPairs.empty() && a.pendingPairs.front() == 1) a.Raise(&errStruct::instructionError, 2, patch.line);
    a.loadedRegister = 0;
    a.nextLoadedRegister = 0;
    CodeLine(a, patch.address);
    patch.value = EncodeWord(a, false);
}

}  // namespace

void FinalisePatches(Assembler& a) {
    for (PatchRecord& patch : a.patches) {
        a.cursor = static_cast<uint32_t>(patch.line);
        const int32_t line = patch.line;
        std::string_view text(patch.text);
        ResolvedValue address = ResolveValue(a, NextToken(text), kBuildError, false);
        if (address.kind == kLabel || address.kind == kVariable) a.Raise(&errStruct::directiveError, 14, line);
        patch.address = static_cast<uint32_t>(address.value);

        switch (patch.type) {
            case kPatchByte:
            case kPatchWord:
            case kPatchDword:
            case kPatchFill: {
                std::string_view token = NextToken(text);
                ResolvedValue v = ResolveValue(a, token, kBuildError, false);
                if (v.kind == kLabel) v.value = static_cast<int32_t>(a.codeStart + 4u * static_cast<uint32_t>(v.value));
                patch.value = static_cast<uint32_t>(v.value);
                if (patch.type == kPatchFill) {
                    patch.width = FillWidth(token.size());
                    ProbedValue count = TryResolveValue(a, NextToken(text));
                    if (!count.resolved || count.value == 0) a.Raise(&errStruct::valueError, 7, line);
                    patch.count = static_cast<uint32_t>(count.value);
                }
                break;
            }
            case kPatchString: patch.text = QuotedOperand(a, text, 145, 4, 2, line); break;
            case kPatchFile: {
                std::string path = QuotedOperand(a, text, 260, 5, 6, line);
                if (!IsAbsolutePath(path)) path = a.baseDirectory + path;
                uint64_t size = 0;
                if (!MeasureFile(path, size, &a.err.reason)) a.Raise(&errStruct::fileError, 4, line);
                if (size == 0) a.Raise(&errStruct::fileError, 5, line);
                if (size > kPatchFileLimit) a.Raise(&errStruct::fileError, 6, line);
                patch.count = static_cast<uint32_t>(size);
                patch.text = std::move(path);
                break;
            }
            case kPatchInstruction: FinaliseInstruction(a, patch, text); break;
            default: break;
        }
    }
}

}  // namespace vexa
