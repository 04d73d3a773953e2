// The benchmark program: header directives, a block that uses variables and
// constants, then repeated blocks of every native and pseudo-instruction with
// labels and branches, then filler lines up to the module's line count.
#include "bench/program_generator.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>

namespace vexa::bench {
namespace {

// Produces one program in two forms side by side: VEXA source split into modules, and a single GNU
// assembler source meant to give the same words and data. Tables of Line objects hold both texts,
// and ProgramBuilder counts their words to give each label its address. Variables get theirs after
// the last word, so placeholders can be filled in only by Finish, once every module has been
// added. GenerateProgram runs these steps in order, and WriteProject puts the modules and the list
// that names them on disk. A table entry whose number of GNU instructions differs from the words
// its VEXA text becomes would shift every later address.
constexpr std::array<std::string_view, 32> kRegisterNames = {
    "zr", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra",
};

// One source line: an optional label, the VEXA text after it, and the native
// instructions it becomes, one per word, written in GNU syntax with VEXA
// register names. Both texts may hold {X:name} placeholders for the address
// of a label or variable (X: A address, H high half for a sign-extending low
// half, D high half without correction, L low half, S low half as signed).
struct Line {
    // Empty when the line has no label. A label may also stand on a line without an instruction,
    // and then it names the address of the next word.
    std::string label;
    std::string vexa;
    // Its size is what moves the address on, so comments, blank lines and directives must leave it
    // empty.
    std::vector<std::string> gnu;
};

// Describes the data one declared name takes up. A string has size text.size() + 1 for its zero
// byte, and a non-empty target takes the place of value.
struct Variable {
    std::string name;
    uint32_t size = 0;
    uint32_t value = 0;
    std::string text;    // string variables
    std::string target;  // get_adr pointers: the symbol whose address they hold
    uint32_t shift = 0;  // ... shifted right by this count, the sign copied in
};

// Lowercase digits without a prefix, the form in which the VEXA texts here write numbers: 31
// becomes 1f.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Register names become $N; every other word stays.
std::string ToGnuRegisters(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // Letters, digits and underscores form one word, so a register name inside a longer name
        // is left alone: "addu t0, t1, t2" becomes "addu $8, $9, $10", while the label m0b0t stays
        // as it is.
        if (!std::isalnum(static_cast<unsigned char>(text[i])) && text[i] != '_') {
            out.push_back(text[i++]);
            continue;
        }
        size_t end = i;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
        std::string_view word = text.substr(i, end - i);
        bool replaced = false;
        // The position in the table is the register number, so the order of kRegisterNames must be
        // kept: zr is 0, t0 is 8 and ra is 31.
        for (size_t r = 0; r < kRegisterNames.size(); ++r) {
            if (word == kRegisterNames[r]) {
                out += '$';
                out += std::to_string(r);
                replaced = true;
                break;
            }
        }
        if (!replaced) out += word;
        i = end;
    }
    return out;
}

// Collects lines and variables, then turns them into both sources. BeginModule must come before
// the first Append, and all Append and Declare calls before Finish. Finish is for one call, since
// it enters the variables' names in addresses_ and a second run would find them taken.
class ProgramBuilder {
public:
    explicit ProgramBuilder(const ProgramShape& shape) : shape_(shape) {}

    void BeginModule() { modules_.emplace_back(); }

    void Append(const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            if (!line.label.empty()) {
                // A label gets the address of the first word of its own line, so it is entered
                // before words_ moves on. With a code start of 0x80010000 and three words so far,
                // it is 0x8001000c. Labels of all modules share one map, so a name may be used
                // once in the whole program.
                if (!addresses_.emplace(line.label, shape_.codeStart + 4 * words_).second) {
                    throw std::logic_error("label defined twice: " + line.label);
                }
            }
            words_ += static_cast<uint32_t>(line.gnu.size());
            modules_.back().push_back(line);
        }
    }

    // The order of the calls is the order in memory, and must match the order of the declarations
    // in the VEXA text.
    void Declare(Variable variable) { variables_.push_back(std::move(variable)); }

