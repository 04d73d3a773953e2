// A CD image as vexa reads and patches it: an ISO (2048-byte sectors), a raw
// BIN (2352-byte sectors) or a CUE sheet with the BIN of its data track. The
// ISO 9660 file system and the CUE sheet are read through libcdio; the data
// sectors are read and rewritten here, raw sectors with new EDC and ECC.
// An open image holds an exclusive lock on its data file, and opening it
// first rolls back what an interrupted change left in its journal.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/atomic_output.h"
#include "files/disc/disc_journal.h"
#include "files/file_lock.h"

namespace vexa::disc {

enum class ImageFormat { Iso, RawBin, Cue };

// A file or directory of the ISO 9660 file system.
struct DiscEntry {
    std::string path;      // "/DIR/NAME.EXT", as on the disc, without the ";1" version
    uint32_t lsn = 0;      // its first sector
    uint32_t size = 0;     // in bytes
    bool directory = false;
    std::string parent;    // path of the directory that holds its record ("/" for the root)
};

// False when this build has no disc support (no libcdio): every opening
// then fails and says so (files/disc/disc_absent.cpp).
bool DiscSupportBuilt();

class DiscImage {
public:
    // Opens the image for reading, or for reading and writing, takes its
    // lock (waiting for other holders) and rolls back a journal it finds.
    // False with the reason. `restored` tells whether a journal was rolled back.
    bool Open(std::string_view path, bool forWriting, std::string& reason, bool* restored = nullptr);

    ImageFormat Format() const { return format_; }
    // The file that holds the data sectors (the image, or the CUE's BIN).
    const std::string& DataPath() const { return dataPath_; }
    const std::string& VolumeId() const { return volumeId_; }
    bool Raw() const { return sectorSize_ == 2352; }
    uint32_t SectorCount() const { return sectorCount_; }
    // Every file and directory, in the order of a walk from the root.
    const std::vector<DiscEntry>& Entries() const { return entries_; }

    // The entry whose path is `path` without regard to case, a leading '/'
    // or '\', '\' for '/' and a ";1" version; nothing when there is none.
    const DiscEntry* Find(std::string_view path) const;
    // The file that SYSTEM.CNF boots ("BOOT = cdrom:\NAME;1" or cdrom0:); empty with
    // the reason when there is none.
    std::string BootPath(std::string& reason) const;

    // The 2048 user data bytes of each of `count` sectors from `lsn`.
    bool ReadData(uint32_t lsn, uint32_t count, std::string& bytes, std::string& reason) const;
    // The whole contents of a file.
    bool ReadFile(const DiscEntry& entry, std::string& bytes, std::string& reason) const;
    // The data sectors whose EDC or ECC does not match (raw images only;
    // Form 2 sectors without an EDC and sectors that are not data are left out).
    bool FindBadSectors(std::vector<uint32_t>& bad, std::string& reason) const;

    // Bytes a file may hold without taking a sector of its neighbour.
    static uint64_t RoomOf(const DiscEntry& entry) { return (uint64_t{entry.size} + 2047) / 2048 * 2048; }
    // Replaces the contents of a file in place, all-or-nothing: only its
    // sectors (and, when the size changes, every directory record of it, in
    // the primary tree and in a Joliet one) are written.
    // `bytes` must fit in RoomOf(entry).
    bool ReplaceFile(const DiscEntry& entry, std::string_view bytes, std::string& reason);

private:
    bool ReadSectors(uint32_t lsn, uint32_t count, std::string& raw, std::string& reason) const;
    uint64_t OffsetOf(uint32_t lsn) const { return dataOffset_ + uint64_t{lsn} * sectorSize_; }
    // The changed sectors of a file's new contents, and of its directory record.
    bool SectorChanges(const DiscEntry& entry, std::string_view bytes, std::vector<ImageChange>& changes,
                       std::string& reason) const;
    bool RecordChanges(const DiscEntry& entry, uint32_t size, std::vector<ImageChange>& changes,
                       std::string& reason) const;
    bool PatchTree(uint32_t rootLsn, uint32_t rootSize, const DiscEntry& entry, uint32_t size,
                   std::map<uint32_t, std::string>& patched, size_t& found, std::string& reason) const;
    // Where the sectors lie, then the file system.
    bool ReadLayout(std::string& reason);
    bool ReadFileSystem(std::string& reason);

    ImageFormat format_ = ImageFormat::Iso;
    std::string path_;
    std::string dataPath_;
    std::string volumeId_;
    uint32_t sectorSize_ = 2048;
    uint64_t dataOffset_ = 0;
    uint32_t sectorCount_ = 0;
    std::vector<DiscEntry> entries_;
    FileHandle file_;
    FileLock lock_;
};

// "ISO", "BIN" or "CUE" with the sector size, for listings.
constexpr std::string_view FormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Iso: return "ISO (2048-byte sectors)";
        case ImageFormat::RawBin: return "BIN (2352-byte raw sectors)";
        case ImageFormat::Cue: return "CUE sheet with a BIN (2352-byte raw sectors)";
    }
    return {};
}

// Where a raw image's data sectors begin: the first sync pattern whose
// header says LSN 0. Nothing when the file has none in its first sectors.
std::optional<uint64_t> FindRawStart(int fd);

}  // namespace vexa::disc
