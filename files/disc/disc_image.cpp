// Opening and patching CD images: libcdio reads the CUE sheet and libiso9660
// the file system; sectors are read and written through the data file.
#include "files/disc/disc_image.h"

#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "files/disc/iso_layout.h"
#include "files/disc/sector_codes.h"
#include "files/little_endian.h"
#include "files/paths.h"
#include "isa/ascii_case.h"

namespace vexa::disc {
namespace {

constexpr uint32_t kIsoSectorSize = kUserDataSize;
// The most volume descriptors looked at before giving up on a terminator.
constexpr uint32_t kMaxDescriptors = 64;

// Upper case, '/' separators, one leading '/', no version.
std::string NormalisedPath(std::string_view path) {
    std::string out = "/";
    for (char c : path) {
        c = c == '\\' ? '/' : UpperAscii(c);
        if (c == '/' && out.back() == '/') continue;
        out.push_back(c);
    }
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    const size_t version = out.rfind(';');
    if (version != std::string::npos && version > out.rfind('/')) out.erase(version);
    // A name without an extension is kept as "NAME." by some mastering tools.
    if (out.size() > 1 && out.back() == '.') out.pop_back();
    return out;
}

std::string WithoutVersion(const char* name) {
    std::string text(name);
    const size_t version = text.rfind(';');
    if (version != std::string::npos) text.erase(version);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// The length of the CD-ROM device that starts a boot path: "cdrom:" or
// "cdrom0:" in any case; 0 when there is none.
size_t DeviceLength(std::string_view value) {
    constexpr std::string_view kDevices[] = {"CDROM:", "CDROM0:"};
    for (std::string_view device : kDevices) {
        if (UpperAscii(value.substr(0, device.size())) == device) return device.size();
    }
    return 0;
}

struct IsoCloser {
    void operator()(iso9660_t* iso) const { iso9660_close(iso); }
};
struct CdioCloser {
    void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};

// libcdio says what it finds wrong on standard error by itself; the reason
// of a failed opening says it here instead, once.
void QuietLibcdio() {
    cdio_log_set_handler([](cdio_log_level_t, const char*) {});
}

// Walks the directory tree depth first; the libcdio list is freed as it goes.
// A directory whose extent was walked already (a crafted image may point a
// directory at its own or an ancestor's) is listed but not entered again.
// A directory is read only when its extent lies within the image: libiso9660
// allocates the size its record gives before it reads the sectors, so a
// crafted size would otherwise ask for gigabytes.
bool DirectoryFits(uint64_t lsn, uint64_t size, uint32_t sectorCount) {
    const uint64_t sectors = (size + kIsoSectorSize - 1) / kIsoSectorSize;
    return lsn < sectorCount && sectors <= sectorCount - lsn;
}

void Walk(iso9660_t* iso, const std::string& directory, std::vector<DiscEntry>& entries, int depth,
          std::set<uint32_t>& walked, uint32_t sectorCount) {
    if (depth > 64) return;
    CdioList_t* list = iso9660_ifs_readdir(iso, directory.c_str());
    if (!list) return;
    std::vector<DiscEntry> found;
    for (CdioListNode_t* node = _cdio_list_begin(list); node; node = _cdio_list_node_next(node)) {
        const auto* stat = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
        const std::string name = WithoutVersion(stat->filename);
        if (name == ".") walked.insert(static_cast<uint32_t>(stat->lsn));
        if (name == "." || name == ".." || name.empty()) continue;
        DiscEntry entry;
        entry.path = (directory == "/" ? "/" : directory + "/") + name;
        entry.lsn = static_cast<uint32_t>(stat->lsn);
        entry.size = stat->size;
        entry.directory = stat->type == iso9660_stat_s::_STAT_DIR;
        entry.parent = directory;
        found.push_back(std::move(entry));
    }
    iso9660_filelist_free(list);
    for (DiscEntry& entry : found) {
        const bool directory = entry.directory;
        const std::string path = entry.path;
        const uint32_t lsn = entry.lsn;
        entries.push_back(std::move(entry));
        const bool fits = DirectoryFits(lsn, entries.back().size, sectorCount);
        if (directory && fits && walked.insert(lsn).second) Walk(iso, path, entries, depth + 1, walked, sectorCount);
    }
}

}  // namespace

bool DiscSupportBuilt() { return true; }

std::optional<uint64_t> FindRawStart(int fd) {
    std::string head(16 * kRawSectorSize, '\0');
    ssize_t got = 0;
    do {
        got = ::pread(fd, head.data(), head.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return std::nullopt;
    head.resize(static_cast<size_t>(got));
    for (size_t at = 0; at + kRawSectorSize <= head.size(); ++at) {
        const auto* sector = reinterpret_cast<const uint8_t*>(head.data() + at);
        if (!HasSync(sector)) continue;
        const int64_t lsn = HeaderLsn(sector);
        if (lsn < 0 || static_cast<uint64_t>(lsn) * kRawSectorSize > at) continue;
        return at - static_cast<uint64_t>(lsn) * kRawSectorSize;
    }
    return std::nullopt;
}

bool DiscImage::Open(std::string_view path, bool forWriting, std::string& reason, bool* restored) {
    path_.assign(path);
    dataPath_ = path_;
    format_ = ImageFormat::Iso;
    if (path.size() >= 4) {
        const std::string extension = UpperAscii(path.substr(path.size() - 4));
        if (extension == ".CUE") format_ = ImageFormat::Cue;
        if (extension == ".BIN") format_ = ImageFormat::RawBin;
    }
    QuietLibcdio();
    if (format_ == ImageFormat::Cue) {
        // The CUE sheet is read by libcdio; its data track must be its first
        // track, in a BIN of its own that starts with it.
        // A FIFO or a device is refused before libcdio would wait on it.
        uint64_t cueSize = 0;
        if (!MeasureFile(path, cueSize, &reason)) return false;
        std::unique_ptr<CdIo_t, CdioCloser> cdio(cdio_open_cue(NativePath(path).c_str()));
        const char* source = cdio ? cdio_get_arg(cdio.get(), "source") : nullptr;
        if (!source) {
            reason = path_ + ": not a CUE sheet that libcdio can read";
            return false;
        }
        const track_t first = cdio_get_first_track_num(cdio.get());
        const track_format_t kind = cdio_get_track_format(cdio.get(), first);
        if (kind != TRACK_FORMAT_XA && kind != TRACK_FORMAT_DATA && kind != TRACK_FORMAT_PSX) {
            reason = path_ + ": its first track is not a data track";
            return false;
        }
        // libcdio names the BIN as the CUE sheet does, beside the sheet.
        dataPath_ = source;
    }

    struct stat info {};
    // Without waiting for a writer, should the name be a FIFO.
    const int fd = ::open(NativePath(dataPath_).c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = SystemReason(dataPath_, errno);
        return false;
    }
    file_ = FileHandle(fd);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = dataPath_ + ": not a regular file";
        return false;
    }
    // Other vexa processes that change or read this image wait here.
    if (!lock_.Lock(fd, dataPath_, reason)) return false;
    if (::access(NativePath(JournalPathOf(dataPath_)).c_str(), F_OK) == 0) {
        if (!forWriting) {
            // Rolling back needs to write: the image is opened again for it
            // and locked before the first descriptor lets go.
            const int writer = ::open(NativePath(dataPath_).c_str(), O_RDWR | O_CLOEXEC);
            if (writer < 0) {
                reason = SystemReason(dataPath_, errno) + " (it has a journal to roll back)";
                return false;
            }
            FileHandle reader = std::move(file_);
            lock_.Unlock();
            file_ = FileHandle(writer);
            if (!lock_.Lock(writer, dataPath_, reason)) return false;
        }
        Recovery recovery = Recovery::NoJournal;
        if (!RecoverImage(file_.Get(), dataPath_, recovery, reason)) return false;
        if (restored) *restored = recovery == Recovery::Restored;
    }
    return ReadLayout(reason);
}

bool DiscImage::ReadLayout(std::string& reason) {
    struct stat info {};
    if (::fstat(file_.Get(), &info) != 0) {
        reason = SystemReason(dataPath_, errno);
        return false;
    }
    if (format_ != ImageFormat::Iso) {
        sectorSize_ = kRawSectorSize;
        const std::optional<uint64_t> start = FindRawStart(file_.Get());
        if (!start) {
            reason = dataPath_ + ": no raw data sector with a sync pattern at its start";
            return false;
        }
        dataOffset_ = *start;
    }
    const uint64_t usable = static_cast<uint64_t>(info.st_size) - dataOffset_;
    sectorCount_ = static_cast<uint32_t>(std::min<uint64_t>(usable / sectorSize_, UINT32_MAX));
    return ReadFileSystem(reason);
}

bool DiscImage::ReadFileSystem(std::string& reason) {
    const std::string native = NativePath(dataPath_);
    std::unique_ptr<iso9660_t, IsoCloser> iso(Raw() ? iso9660_open_fuzzy(native.c_str(), 20)
                                                    : iso9660_open(native.c_str()));
    if (!iso) {
        reason = dataPath_ + ": libiso9660 finds no ISO 9660 file system in it";
        return false;
    }
    char* volume = nullptr;
    if (iso9660_ifs_get_volume_id(iso.get(), &volume) && volume) {
        volumeId_ = volume;
        while (!volumeId_.empty() && volumeId_.back() == ' ') volumeId_.pop_back();
    }
    std::free(volume);
    entries_.clear();
    std::set<uint32_t> walked;
    iso9660_stat_t* root = iso9660_ifs_stat(iso.get(), "/");
    const bool rootFits = root && DirectoryFits(root->lsn, root->size, sectorCount_);
    iso9660_stat_free(root);
    if (!rootFits) {
        reason = dataPath_ + ": the root directory of its ISO 9660 file system lies outside the image";
        return false;
    }
    Walk(iso.get(), "/", entries_, 0, walked, sectorCount_);
    return true;
}

const DiscEntry* DiscImage::Find(std::string_view path) const {
    const std::string wanted = NormalisedPath(path);
    for (const DiscEntry& entry : entries_) {
        if (NormalisedPath(entry.path) == wanted) return &entry;
    }
    return nullptr;
}

std::string DiscImage::BootPath(std::string& reason) const {
    const DiscEntry* cnf = Find("/SYSTEM.CNF");
    std::string text;
    if (!cnf || cnf->directory) {
        reason = path_ + ": no SYSTEM.CNF names a boot file";
        return {};
    }
    if (!ReadFile(*cnf, text, reason)) return {};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string key;
        for (char c : line.substr(0, equals)) {
            if (c != ' ' && c != '\t') key.push_back(UpperAscii(c));
        }
        if (key != "BOOT") continue;
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        value.remove_prefix(DeviceLength(value));
        const std::string boot = NormalisedPath(value);
        if (boot == "/") break;
        if (const DiscEntry* entry = Find(boot)) return entry->path;
        reason = path_ + ": SYSTEM.CNF boots " + std::string(value) + ", which is not on the disc";
        return {};
    }
    reason = path_ + ": SYSTEM.CNF has no BOOT line";
    return {};
}

bool DiscImage::ReadSectors(uint32_t lsn, uint32_t count, std::string& raw, std::string& reason) const {
    if (uint64_t{lsn} + count > sectorCount_) {
        reason = dataPath_ + ": sector " + std::to_string(uint64_t{lsn} + count - 1) + " is past the end of the image";
        return false;
    }
    raw.resize(size_t{count} * sectorSize_);
    if (!ReadExactly(file_.Get(), raw.data(), raw.size(), OffsetOf(lsn))) {
        reason = SystemReason(dataPath_, errno);
        return false;
    }
    return true;
}

bool DiscImage::ReadData(uint32_t lsn, uint32_t count, std::string& bytes, std::string& reason) const {
    // An ISO's sectors are the data, read into the caller's buffer as it is.
    if (!Raw()) return ReadSectors(lsn, count, bytes, reason);
    std::string raw;
    if (!ReadSectors(lsn, count, raw, reason)) return false;
    bytes.clear();
    bytes.reserve(size_t{count} * kUserDataSize);
    for (uint32_t i = 0; i < count; ++i) {
        const auto* sector = reinterpret_cast<const uint8_t*>(raw.data() + size_t{i} * kRawSectorSize);
        const SectorKind kind = KindOf(sector);
        if (kind != SectorKind::Mode1 && kind != SectorKind::Mode2Form1) {
            reason = dataPath_ + ": sector " + std::to_string(lsn + i) + " is not a Mode 1 or Mode 2 Form 1 data sector";
            return false;
        }
        const uint32_t data = kind == SectorKind::Mode1 ? kMode1DataOffset : kForm1DataOffset;
        bytes.append(raw, size_t{i} * kRawSectorSize + data, kUserDataSize);
    }
    return true;
}

bool DiscImage::ReadFile(const DiscEntry& entry, std::string& bytes, std::string& reason) const {
    const uint32_t sectors = static_cast<uint32_t>(RoomOf(entry) / kUserDataSize);
    if (!ReadData(entry.lsn, sectors, bytes, reason)) return false;
    bytes.resize(entry.size);
    return true;
}

bool DiscImage::FindBadSectors(std::vector<uint32_t>& bad, std::string& reason) const {
    if (!Raw()) return true;
    constexpr uint32_t kBatch = 512;
    std::string raw;
    for (uint32_t lsn = 0; lsn < sectorCount_; lsn += kBatch) {
        const uint32_t count = std::min(kBatch, sectorCount_ - lsn);
        if (!ReadSectors(lsn, count, raw, reason)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const auto* sector = reinterpret_cast<const uint8_t*>(raw.data() + size_t{i} * kRawSectorSize);
            // Audio and whatever is not a data sector has no codes to check.
            if (KindOf(sector) == SectorKind::Other) continue;
            if (!SectorCodesValid(sector)) bad.push_back(lsn + i);
        }
    }
    return true;
}

bool DiscImage::SectorChanges(const DiscEntry& entry, std::string_view bytes, std::vector<ImageChange>& changes,
                              std::string& reason) const {
    const uint32_t sectors = static_cast<uint32_t>(RoomOf(entry) / kUserDataSize);
    std::string raw;
    if (!ReadSectors(entry.lsn, sectors, raw, reason)) return false;
    for (uint32_t i = 0; i < sectors; ++i) {
        std::string data(bytes.substr(std::min<size_t>(bytes.size(), size_t{i} * kUserDataSize), kUserDataSize));
        std::string sector = raw.substr(size_t{i} * sectorSize_, sectorSize_);
        auto* s = reinterpret_cast<uint8_t*>(sector.data());
        uint32_t dataOffset = 0;
        if (Raw()) {
            const SectorKind kind = KindOf(s);
            if (kind != SectorKind::Mode1 && kind != SectorKind::Mode2Form1) {
                reason = dataPath_ + ": sector " + std::to_string(entry.lsn + i) +
                         " of the file is not a Mode 1 or Mode 2 Form 1 data sector";
                return false;
            }
            if (HeaderLsn(s) != int64_t{entry.lsn} + i) {
                reason = dataPath_ + ": sector " + std::to_string(entry.lsn + i) + " has the address of another sector";
                return false;
            }
            dataOffset = kind == SectorKind::Mode1 ? kMode1DataOffset : kForm1DataOffset;
        }
        // What lies past the end of the file in its last sector is kept.
        const std::string_view old(sector.data() + dataOffset, kUserDataSize);
        if (data.size() < kUserDataSize) data.append(old.substr(data.size()));
        if (data == old) continue;
        sector.replace(dataOffset, kUserDataSize, data);
        if (Raw()) FillSectorCodes(s);
        changes.push_back({OffsetOf(entry.lsn + i), std::move(sector)});
    }
    return true;
}

// Every directory record that names the file's extent with its old size:
// in the primary tree and in each supplementary one (a Joliet tree, whose
// names are UCS-2), all of them get the new data length in both byte orders.
bool DiscImage::RecordChanges(const DiscEntry& entry, uint32_t size, std::vector<ImageChange>& changes,
                              std::string& reason) const {
    std::map<uint32_t, std::string> patched;  // directory sectors with new records, by LSN
    bool inPrimary = false;
    for (uint32_t lsn = kFirstDescriptor; lsn < sectorCount_ && lsn < kFirstDescriptor + kMaxDescriptors; ++lsn) {
        std::string descriptor;
        if (!ReadData(lsn, 1, descriptor, reason)) return false;
        const auto type = static_cast<uint8_t>(descriptor[0]);
        if (descriptor.compare(1, 5, "CD001") != 0 || type == kTerminatorDescriptor) break;
        if (type != kPrimaryDescriptor && type != kSupplementaryDescriptor) continue;
        const auto* root = reinterpret_cast<const uint8_t*>(descriptor.data() + kDescriptorRoot);
        size_t found = 0;
        // Both-byte-order fields: the little-endian half comes first.
        const uint32_t rootLsn = ReadLittleEndian32(root + kRecordExtent);
        const uint32_t rootSize = ReadLittleEndian32(root + kRecordSize);
        if (!PatchTree(rootLsn, rootSize, entry, size, patched, found, reason)) return false;
        inPrimary = inPrimary || (type == kPrimaryDescriptor && found > 0);
    }
    if (!inPrimary) {
        reason = path_ + ": the directory record of " + entry.path + " is not found";
        return false;
    }
    for (const auto& [lsn, data] : patched) {
        const DiscEntry holder{{}, lsn, kUserDataSize, true, {}};
        if (!SectorChanges(holder, data, changes, reason)) return false;
    }
    return true;
}

// Walks one directory tree from its root; each directory extent is read once
// and only when it lies within the image, so a crafted tree that loops or
// points outside ends the walk instead of running it away.
bool DiscImage::PatchTree(uint32_t rootLsn, uint32_t rootSize, const DiscEntry& entry, uint32_t size,
                          std::map<uint32_t, std::string>& patched, size_t& found, std::string& reason) const {
    std::vector<std::pair<uint32_t, uint32_t>> pending = {{rootLsn, rootSize}};
    std::set<uint32_t> walked;
    while (!pending.empty()) {
        const auto [lsn, length] = pending.back();
        pending.pop_back();
        if (!DirectoryFits(lsn, length, sectorCount_) || !walked.insert(lsn).second) continue;
        const uint32_t sectors = (length + kUserDataSize - 1) / kUserDataSize;
        std::string data;
        if (!ReadData(lsn, sectors, data, reason)) return false;
        for (uint32_t at = 0; at + kRecordName < data.size();) {
            const uint32_t sectorEnd = (at / kUserDataSize + 1) * kUserDataSize;
            const auto* record = reinterpret_cast<const uint8_t*>(data.data() + at);
            const uint32_t recordLength = record[0];
            // Records do not cross a sector: a zero length pads to the next one.
            if (recordLength <= kRecordName || at + recordLength > sectorEnd) {
                at = sectorEnd;
                continue;
            }
            const uint32_t extent = ReadLittleEndian32(record + kRecordExtent);
            const uint32_t dataLength = ReadLittleEndian32(record + kRecordSize);
            const bool isDirectory = (record[kRecordFlags] & kFlagDirectory) != 0;
            const bool selfOrParent = record[kRecordNameLength] == 1 && record[kRecordName] <= 1;
            if (isDirectory && !selfOrParent) pending.emplace_back(extent, dataLength);
            if (!isDirectory && extent == entry.lsn && dataLength == entry.size) {
                const uint32_t sector = lsn + at / kUserDataSize;
                auto [copy, added] = patched.try_emplace(sector);
                if (added) copy->second = data.substr(sectorEnd - kUserDataSize, kUserDataSize);
                char* fields = copy->second.data() + at % kUserDataSize + kRecordSize;
                for (int b = 0; b < 4; ++b) {
                    fields[b] = static_cast<char>(size >> (8 * b));
                    fields[7 - b] = static_cast<char>(size >> (8 * b));
                }
                ++found;
            }
            at += recordLength;
        }
    }
    return true;
}

bool DiscImage::ReplaceFile(const DiscEntry& entry, std::string_view bytes, std::string& reason) {
    if (bytes.size() > RoomOf(entry)) {
        reason = path_ + ": " + entry.path + " has room for " + std::to_string(RoomOf(entry)) + " bytes";
        return false;
    }
    std::vector<ImageChange> changes;
    if (!SectorChanges(entry, bytes, changes, reason)) return false;
    if (bytes.size() != entry.size &&
        !RecordChanges(entry, static_cast<uint32_t>(bytes.size()), changes, reason)) {
        return false;
    }
    if (!changes.empty() && !ChangeImage(file_.Get(), dataPath_, changes, reason)) return false;
    // Every name whose record was rewritten (`entry` may be one of them).
    const uint32_t lsn = entry.lsn;
    const uint32_t oldSize = entry.size;
    for (DiscEntry& listed : entries_) {
        if (!listed.directory && listed.lsn == lsn && listed.size == oldSize) {
            listed.size = static_cast<uint32_t>(bytes.size());
        }
    }
    return true;
}

}  // namespace vexa::disc