    size_t LinesInModule() const { return modules_.back().size(); }

    GeneratedProgram Finish() {
        // The variables begin directly after the last code word of the last module. Their
        // addresses must all be known before the loop over the modules below, where Substitute
        // looks them up.
        uint32_t address = shape_.codeStart + 4 * words_;
        uint32_t variableBytes = 0;
        for (const Variable& v : variables_) {
            if (!addresses_.emplace(v.name, address).second) throw std::logic_error("name used twice: " + v.name);
            address += v.size;
            variableBytes += v.size;
        }
        GeneratedProgram program;
        program.codeWords = words_;
        program.variableBytes = variableBytes;
        // noreorder makes the GNU assembler keep the instructions as written instead of filling
        // delay slots itself, which would move the words after them. noat allows the at register
        // to be named, as the blocks do.
        program.gnuSource = ".set noreorder\n.set noat\n.text\n";
        for (const std::vector<Line>& module : modules_) {
            std::string text;
            for (const Line& line : module) {
                // A label without an instruction ends in its colon, with no space after it.
                if (!line.label.empty()) text += line.label + ":" + (line.vexa.empty() ? "" : " ");
                text += Substitute(line.vexa, false);
                text += '\n';
                // The label gets a line of its own in the GNU source, so that it is there even
                // when no instruction follows on the same Line.
                if (!line.label.empty()) program.gnuSource += line.label + ":\n";
                for (const std::string& instruction : line.gnu) {
                    program.gnuSource += "    " + ToGnuRegisters(Substitute(instruction, true)) + "\n";
                }
            }
            program.sourceLines += static_cast<uint32_t>(module.size());
            program.modules.push_back(std::move(text));
        }
        // No alignment directive goes between the code and the data or between variables, because
        // the addresses above were given without gaps.
        program.gnuSource += "# variables, packed after the code\n";
        for (const Variable& v : variables_) program.gnuSource += DataLine(v);
        return program;
    }

private:
    // Throws for an unknown name, which means that a table refers to a label or variable that no
    // module defines.
    uint32_t AddressOf(const std::string& name) const {
        auto it = addresses_.find(name);
        if (it == addresses_.end()) throw std::logic_error("undefined name in the generated program: " + name);
        return it->second;
    }

    // Copies the text and replaces each placeholder by a number: hex without a prefix for VEXA,
    // and for GNU with 0x, or as a signed decimal in form S.
    std::string Substitute(const std::string& text, bool gnu) const {
        std::string out;
        size_t i = 0;
        while (i < text.size()) {
            size_t open = text.find('{', i);
            if (open == std::string::npos) {
                out.append(text, i, std::string::npos);
                break;
            }
            out.append(text, i, open - i);
            size_t close = text.find('}', open);
            const char form = text[open + 1];
            // The name starts after the brace, the letter and the colon. In {H:m0vd0} the braces
            // are at 0 and 8, so the name is 8 - 0 - 3 = 5 characters long.
            const uint32_t a = AddressOf(text.substr(open + 3, close - open - 3));
            const uint32_t low = a & 0xFFFF;
            const uint32_t high = static_cast<uint32_t>(static_cast<int32_t>(a) >> 16) & 0xFFFF;
            uint32_t value = 0;
            switch (form) {
                case 'A': value = a; break;
                // The low half will be added as a signed number, so from 0x8000 up it takes
                // 0x10000 away and the high half must be one more. For 0x80018550 the high half is
                // 0x8002 and the low half -31408. The mask keeps a high half of 0xffff from
                // growing past 16 bits.
                case 'H': value = (high + (low >= 0x8000 ? 1 : 0)) & 0xFFFF; break;
                // Goes with form L in an ori, which does not extend the sign, so the high half
                // needs no correction.
                case 'D': value = high; break;
                case 'L': value = low; break;
                case 'S': value = low; break;
                default: throw std::logic_error("bad placeholder in " + text);
            }
            if (form == 'S' && gnu) {
                out += std::to_string(static_cast<int16_t>(value));
            } else {
                // The prefix also keeps ToGnuRegisters from taking a number for a register: a bare
                // a0 would become $4, but 0xa0 is one word that matches no name.
                out += (gnu ? "0x" : "") + Hex(value);
            }
            i = close + 1;
        }
        return out;
    }

