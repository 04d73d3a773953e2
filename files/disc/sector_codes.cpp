// EDC: a 32-bit CRC with the polynomial (x^16 + x^15 + x^2 + 1)(x^16 + x^2 +
// x + 1), least significant bit first. P and Q: Reed-Solomon product code
// over GF(2^8) (x^8 + x^4 + x^3 + x^2 + 1) on the bytes from the header on,
// each of the two bytes of a 16-bit word in its own plane; for Mode 2 the
// header counts as zero.
#include "files/disc/sector_codes.h"

#include <array>
#include <cstring>

#include "files/little_endian.h"

namespace vexa::disc {
namespace {

constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

constexpr uint32_t kEdcOffsetMode1 = 2064;
constexpr uint32_t kEdcOffsetForm1 = 2072;
constexpr uint32_t kEdcOffsetForm2 = 2348;
constexpr uint32_t kPParityOffset = 2076;
constexpr uint32_t kQParityOffset = 2248;

struct Tables {
    std::array<uint32_t, 256> edc{};
    std::array<uint8_t, 256> times2{};     // multiplication by alpha
    std::array<uint8_t, 256> divide3{};    // division by alpha + 1
};

constexpr Tables MakeTables() {
    Tables t;
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t edc = i;
        for (int bit = 0; bit < 8; ++bit) edc = (edc >> 1) ^ ((edc & 1) ? 0xD8018001u : 0u);
        t.edc[i] = edc;
        const uint32_t doubled = (i << 1) ^ ((i & 0x80) ? 0x11Du : 0u);
        t.times2[i] = static_cast<uint8_t>(doubled);
        t.divide3[i ^ doubled] = static_cast<uint8_t>(i);
    }
    return t;
}

constexpr Tables kTables = MakeTables();

void WriteLittle32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// One family of parity vectors over the bytes from the header (`codeword`,
// 2340 bytes with the P parity when Q is made). Vector `major` starts at
// byte (major / 2) * majorStep + major % 2 and takes `minorCount` bytes
// `minorStep` apart, wrapping at majorCount * minorCount; its two parity
// bytes go to parity[major] and parity[major + majorCount].
void ComputeParity(const uint8_t* codeword, uint32_t majorCount, uint32_t minorCount, uint32_t majorStep,
                   uint32_t minorStep, uint8_t* parity) {
    const uint32_t size = majorCount * minorCount;
    for (uint32_t major = 0; major < majorCount; ++major) {
        uint32_t index = (major >> 1) * majorStep + (major & 1);
        uint8_t weighted = 0;
        uint8_t plain = 0;
        for (uint32_t minor = 0; minor < minorCount; ++minor) {
            const uint8_t byte = codeword[index];
            index += minorStep;
            if (index >= size) index -= size;
            weighted = kTables.times2[weighted ^ byte];
            plain ^= byte;
        }
        weighted = kTables.divide3[kTables.times2[weighted] ^ plain];
        parity[major] = weighted;
        parity[major + majorCount] = weighted ^ plain;
    }
}

// P and Q parity into `sector`, the header taken as zero when asked.
void ComputeEcc(uint8_t* sector, bool zeroHeader) {
    uint8_t saved[4];
    std::memcpy(saved, sector + kHeaderOffset, 4);
    if (zeroHeader) std::memset(sector + kHeaderOffset, 0, 4);
    ComputeParity(sector + kHeaderOffset, 86, 24, 2, 86, sector + kPParityOffset);
    ComputeParity(sector + kHeaderOffset, 52, 43, 86, 88, sector + kQParityOffset);
    std::memcpy(sector + kHeaderOffset, saved, 4);
}

uint8_t Bcd(uint32_t value) { return static_cast<uint8_t>((value / 10) << 4 | (value % 10)); }

int FromBcd(uint8_t value) {
    if ((value >> 4) > 9 || (value & 0xF) > 9) return -1;
    return (value >> 4) * 10 + (value & 0xF);
}

}  // namespace

bool HasSync(const uint8_t* sector) { return std::memcmp(sector, kSync, sizeof kSync) == 0; }

SectorKind KindOf(const uint8_t* sector) {
    if (!HasSync(sector)) return SectorKind::Other;
    const uint8_t mode = sector[kHeaderOffset + 3];
    if (mode == 1) return SectorKind::Mode1;
    if (mode != 2) return SectorKind::Other;
    return (sector[kSubheaderOffset + 2] & kSubmodeForm2) ? SectorKind::Mode2Form2 : SectorKind::Mode2Form1;
}

uint32_t ComputeEdc(const uint8_t* bytes, uint32_t size) {
    uint32_t edc = 0;
    for (uint32_t i = 0; i < size; ++i) edc = (edc >> 8) ^ kTables.edc[(edc ^ bytes[i]) & 0xFF];
    return edc;
}

void FillSectorCodes(uint8_t* sector) {
    switch (KindOf(sector)) {
        case SectorKind::Mode1:
            WriteLittle32(sector + kEdcOffsetMode1, ComputeEdc(sector, kEdcOffsetMode1));
            std::memset(sector + kEdcOffsetMode1 + 4, 0, 8);
            ComputeEcc(sector, false);
            break;
        case SectorKind::Mode2Form1:
            WriteLittle32(sector + kEdcOffsetForm1, ComputeEdc(sector + kSubheaderOffset, kEdcOffsetForm1 - kSubheaderOffset));
            ComputeEcc(sector, true);
            break;
        case SectorKind::Mode2Form2:
            WriteLittle32(sector + kEdcOffsetForm2, ComputeEdc(sector + kSubheaderOffset, kEdcOffsetForm2 - kSubheaderOffset));
            break;
        case SectorKind::Other: break;
    }
}

bool SectorCodesValid(const uint8_t* sector) {
    uint8_t copy[kRawSectorSize];
    std::memcpy(copy, sector, kRawSectorSize);
    const SectorKind kind = KindOf(sector);
    if (kind == SectorKind::Other) return false;
    if (kind == SectorKind::Mode2Form2 && ReadLittleEndian32(sector + kEdcOffsetForm2) == 0) return true;
    FillSectorCodes(copy);
    return std::memcmp(copy, sector, kRawSectorSize) == 0;
}

void WriteSectorHeader(uint8_t* sector, uint32_t lsn, uint8_t mode) {
    std::memcpy(sector, kSync, sizeof kSync);
    const uint32_t address = lsn + kLeadInSectors;
    sector[kHeaderOffset] = Bcd(address / (75 * 60));
    sector[kHeaderOffset + 1] = Bcd(address / 75 % 60);
    sector[kHeaderOffset + 2] = Bcd(address % 75);
    sector[kHeaderOffset + 3] = mode;
}

int64_t HeaderLsn(const uint8_t* sector) {
    const int minute = FromBcd(sector[kHeaderOffset]);
    const int second = FromBcd(sector[kHeaderOffset + 1]);
    const int frame = FromBcd(sector[kHeaderOffset + 2]);
    if (minute < 0 || second < 0 || frame < 0) return -1;
    return (int64_t{minute} * 60 + second) * 75 + frame - kLeadInSectors;
}

}  // namespace vexa::disc
