#include "shell/lsp/language_facts.h"

#include <array>
#include <cstdio>

#include "isa/instruction_table.h"
#include "isa/registers_keywords.h"

namespace vexa::lsp {
namespace {

using Operands = std::vector<std::string_view>;

// The forms of the native rows by operand shape (and encoding where one
// shape reads its operands in different roles).
std::vector<OperandForm> NativeForms(const InstructionDef& row) {
    switch (row.syntax) {
        case kShapeR: return {{{row.encoding == 'E' ? "rd" : "rs"}}};
        case kShapeRR:
            if (row.encoding == 'A') return {{{"rd", "rs"}}};
            if (row.encoding == '6') return {{{"rt", "rd"}}};
            return {{{"rs", "rt"}}};
        case kShapeRRR: return {{row.encoding == 'I' ? Operands{"rd", "rt", "rs"} : Operands{"rd", "rs", "rt"}}};
        case kShapeRI16: return {{{"rt", "immediate"}}};
        case kShapeRRU5: return {{{"rd", "rt", "shift"}}};
        case kShapeRRI16: return {{{"rt", "rs", "immediate"}}};
        case kShapeLoadStore: return {{{"rt", "offset(base)"}}};
        case kShapeJump: return {{{"target"}}};
        case kShapeU20: return {{{"code"}}};
        case kShapeU25: return {{{"command"}}};
        case kShapeRRBranch: return {{{"rs", "rt", "label"}}};
        case kShapeRBranch: return {{{"rs", "label"}}};
        default: return {{{}}};
    }
}

std::vector<OperandForm> PseudoForms(uint32_t kind) {
    switch (kind) {
        case kPseudoLI: return {{{"rt", "value"}}, {{"rt", "rs", "value"}}};
        case kPseudoLA: return {{{"rt", "name"}}, {{"rt", "rs", "name"}}};
        case kPseudoSUBI: return {{{"rt", "value"}}, {{"rt", "rs", "value"}}};
        case kPseudoLZR: case kPseudoLONE: case kPseudoLMAX: return {{{"rd"}}};
        case kPseudoCOPY: return {{{"rd", "rs"}}};
        case kPseudoNEG: case kPseudoNEGU: return {{{"rd"}}, {{"rd", "rt"}}};
        case kPseudoSREG: case kPseudoLREG: return {{{"reg", "offset"}}};
        case kPseudoSRET: case kPseudoLRET: return {{{"offset"}}};
        case kPseudoRET: case kPseudoSPU: case kPseudoSPD: return {{{}}};
        case kPseudoSPSU: case kPseudoSPSD: return {{{"step"}}};
        case kPseudoCALR: return {{{"rs"}}};
        case kPseudoBRZ: return {{{"rs", "label"}}};
        case kPseudoSKIP: return {{{"label"}}};
        case kPseudoSZX: return {{{"offset(base)"}}};
        // INC, INCU, DEC, DECU, MULD, DIVD, NOT, GETB, GETW, FINV
        default: return {{{"rd"}}, {{"rd", "rs"}}};
    }
}

constexpr std::array<std::string_view, 32> kRegisterUses = {
    "always zero", "assembler temporary", "first result", "second result",
    "first argument", "second argument", "third argument", "fourth argument",
    "temporary", "temporary", "temporary", "temporary", "temporary", "temporary", "temporary", "temporary",
    "saved", "saved", "saved", "saved", "saved", "saved", "saved", "saved",
    "temporary", "temporary", "kernel", "kernel", "global pointer", "stack pointer", "frame pointer",
    "return address",
};

struct DirectiveFacts {
    std::string_view use;
    std::string_view form;
};

constexpr std::array<DirectiveFacts, 21> kDirectives = {{
    {"constant definition", "NAME VALUE[, NAME VALUE...];"},
    {"constant definition (as const)", "NAME VALUE[, NAME VALUE...];"},
    {"1-byte variables", "NAME VALUE[, NAME VALUE...];"},
    {"2-byte variables", "NAME VALUE[, NAME VALUE...];"},
    {"4-byte variables", "NAME VALUE[, NAME VALUE...];"},
    {"patch: one instruction word at an address", "ADDRESS INSTRUCTION"},
    {"patch: a byte at an address", "ADDRESS VALUE"},
    {"patch: a 16-bit word at an address", "ADDRESS VALUE"},
    {"patch: a 32-bit word at an address", "ADDRESS VALUE"},
    {"patch: a run of equal values at an address", "ADDRESS VALUE COUNT"},
    {"patch: a zero-terminated text at an address", "ADDRESS \"TEXT\""},
    {"patch: a file's bytes at an address", "ADDRESS \"PATH\""},
    {"string variables", "NAME \"TEXT\"[, NAME \"TEXT\"...];"},
    {"pointer initialisation", "POINTER TARGET [>> COUNT | << COUNT][, ...];"},
    {"code start address", "ADDRESS"},
    {"variables start address", "ADDRESS | default | shared"},
    {"code size limit", "SIZE"},
    {"variables size limit", "SIZE"},
    {"RAM address of file offset 0", "ADDRESS"},
    {"user information line", "\"TEXT\";"},
    {"included binary files", "NAME \"PATH\"[, NAME \"PATH\"...];"},
}};

}  // namespace

bool IsPseudoRow(uint32_t row) { return row < kInstructionCount && InstructionTable[row].kind >= kFirstPseudoKind; }

std::vector<OperandForm> OperandFormsOf(uint32_t row) {
    if (row >= kEndMarkerIndex) return {};
    const InstructionDef& def = InstructionTable[row];
    if (def.kind == kPseudoSZX) return PseudoForms(kPseudoSZX);
    if (def.kind >= kFirstPseudoKind) return PseudoForms(def.kind);
    return NativeForms(def);
}

std::string FormText(uint32_t row, const OperandForm& form) {
    std::string text(InstructionTable[row].name);
    for (size_t i = 0; i < form.operands.size(); ++i) {
        text += i == 0 ? " " : ", ";
        text += form.operands[i];
    }
    return text;
}

std::string FormSnippet(uint32_t row, const OperandForm& form) {
    std::string text(InstructionTable[row].name);
    int placeholder = 1;
    const auto add = [&](std::string_view name) {
        text += "${" + std::to_string(placeholder++) + ":" + std::string(name) + "}";
    };
    for (size_t i = 0; i < form.operands.size(); ++i) {
        text += i == 0 ? " " : ", ";
        const std::string_view operand = form.operands[i];
        if (operand == "offset(base)") {
            add("offset");
            text += "(";
            add("base");
            text += ")";
        } else {
            add(operand);
        }
    }
    return text;
}

std::string_view RegisterUse(int32_t number) {
    return number >= 0 && number < 32 ? kRegisterUses[static_cast<size_t>(number)] : std::string_view();
}

std::string NumberReadings(uint32_t value) {
    char text[96];
    std::snprintf(text, sizeof text, "0x%08X = %u (signed %d)", value, value, static_cast<int32_t>(value));
    std::string readings = text;
    const int32_t low = static_cast<int16_t>(value & 0xFFFF);
    if (value > 0xFFFF && (value & 0xFFFF0000u) != 0xFFFF0000u) return readings;
    std::snprintf(text, sizeof text, "; as 16 bits: 0x%04X = %u (signed %d)", value & 0xFFFF, value & 0xFFFF, low);
    return readings + text;
}

std::string_view DirectiveUse(int32_t keyword) {
    return keyword >= 0 && keyword < 21 ? kDirectives[static_cast<size_t>(keyword)].use : std::string_view();
}

std::string_view DirectiveForm(int32_t keyword) {
    return keyword >= 0 && keyword < 21 ? kDirectives[static_cast<size_t>(keyword)].form : std::string_view();
}

}  // namespace vexa::lsp