    std::string DataLine(const Variable& v) const {
        uint32_t value = v.value;
        // The shift is done on a signed value so that the sign fills the top bits: an address of
        // 0x80012340 shifted by 16 gives 0xffff8001.
        if (!v.target.empty()) value = static_cast<uint32_t>(static_cast<int32_t>(AddressOf(v.target)) >> v.shift);
        if (v.size == v.text.size() + 1 && !v.text.empty()) return "    .asciz \"" + v.text + "\"\n";
        std::string line = "    .byte ";
        // Writes the lowest byte first: 0x12345678 in four bytes becomes 0x78, 0x56, 0x34, 0x12,
        // and beef in two becomes 0xef, 0xbe. Single bytes also need no alignment, so the
        // assembler puts no padding before them.
        for (uint32_t i = 0; i < v.size; ++i) {
            line += (i ? ", 0x" : "0x") + Hex((value >> (8 * i)) & 0xFF);
        }
        return line + "\n";
    }

    ProgramShape shape_;
    std::vector<std::vector<Line>> modules_;
    // Holds labels and variables together, so a variable may not have the name of a label either.
    std::map<std::string, uint32_t> addresses_;
    std::vector<Variable> variables_;
    // Counts over all modules and is not reset by BeginModule, since the modules lie one after the
    // other in memory.
    uint32_t words_ = 0;
};

// Directives and declarations at the top of module m.
std::vector<Line> Header(ProgramBuilder& builder, const ProgramShape& shape, uint32_t m) {
    // The module number in front keeps the names of different modules apart, as all of them share
    // one set of names.
    const std::string p = "m" + std::to_string(m);
    std::vector<Line> lines;
    lines.push_back({"", "; benchmark program: module " + std::to_string(m) + " of " + std::to_string(shape.modules), {}});
    // These settings hold for the whole program, so just the first module carries them.
    if (m == 0) {
        lines.push_back({"", "code_start " + Hex(shape.codeStart), {}});
        lines.push_back({"", "file_index " + Hex(shape.codeStart), {}});
        lines.push_back({"", "code_limit default", {}});
        lines.push_back({"", "variables_limit default", {}});
    }
    // Constants take no memory and are not declared to the builder; DataBlock writes their values
    // out in its GNU texts instead. The low half of the second is 0x8000.
    lines.push_back({"", "const " + p + "k0 1234, " + p + "k1 12348000;", {}});
    // The variables follow each other from module to module: dwords first,
    // then the word, the bytes and a string whose length with its zero byte
    // is a multiple of four, so that every variable lies on its own size's
    // boundary and the build has nothing to warn about.
    std::string text = "module " + std::to_string(m);
    while ((text.size() + 1) % 4 != 0) text += ' ';
    // The declarations from here on must agree with the Declare calls below in order, size and
    // value, or the addresses in the GNU source would differ. For module 0 the text is padded from
    // 8 to 11 characters, so the string takes 12 bytes and the module's variables 16 + 12 = 28.
    lines.push_back({"", "dword " + p + "vd0 12345678, " + p + "vp0 0, " + p + "vp1 0;", {}});
    lines.push_back({"", "word " + p + "vw0 beef;", {}});
    lines.push_back({"", "byte " + p + "vb0 7f, " + p + "vb1 1;", {}});
    lines.push_back({"", "string " + p + "vs0 \"" + text + "\";", {}});
    lines.push_back({"", "get_adr " + p + "vp0 " + p + "b0t, " + p + "vp1 " + p + "vd0 >> 10;", {}});
    lines.push_back({"", "", {}});
    builder.Declare({p + "vd0", 4, 0x12345678, "", "", 0});
    builder.Declare({p + "vp0", 4, 0, "", p + "b0t", 0});
    // The shift is 16 here and 10 in the VEXA text above, where numbers are hexadecimal.
    builder.Declare({p + "vp1", 4, 0, "", p + "vd0", 16});
    builder.Declare({p + "vw0", 2, 0xBEEF, "", "", 0});
    builder.Declare({p + "vb0", 1, 0x7F, "", "", 0});
    builder.Declare({p + "vb1", 1, 0x01, "", "", 0});
    builder.Declare({p + "vs0", static_cast<uint32_t>(text.size() + 1), 0, text, "", 0});
    return lines;
}

