// Raw images from ISO images.
#include "files/disc/raw_image.h"

#include <algorithm>
#include <set>

#include "files/disc/disc_image.h"
#include "files/disc/iso_layout.h"
#include "files/disc/sector_codes.h"
#include "files/little_endian.h"

namespace vexa::disc {
namespace {

// The LSNs of the last sectors of the files, the directories and the volume
// descriptor set.
std::set<uint32_t> LastSectors(const DiscImage& iso, std::string& reason, bool& ok) {
    std::set<uint32_t> last;
    ok = true;
    for (const DiscEntry& entry : iso.Entries()) {
        const uint64_t room = DiscImage::RoomOf(entry);
        if (room != 0) last.insert(entry.lsn + static_cast<uint32_t>(room / kUserDataSize) - 1);
    }
    for (uint32_t lsn = kFirstDescriptor; lsn < iso.SectorCount(); ++lsn) {
        std::string descriptor;
        if (!iso.ReadData(lsn, 1, descriptor, reason)) {
            ok = false;
            break;
        }
        if (descriptor.compare(1, 5, "CD001") != 0) break;
        if (static_cast<uint8_t>(descriptor[0]) == kTerminatorDescriptor) {
            last.insert(lsn);
            break;
        }
    }
    return last;
}

}  // namespace

bool WriteRawImage(const DiscImage& iso, const PieceWriter& write, std::string& reason) {
    if (iso.Raw()) {
        reason = iso.DataPath() + ": already a raw image";
        return false;
    }
    bool ok = true;
    std::set<uint32_t> last = LastSectors(iso, reason, ok);
    if (!ok) return false;
    // The root directory is no entry of the listing: its extent is in the
    // primary volume descriptor.
    std::string pvd;
    if (!iso.ReadData(kFirstDescriptor, 1, pvd, reason)) return false;
    {
        const auto* root = reinterpret_cast<const uint8_t*>(pvd.data() + kDescriptorRoot);
        // Both-byte-order fields: the little-endian half comes first.
        const uint32_t lsn = ReadLittleEndian32(root + kRecordExtent);
        const uint32_t size = ReadLittleEndian32(root + kRecordSize);
        if (size != 0) last.insert(lsn + (size + kUserDataSize - 1) / kUserDataSize - 1);
    }
    // A run of sectors is read and written at a time; both buffers are kept
    // from one run to the next.
    constexpr uint32_t kRun = 512;
    std::string data;
    std::string raw;
    for (uint32_t first = 0; first < iso.SectorCount(); first += kRun) {
        const uint32_t count = std::min(kRun, iso.SectorCount() - first);
        if (!iso.ReadData(first, count, data, reason)) return false;
        raw.assign(size_t{count} * kRawSectorSize, '\0');
        for (uint32_t lsn = first; lsn < first + count; ++lsn) {
            auto* sector = reinterpret_cast<uint8_t*>(raw.data() + size_t{lsn - first} * kRawSectorSize);
            WriteSectorHeader(sector, lsn, 2);
            uint8_t submode = kSubmodeData;
            if (last.count(lsn)) submode |= kSubmodeEndOfRecord | kSubmodeEndOfFile;
            for (uint32_t copy = 0; copy < 2; ++copy) sector[kSubheaderOffset + 4 * copy + 2] = submode;
            data.copy(reinterpret_cast<char*>(sector + kForm1DataOffset), kUserDataSize,
                      size_t{lsn - first} * kUserDataSize);
            FillSectorCodes(sector);
        }
        if (!write(raw, reason)) return false;
    }
    return true;
}

bool MakeRawImage(const DiscImage& iso, std::string& bin, std::string& reason) {
    bin.clear();
    return WriteRawImage(
        iso,
        [&bin](std::string_view piece, std::string&) {
            bin.append(piece);
            return true;
        },
        reason);
}

std::string RawCueSheet(std::string_view binName) {
    return "FILE \"" + std::string(binName) + "\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
}

}  // namespace vexa::disc
