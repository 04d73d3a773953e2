// PS-X EXE header layout and checks.
#include "files/psx_exe.h"


namespace vexa {
namespace {

// Builds the 2048-byte PS-X EXE header and checks an existing one against its file size and the
// console's memory map. Writing and reading both walk kPsxExeFields, so a field's offset is stated
// once and the two directions cannot drift apart. CheckPsxExe gathers problems as enum values,
// using the range helpers for the address rules, and DescribePsxExeProblem turns each value into
// text. The helpers strip the segment bits before comparing, so one RAM byte counts as the same
// through any of the three segments.
constexpr uint32_t kRamSize = 0x200000;

struct ProblemText {
    PsxExeProblem problem;
    std::string_view text;
};

constexpr ProblemText kProblemTexts[] = {
    {PsxExeProblem::ShorterThanHeader, "the file is shorter than the 2048-byte PS-X EXE header"},
    {PsxExeProblem::WrongMagic, "the file does not start with \"PS-X EXE\""},
    {PsxExeProblem::TextSizeZero, "t_size is 0: nothing is loaded"},
    {PsxExeProblem::TextSizeNotWholePages, "t_size is not a multiple of 800 (hex)"},
    {PsxExeProblem::TextPastEndOfFile, "the loaded area, 800 (hex) + t_size bytes, goes past the end of the file"},
    {PsxExeProblem::TextAddressNotWordAligned, "t_addr is not a multiple of 4"},
    {PsxExeProblem::TextOutsideRam, "t_addr to t_addr + t_size is not inside the 2 MB of PSX RAM"},
    {PsxExeProblem::TextOverKernel, "t_addr is below 80010000: the loaded area covers the kernel's RAM"},
    {PsxExeProblem::EntryOutsideText, "pc0 is not a word address inside t_addr to t_addr + t_size"},
    {PsxExeProblem::DataOutsideRam, "d_addr to d_addr + d_size is not inside the 2 MB of PSX RAM"},
    {PsxExeProblem::BssOutsideRam, "b_addr to b_addr + b_size is not inside the 2 MB of PSX RAM above the kernel's"},
    {PsxExeProblem::BssOverText, "b_addr to b_addr + b_size overlaps the loaded area, which the loader then clears"},
    {PsxExeProblem::StackOutsideRam, "s_addr + s_size is not a word address in the PSX RAM above the kernel's"},
};

// Goes from the highest byte down, so the bytes 00 00 01 80 give 0x80010000. The cast to unsigned
// char keeps a byte of 0x80 or more from being sign-extended over the others. The caller must make
// sure that four bytes exist at the offset.
uint32_t ReadWord(std::string_view bytes, uint32_t offset) {
    uint32_t value = 0;
    for (uint32_t i = 4; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

void WriteWord(std::string& bytes, uint32_t offset, uint32_t value) {
    for (uint32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

bool IsPsxRamRange(uint32_t address, uint64_t size) {
    const uint32_t segment = address & 0xE0000000u;
    if (segment != 0 && segment != 0x80000000u && segment != 0xA0000000u) return false;
    // The sum is 64-bit so that a large size cannot wrap, and a range may end exactly at the end
    // of RAM: 0x801FF800 with 0x800 bytes gives 0x200000 and passes, one byte more fails.
    return uint64_t{address & 0x1FFFFFFFu} + size <= kRamSize;
}

bool IsPsxUserRange(uint32_t address, uint64_t size) {
    return IsPsxRamRange(address, size) && (address & 0x1FFFFFFFu) >= kPsxUserRamStart;
}

bool IsPsxStackAddress(uint32_t address) {
    // A range of size 0 passes even at the very end of RAM, so the last test is needed to refuse
    // 0x80200000 itself.
    return address % 4 == 0 && IsPsxUserRange(address, 0) && (address & 0x1FFFFFFFu) < kRamSize;
}

const std::array<PsxExeField, 10> kPsxExeFields = {{
    {"pc0", 0x10, &PsxExeHeader::pc0},
    {"gp0", 0x14, &PsxExeHeader::gp0},
    {"t_addr", 0x18, &PsxExeHeader::tAddr},
    {"t_size", 0x1C, &PsxExeHeader::tSize},
    {"d_addr", 0x20, &PsxExeHeader::dAddr},
    {"d_size", 0x24, &PsxExeHeader::dSize},
    {"b_addr", 0x28, &PsxExeHeader::bAddr},
    {"b_size", 0x2C, &PsxExeHeader::bSize},
    {"s_addr", 0x30, &PsxExeHeader::sAddr},
    {"s_size", 0x34, &PsxExeHeader::sSize},
}};

std::string EncodePsxExeHeader(const PsxExeHeader& header) {
    std::string bytes(kPsxExeHeaderSize, '\0');
    // Each replace here puts in as many bytes as it takes out, so the header keeps its exact size.
    bytes.replace(0, kPsxExeMagic.size(), kPsxExeMagic);
    for (const PsxExeField& field : kPsxExeFields) WriteWord(bytes, field.offset, header.*field.member);
    // Going through c_str() ends the region at its first zero byte, and the cut to 1971 bytes
    // leaves the header's last byte zero as the terminator.
    const std::string_view region = std::string_view(header.region.c_str()).substr(0, kPsxExeRegionCapacity);
    bytes.replace(kPsxExeRegionOffset, region.size(), region);
    return bytes;
}

std::string_view DescribePsxExeProblem(PsxExeProblem problem) {
    for (const ProblemText& entry : kProblemTexts) {
        if (entry.problem == problem) return entry.text;
    }
    return {};
}

PsxExeCheck CheckPsxExe(std::string_view start, uint64_t fileSize) {
    PsxExeCheck check;
    // Both sizes are needed: fileSize tells whether the file holds a header, start.size() whether
    // ReadWord can index the bytes given.
    if (fileSize < kPsxExeHeaderSize || start.size() < kPsxExeHeaderSize) {
        check.problems.push_back(PsxExeProblem::ShorterThanHeader);
        return check;
    }
    if (start.substr(0, kPsxExeMagic.size()) != kPsxExeMagic) {
        check.problems.push_back(PsxExeProblem::WrongMagic);
        return check;
    }
    check.hasHeader = true;
    PsxExeHeader& h = check.header;
    for (const PsxExeField& field : kPsxExeFields) h.*field.member = ReadWord(start, field.offset);
    const std::string_view regionArea = start.substr(kPsxExeRegionOffset, kPsxExeRegionCapacity);
    // Without a zero byte find gives npos, and the whole area becomes the region.
    h.region.assign(regionArea.substr(0, regionArea.find('\0')));

    auto add = [&](PsxExeProblem problem) { check.problems.push_back(problem); };
    if (h.tSize == 0) add(PsxExeProblem::TextSizeZero);
    if (h.tSize % kPsxExePageSize != 0) add(PsxExeProblem::TextSizeNotWholePages);
    // In 32 bits a t_size of 0xFFFFF800 plus the header would wrap to 0 and seem to fit.
    if (uint64_t{kPsxExeHeaderSize} + h.tSize > fileSize) add(PsxExeProblem::TextPastEndOfFile);
    if (h.tAddr % 4 != 0) add(PsxExeProblem::TextAddressNotWordAligned);
    // The kernel test runs only for a range inside RAM, so one bad address is reported once.
    if (!IsPsxRamRange(h.tAddr, h.tSize)) {
        add(PsxExeProblem::TextOutsideRam);
    } else if (!IsPsxUserRange(h.tAddr, h.tSize)) {
        add(PsxExeProblem::TextOverKernel);
    }
    // Compared with the segment bits left in, so pc0 must use the same segment as t_addr. The end
    // is exclusive: for 0x80010000 and 0x800 bytes the last valid entry is 0x800107FC. With t_size
    // 0 no pc0 can pass.
    if (h.pc0 % 4 != 0 || h.pc0 < h.tAddr || uint64_t{h.pc0} >= uint64_t{h.tAddr} + h.tSize) {
        add(PsxExeProblem::EntryOutsideText);
    }
    // The loader copies d_size bytes to d_addr and clears b_size bytes from
    // b_addr after loading the text; 0 sizes mean none.
    if (h.dSize != 0 && !IsPsxRamRange(h.dAddr, h.dSize)) add(PsxExeProblem::DataOutsideRam);
    if (h.bSize != 0) {
        if (!IsPsxUserRange(h.bAddr, h.bSize)) {
            add(PsxExeProblem::BssOutsideRam);
        } else if (PsxRangesOverlap(h.bAddr, h.bSize, h.tAddr, h.tSize)) {
            add(PsxExeProblem::BssOverText);
        }
    }
    // An s_addr of 0 skips the check; otherwise it is the sum with s_size that must be a usable
    // stack pointer, not s_addr alone.
    if (h.sAddr != 0 && !IsPsxStackAddress(h.sAddr + h.sSize)) add(PsxExeProblem::StackOutsideRam);
    return check;
}

}  // namespace vexa