// Instructions that name the module's variables and constants, and a call
// into the next module.
std::vector<Line> DataBlock(const ProgramShape& shape, uint32_t m) {
    const std::string p = "m" + std::to_string(m);
    // The last module calls the first, and a single module calls itself. The label exists because
    // GenerateProgram insists on room for block 0 in every module.
    const std::string next = "m" + std::to_string((m + 1) % shape.modules) + "b0t";
    // Addresses are split in two ways: form H with S where the low half is added as signed, as in
    // addiu, lw and sb, and form D with L where ori puts it in. Mixing the pairs would give an
    // address 0x10000 off whenever the low half is 0x8000 or more.
    return {
        {"", "; variables, constants and symbol halves", {}},
        {"", "LA a0, " + p + "vd0", {"lui a0, {H:" + p + "vd0}", "addiu a0, a0, {S:" + p + "vd0}"}},
        {"", "LI a1, " + p + "vs0", {"lui a1, {D:" + p + "vs0}", "ori a1, a1, {L:" + p + "vs0}"}},
        {"", "LW t0, " + p + "vd0(t1)", {"lui t1, {H:" + p + "vd0}", "lw t0, {S:" + p + "vd0}(t1)"}},
        {"", "NOOP", {"nop"}},
        {"", "LUI t2, " + p + "vw0_hi", {"lui t2, {H:" + p + "vw0}"}},
        {"", "LHU t3, " + p + "vw0_lo(t2)", {"lhu t3, {S:" + p + "vw0}(t2)"}},
        {"", "NOOP", {"nop"}},
        {"", "ADDIU t4, t4, " + p + "vw0_lo", {"addiu t4, t4, {S:" + p + "vw0}"}},
        {"", "ORI t5, t5, " + p + "b0t_lo", {"ori t5, t5, {L:" + p + "b0t}"}},
        {"", "LUI t5, " + p + "b0t_hd", {"lui t5, {D:" + p + "b0t}"}},
        {"", "LI a2, " + p + "k1", {"lui a2, 0x1234", "ori a2, a2, 0x8000"}},
        {"", "ADDIU a3, a3, " + p + "k0", {"addiu a3, a3, 0x1234"}},
        {"", "LI t6, " + p + "k1_lo", {"ori t6, t6, 0x8000"}},
        {"", "LW s0, 12345678(s1)", {"lui s1, 0x1234", "lw s0, 0x5678(s1)"}},
        {"", "NOOP", {"nop"}},
        {"", "SB t0, " + p + "vb0(t1)", {"lui t1, {H:" + p + "vb0}", "sb t0, {S:" + p + "vb0}(t1)"}},
        {"", "JAL " + next, {"jal {A:" + next + "}"}},
        {"", "NOOP", {"nop"}},
        {"", "", {}},
    };
}

