// Telling the kinds of output apart by their name and first bytes.
#include "shell/gui/output_kind.h"

#include <cstdint>
#include <string>

#include "driver/build_driver.h"
#include "files/paths.h"
#include "files/psx_exe.h"

namespace vexa::gui {
namespace {

// Sorts an output path into disc image, PS-X EXE or raw image. The extension picks which disc
// check runs, and the contents must confirm an ISO or BIN. A file that fails its disc check still
// gets the PS-X EXE test, and raw is the fallback.
constexpr uint64_t kIsoSectorSize = 2048;
constexpr uint64_t kRawSectorSize = 2352;
// The primary volume descriptor's sector, and what it starts with.
constexpr uint64_t kVolumeDescriptorSector = 16;
// The literal is split because C, D, 0 and 1 are hex digits that the \x01 escape would otherwise
// swallow.
constexpr std::string_view kVolumeDescriptorStart("\x01" "CD001", 6);
// The explicit length keeps the zero bytes, the first of which would otherwise end the view at
// once.
constexpr std::string_view kRawSync("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12);
// Where a raw sector's 2048 data bytes start in Mode 1 and in Mode 2 Form 1.
constexpr uint64_t kMode1Data = 16;
constexpr uint64_t kMode2Form1Data = 24;

bool HasAt(const std::string& bytes, uint64_t offset, std::string_view expected) {
    // The size test comes first because compare throws when the offset lies past the end.
    return bytes.size() >= offset + expected.size() && bytes.compare(offset, expected.size(), expected) == 0;
}

bool HoldsIsoVolume(std::string_view path) {
    std::string start;
    // Reads through sector 16: 17 * 2048 = 34816 bytes, with the descriptor at 32768.
    const uint64_t end = (kVolumeDescriptorSector + 1) * kIsoSectorSize;
    return ReadWholeFile(path, start, nullptr, end) &&
           HasAt(start, kVolumeDescriptorSector * kIsoSectorSize, kVolumeDescriptorStart);
}

bool HoldsRawIsoVolume(std::string_view path) {
    std::string start;
    const uint64_t sector = kVolumeDescriptorSector * kRawSectorSize;
    if (!ReadWholeFile(path, start, nullptr, sector + kRawSectorSize) || !HasAt(start, sector, kRawSync)) return false;
    // Sector 16 starts at 37632, so the descriptor is looked for at 37656, then at 37648.
    return HasAt(start, sector + kMode2Form1Data, kVolumeDescriptorStart) ||
           HasAt(start, sector + kMode1Data, kVolumeDescriptorStart);
}

}  // namespace

OutputKind KindOfOutput(std::string_view path) {
    uint64_t size = 0;
    if (HasExtension(path, "CUE") && MeasureFile(path, size)) return OutputKind::Disc;
    if (HasExtension(path, "ISO") && HoldsIsoVolume(path)) return OutputKind::Disc;
    if (HasExtension(path, "BIN") && HoldsRawIsoVolume(path)) return OutputKind::Disc;
    std::string start;
    // The limit is the magic's own length, so equality tests just the file's start.
    if (ReadWholeFile(path, start, nullptr, kPsxExeMagic.size()) && start == kPsxExeMagic) return OutputKind::PsxExe;
    return OutputKind::Raw;
}

std::string_view OutputKindText(OutputKind kind) {
    switch (kind) {
        case OutputKind::PsxExe: return " (PS-X EXE)";
        case OutputKind::Disc: return " (disc image)";
        case OutputKind::Raw: break;
    }
    return {};
}

}  // namespace vexa::gui
