// The PS-X EXE header: its fields, writing it, reading it back, and checking
// it against the size of its file. Knows nothing of the assembler.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// The header fills the first 0x800 bytes; t_size bytes from there are loaded
// at t_addr, and t_size is a whole number of these pages.
constexpr uint32_t kPsxExeHeaderSize = 0x800;
constexpr uint32_t kPsxExePageSize = 0x800;
constexpr std::string_view kPsxExeMagic = "PS-X EXE";
constexpr uint32_t kPsxExeRegionOffset = 0x4C;
constexpr std::string_view kPsxExeDefaultRegion = "Sony Computer Entertainment Inc. for North America area";
constexpr uint32_t kPsxExeDefaultStack = 0x801FFFF0;

struct PsxExeHeader {
    uint32_t pc0 = 0;
    uint32_t gp0 = 0;
    uint32_t tAddr = 0;
    uint32_t tSize = 0;
    uint32_t dAddr = 0;
    uint32_t dSize = 0;
    uint32_t bAddr = 0;
    uint32_t bSize = 0;
    uint32_t sAddr = 0;
    uint32_t sSize = 0;
    // Up to its first zero byte; at most kPsxExeRegionCapacity bytes are kept.
    std::string region;
};

// Room for the region text and its zero byte.
constexpr uint32_t kPsxExeRegionCapacity = kPsxExeHeaderSize - kPsxExeRegionOffset - 1;

// The numeric fields by their names, in header order.
struct PsxExeField {
    std::string_view name;
    uint32_t offset;
    uint32_t PsxExeHeader::*member;
};
extern const std::array<PsxExeField, 10> kPsxExeFields;

// Exactly kPsxExeHeaderSize bytes: the magic, the fields least significant
// byte first, the region text, zero bytes everywhere else.
std::string EncodePsxExeHeader(const PsxExeHeader& header);

// What is wrong with a file as a PS-X EXE. The first two mean there is no
// header to read at all.
enum class PsxExeProblem {
    ShorterThanHeader,
    WrongMagic,
    TextSizeZero,
    TextSizeNotWholePages,
    TextPastEndOfFile,
    TextAddressNotWordAligned,
    TextOutsideRam,
    TextOverKernel,
    EntryOutsideText,
    DataOutsideRam,
    BssOutsideRam,
    BssOverText,
    StackOutsideRam,
};

// One line of plain text for each problem.
std::string_view DescribePsxExeProblem(PsxExeProblem problem);

struct PsxExeCheck {
    bool hasHeader = false;
    PsxExeHeader header;                  // valid when hasHeader
    std::vector<PsxExeProblem> problems;  // empty: the file is consistent
};

// `start` is the file's first bytes (at least the header, when the file has
// that many), `fileSize` the whole file's size.
PsxExeCheck CheckPsxExe(std::string_view start, uint64_t fileSize);

// True when the `size` bytes from `address` lie in the 2 MB of PSX RAM, seen
// through the segments at 0, 0x80000000 or 0xA0000000.
bool IsPsxRamRange(uint32_t address, uint64_t size);

// The kernel keeps the first 64 KiB of RAM: nothing may be loaded there.
constexpr uint32_t kPsxUserRamStart = 0x10000;
// In RAM and not below the kernel's area (in any segment).
bool IsPsxUserRange(uint32_t address, uint64_t size);
// Whether two ranges of RAM share a byte, whatever segments they are seen through.
constexpr bool PsxRangesOverlap(uint32_t a, uint64_t aSize, uint32_t b, uint64_t bSize) {
    const uint64_t aStart = a & 0x1FFFFFFFu;
    const uint64_t bStart = b & 0x1FFFFFFFu;
    return aSize != 0 && bSize != 0 && aStart < bStart + bSize && bStart < aStart + aSize;
}
// An initial stack pointer: a word address in RAM above the kernel's area.
bool IsPsxStackAddress(uint32_t address);

// The RAM address that file offset 0 stands for: the header lies just before
// the load address. Without segment bits, as the file index is kept.
constexpr uint32_t PsxExeFileIndex(uint32_t tAddr) { return (tAddr - kPsxExeHeaderSize) & 0x0FFFFFFFu; }

// A size rounded up to whole pages.
constexpr uint64_t RoundUpToPages(uint64_t size) {
    return (size + kPsxExePageSize - 1) / kPsxExePageSize * kPsxExePageSize;
}

}  // namespace vexa