// Block b of module m: every instruction kind, with a label at its top (t),
// one in its middle (f) and one at its end (e).
std::vector<Line> Block(uint32_t m, uint32_t b) {
    const std::string n = "m" + std::to_string(m) + "b" + std::to_string(b);
    // Block 3 of module 2 has the labels m2b3t, m2b3f and m2b3e. The blocks branch only to their
    // own labels, both backward and forward, which keeps the distances the same in each block.
    const std::string t = n + "t", f = n + "f", e = n + "e";
    // Numbers are hex on the VEXA side, so a shift of 1f stands beside 31. Branches name labels in
    // both texts, while jumps get absolute addresses through form A in the GNU text. A branch
    // distance of 2 counts words from the delay slot, which gives .+12: 4 + 2 * 4. BREAK 401 is
    // written as two codes, since 0x401 is 1 * 0x400 + 1.
    return {
        {"", "; block " + std::to_string(b), {}},
        {t, "ADDIU t0, t0, 1", {"addiu t0, t0, 1"}},
        {"", "ADD t1, t2, t3", {"add t1, t2, t3"}},
        {"", "ADDU t4, t5, t6", {"addu t4, t5, t6"}},
        {"", "SUB a0, a1, a2", {"sub a0, a1, a2"}},
        {"", "SUBU a3, t7, s0", {"subu a3, t7, s0"}},
        {"", "AND s1, s2, s3", {"and s1, s2, s3"}},
        {"", "OR s4, s5, s6", {"or s4, s5, s6"}},
        {"", "XOR s7, t8, t9", {"xor s7, t8, t9"}},
        {"", "NOR k0, k1, gp", {"nor k0, k1, gp"}},
        {"", "SLT v0, v1, at", {"slt v0, v1, at"}},
        {"", "SLTU v0, fp, ra", {"sltu v0, fp, ra"}},
        {"", "SLLV t0, t1, t2", {"sllv t0, t1, t2"}},
        {"", "SRLV t3, t4, t5", {"srlv t3, t4, t5"}},
        {"", "SRAV t6, t7, s0", {"srav t6, t7, s0"}},
        {"", "SLL t0, t1, 1f", {"sll t0, t1, 31"}},
        {"", "SRL t2, t3, 4", {"srl t2, t3, 4"}},
        {"", "SRA t4, t5, 0", {"sra t4, t5, 0"}},
        {"", "ADDI t0, t1, -8000", {"addi t0, t1, -32768"}},
        {"", "ADDIU t2, t3, 7fff", {"addiu t2, t3, 32767"}},
        {"", "SLTI t4, t5, -1", {"slti t4, t5, -1"}},
        {"", "SLTIU t6, t7, 10", {"sltiu t6, t7, 16"}},
        {"", "ANDI s0, s1, ffff", {"andi s0, s1, 0xffff"}},
        {"", "ORI s2, s3, 8000", {"ori s2, s3, 0x8000"}},
        {"", "XORI s4, s5, 5a5a", {"xori s4, s5, 0x5a5a"}},
        {"", "LUI s6, 8001", {"lui s6, 0x8001"}},
        {"", "# loads and stores", {}},
        {"", "LB t0, 0(sp)", {"lb t0, 0(sp)"}},
        {"", "NOOP", {"nop"}},
        {"", "LH t1, -2(sp)", {"lh t1, -2(sp)"}},
        {"", "NOOP", {"nop"}},
        {"", "LW t2, 7ffc(gp)", {"lw t2, 0x7ffc(gp)"}},
        {"", "NOOP", {"nop"}},
        {"", "LBU t3, (sp)", {"lbu t3, 0(sp)"}},
        {"", "NOOP", {"nop"}},
        {"", "LHU t4, 10(a0)", {"lhu t4, 16(a0)"}},
        {"", "NOOP", {"nop"}},
        {"", "LWL t5, 3(a1)", {"lwl t5, 3(a1)"}},
        {"", "LWR t5, 0(a1)", {"lwr t5, 0(a1)"}},
        {"", "NOOP", {"nop"}},
        {"", "SB t0, 1(sp)", {"sb t0, 1(sp)"}},
        {"", "SH t1, 2(sp)", {"sh t1, 2(sp)"}},
        {"", "SWL t2, 7(sp)", {"swl t2, 7(sp)"}},
        {"", "SWR t2, 4(sp)", {"swr t2, 4(sp)"}},
        {"", "SW t3, 8(sp)", {"sw t3, 8(sp)"}},
        {"", "SZB 0(a0)", {"sb zr, 0(a0)"}},
        {"", "SZH 2(a0)", {"sh zr, 2(a0)"}},
        {"", "SZW 4(a0)", {"sw zr, 4(a0)"}},
        {"", "LWC2 t1, 4(a0)", {"lwc2 t1, 4(a0)"}},
        {"", "SWC2 t2, 8(a0)", {"swc2 t2, 8(a0)"}},
        {"", "; multiply, divide, HI and LO", {}},
        {"", "MULT a0, a1", {"mult a0, a1"}},
        {"", "MULTU a2, a3", {"multu a2, a3"}},
        {"", "DIV t0, t1", {"div zr, t0, t1"}},
        {"", "DIVU t2, t3", {"divu zr, t2, t3"}},
        {"", "MFHI v0", {"mfhi v0"}},
        {"", "MFLO v1", {"mflo v1"}},
        {"", "MTHI a0", {"mthi a0"}},
        {"", "MTLO a1", {"mtlo a1"}},
        {"", "; coprocessors", {}},
        {"", "MFC0 t0, t4", {"mfc0 t0, t4"}},
        {"", "MTC0 t0, t4", {"mtc0 t0, t4"}},
        {"", "MFC2 t1, t2", {"mfc2 t1, t2"}},
        {"", "CFC2 t1, ra", {"cfc2 t1, ra"}},
        {"", "MTC2 t2, t3", {"mtc2 t2, t3"}},
        {"", "CTC2 t3, sp", {"ctc2 t3, sp"}},
        {"", "COP2 180001", {"c2 0x180001"}},
        {"", "; branches backward and forward", {}},
        {"", "BEQ t0, t1, " + t, {"beq t0, t1, " + t}},
        {"", "NOOP", {"nop"}},
        {"", "BNE a0, a1, " + e, {"bne a0, a1, " + e}},
        {"", "NOOP", {"nop"}},
        {"", "BLEZ a2, " + e, {"blez a2, " + e}},
        {"", "NOOP", {"nop"}},
        {"", "BGTZ a3, " + t, {"bgtz a3, " + t}},
        {"", "NOOP", {"nop"}},
        {"", "BLTZ t2, " + f, {"bltz t2, " + f}},
        {"", "NOOP", {"nop"}},
        {"", "BGEZ t3, " + t, {"bgez t3, " + t}},
        {"", "NOOP", {"nop"}},
        {"", "BLTZAL t4, " + f, {"bltzal t4, " + f}},
        {"", "NOOP", {"nop"}},
        {"", "BGEZAL t5, " + t, {"bgezal t5, " + t}},
        {"", "NOOP", {"nop"}},
        {"", "BEQ zr, zr, 2", {"beq zr, zr, .+12"}},
        {"", "NOOP", {"nop"}},
        {"", "BNE s0, s1, @{A:" + t + "}", {"bne s0, s1, " + t}},
        {"", "NOOP", {"nop"}},
        {f, "", {}},
        {"", "J " + e, {"j {A:" + e + "}"}},
        {"", "NOOP", {"nop"}},
        {"", "JAL " + t, {"jal {A:" + t + "}"}},
        {"", "NOOP", {"nop"}},
        {"", "J {A:" + t + "}", {"j {A:" + t + "}"}},
        {"", "NOOP", {"nop"}},
        {"", "JR ra", {"jr ra"}},
        {"", "NOOP", {"nop"}},
        {"", "JALR ra, t0", {"jalr ra, t0"}},
        {"", "NOOP", {"nop"}},
        {"", "JALR t1, t2", {"jalr t1, t2"}},
        {"", "NOOP", {"nop"}},
        {"", "SYSCALL 0", {"syscall 0"}},
        {"", "SYSCALL 12345", {"syscall 0x12345"}},
        {"", "BREAK 401", {"break 1, 1"}},
        {"", "RFE", {"rfe"}},
        {"", "TLBR", {"tlbr"}},
        {"", "TLBWI", {"tlbwi"}},
        {"", "TLBWR", {"tlbwr"}},
        {"", "TLBP", {"tlbp"}},
        {"", "; pseudo-instructions", {}},
        {"", "LI v0, 1234", {"ori v0, zr, 0x1234"}},
        {"", "LI v1, -1", {"ori v1, zr, 0xffff"}},
        {"", "LI a0, a1, ff00", {"ori a0, a1, 0xff00"}},
        {"", "LI a2, 800a8550", {"lui a2, 0x800a", "ori a2, a2, 0x8550"}},
        {"", "LA a3, 7ff0", {"addiu a3, zr, 0x7ff0"}},
        {"", "LA t0, -1", {"addiu t0, zr, -1"}},
        {"", "LA t1, t2, 80018550", {"lui t2, 0x8002", "addiu t1, t2, -31408"}},
        {"", "LA t3, " + e, {"lui t3, {H:" + e + "}", "addiu t3, t3, {S:" + e + "}"}},
        {"", "LA t4, " + t, {"lui t4, {H:" + t + "}", "addiu t4, t4, {S:" + t + "}"}},
        {"", "LI t5, " + t + "_lo", {"ori t5, t5, {L:" + t + "}"}},
        {"", "LZR t6", {"addu t6, zr, zr"}},
        {"", "LONE t7", {"ori t7, zr, 1"}},
        {"", "INC s0", {"addi s0, s0, 1"}},
        {"", "INCU s1, s2", {"addiu s1, s2, 1"}},
        {"", "DEC s3", {"addi s3, s3, -1"}},
        {"", "DECU s4, s5", {"addiu s4, s5, -1"}},
        {"", "COPY s6, s7", {"addu s6, s7, zr"}},
        {"", "SUBI t8, 6", {"addi t8, t8, -6"}},
        {"", "SUBIU t9, t0, 10", {"addiu t9, t0, -16"}},
        {"", "MULD k0", {"sll k0, k0, 1"}},
        {"", "DIVD k1, gp", {"srl k1, gp, 1"}},
        {"", "NEG v0", {"sub v0, zr, v0"}},
        {"", "NEGU v1, a0", {"subu v1, zr, a0"}},
        {"", "NOT a1", {"nor a1, a1, zr"}},
        {"", "GETB a2, a3", {"andi a2, a3, 0xff"}},
        {"", "GETW t0", {"andi t0, t0, 0xffff"}},
        {"", "FINV t1, t2", {"xori t1, t2, 1"}},
        {"", "LMAX t3", {"addiu t3, zr, -1"}},
        {"", "SREG t4, 10", {"sw t4, 16(sp)"}},
        {"", "LREG t5, 14", {"lw t5, 20(sp)"}},
        {"", "NOOP", {"nop"}},
        {"", "SRET 1c", {"sw ra, 28(sp)"}},
        {"", "LRET 1c", {"lw ra, 28(sp)"}},
        {"", "NOOP", {"nop"}},
        {"", "SPU", {"addiu sp, sp, -4"}},
        {"", "SPD", {"addiu sp, sp, 4"}},
        {"", "SPSU 10", {"addiu sp, sp, -16"}},
        {"", "SPSD 10", {"addiu sp, sp, 16"}},
        {"", "CALR t6", {"jalr ra, t6"}},
        {"", "NOOP", {"nop"}},
        {"", "BEQZ v0, " + e, {"beq v0, zr, " + e}},
        {"", "NOOP", {"nop"}},
        {"", "BNEZ v1, " + t, {"bne v1, zr, " + t}},
        {"", "NOOP", {"nop"}},
        {"", "SKIP " + e, {"bgez zr, " + e}},
        {"", "NOOP", {"nop"}},
        {"", "SKIR " + f, {"bgezal zr, " + f}},
        {"", "NOOP", {"nop"}},
        {"", "RET", {"jr ra"}},
        {"", "NOOP", {"nop"}},
        {e, "NOOP", {"nop"}},
        {"", "", {}},
    };
}

