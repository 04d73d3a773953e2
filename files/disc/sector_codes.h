// The error-detection and correction codes of raw CD-ROM sectors (2352 bytes:
// sync, header, for Mode 2 a subheader, user data, EDC, P and Q parity), and
// the layout of such a sector.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa::disc {

constexpr uint32_t kRawSectorSize = 2352;
constexpr uint32_t kUserDataSize = 2048;
constexpr uint32_t kHeaderOffset = 12;
constexpr uint32_t kSubheaderOffset = 16;
constexpr uint32_t kMode1DataOffset = 16;
constexpr uint32_t kForm1DataOffset = 24;
constexpr uint32_t kForm2DataSize = 2324;
// Sectors before LSN 0 on the disc: the header's address is LSN + 150.
constexpr uint32_t kLeadInSectors = 150;

// Subheader submode bits (the third byte of the subheader).
constexpr uint8_t kSubmodeEndOfRecord = 0x01;
constexpr uint8_t kSubmodeData = 0x08;
constexpr uint8_t kSubmodeForm2 = 0x20;
constexpr uint8_t kSubmodeEndOfFile = 0x80;

// The 12 sync bytes every raw data sector starts with.
bool HasSync(const uint8_t* sector);

enum class SectorKind { Mode1, Mode2Form1, Mode2Form2, Other };

// From the header's mode byte and, for Mode 2, the subheader's form bit.
SectorKind KindOf(const uint8_t* sector);

// The CRC of the EDC field over `size` bytes.
uint32_t ComputeEdc(const uint8_t* bytes, uint32_t size);

// Writes the EDC and the P and Q parity of a Mode 1 or Mode 2 Form 1 sector
// from its header, subheader and data; a Form 2 sector gets its EDC only.
// Sync, header and subheader must be in place. Other sectors are left alone.
void FillSectorCodes(uint8_t* sector);

// True when the stored EDC (and for Form 1 and Mode 1 the P and Q parity)
// match the sector's contents. A Form 2 sector whose EDC is zero has none.
bool SectorCodesValid(const uint8_t* sector);

// The header bytes for a sector address: minute, second, frame in BCD of
// LSN + 150, then the mode.
void WriteSectorHeader(uint8_t* sector, uint32_t lsn, uint8_t mode);
// The LSN that the header's address stands for.
int64_t HeaderLsn(const uint8_t* sector);

}  // namespace vexa::disc