// Lines that fill a module up to its line count: single-word instructions in
// the other accepted spellings, comments and blank lines.
Line Filler(uint32_t i) {
    static constexpr std::array<std::string_view, 10> vexaText = {
        "ADDU t0, t1, t2", "; filler", "XOR a0, a1, a2 ; trailing comment", "", "   SLL v0, v0, 2",
        "# comment", "ORI v1, v1, 0x10", "ADDIU a3, a3, 0x-8", "ADD $t3, $t4, $t5", "NOOP",
    };
    // Entry for entry the counterpart of vexaText; an empty text marks a comment or blank line.
    // Seven of the ten entries are instructions. Registers stand without a dollar sign even where
    // the VEXA text has one, because ToGnuRegisters adds it.
    static constexpr std::array<std::string_view, 10> gnuText = {
        "addu t0, t1, t2", "", "xor a0, a1, a2", "", "sll v0, v0, 2",
        "", "ori v1, v1, 0x10", "addiu a3, a3, -8", "add t3, t4, t5", "nop",
    };
    // The ten lines repeat in turn: i = 13 gives entry 3, the blank line.
    const size_t k = i % vexaText.size();
    Line line{"", std::string(vexaText[k]), {}};
    // An empty string in the list would still count as a word and move every address after it.
    if (!gnuText[k].empty()) line.gnu.emplace_back(gnuText[k]);
    return line;
}

}  // namespace

// Builds the modules in order, each from its header, the data block, as many whole blocks as fit
// and then filler. Throws invalid_argument for a shape without modules or with too few lines for
// one block.
GeneratedProgram GenerateProgram(const ProgramShape& shape) {
    // DataBlock takes the next module's number modulo this count, so zero must be turned away
    // first.
    if (shape.modules == 0) throw std::invalid_argument("a program needs at least one module");
    ProgramBuilder builder(shape);
    // The numbers given to Block change just the texts, not how many lines there are, so one
    // sample gives the length of all blocks.
    const size_t blockLines = Block(0, 0).size();
    for (uint32_t m = 0; m < shape.modules; ++m) {
        builder.BeginModule();
        builder.Append(Header(builder, shape, m));
        builder.Append(DataBlock(shape, m));
        // Block 0 may not be left out: the header's get_adr line and another module's call refer
        // to its first label, and Finish would throw for the undefined name.
        if (builder.LinesInModule() + blockLines > shape.linesPerModule) {
            throw std::invalid_argument("too few lines per module for one block of instructions");
        }
        for (uint32_t b = 0; builder.LinesInModule() + blockLines <= shape.linesPerModule; ++b) {
            builder.Append(Block(m, b));
        }
        // What is left is shorter than one block, and one line at a time brings the module to
        // exactly linesPerModule. The filler starts from its first entry in each module.
        for (uint32_t i = 0; builder.LinesInModule() < shape.linesPerModule; ++i) builder.Append({Filler(i)});
    }
    return builder.Finish();
}

// Replaces a file that is already there and makes its directory if needed. Binary mode keeps each
// LF as it is, so the file has exactly the bytes given.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Writes one file per module and a list naming them one per line, without the directory, and
// returns the path of the list. The list keeps the module order, because the addresses in the GNU
// source were worked out in that order.
std::filesystem::path WriteProject(const GeneratedProgram& program, const std::filesystem::path& dir,
                                   const std::string& name) {
    std::string list = "; benchmark project\n";
    for (size_t m = 0; m < program.modules.size(); ++m) {
        char file[32];
        // Two digits at least, so module 5 is m05.vexa and module 100 is m100.vexa. The latency
        // benchmark forms the same name to find its module, so the two formats must change
        // together.
        std::snprintf(file, sizeof file, "m%02zu.vexa", m);
        WriteFileBytes(dir / file, program.modules[m]);
        list += std::string(file) + "\n";
    }
    WriteFileBytes(dir / name, list);
    return dir / name;
}

}  // namespace vexa::bench
