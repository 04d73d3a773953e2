// The journal file: "VEXAJRN1", the image size (8 bytes), the number of
// runs (4), each run as its offset (8), its length (4) and its old bytes,
// then the EDC of everything before it (4), all least significant byte first.
#include "files/disc/disc_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/disc/sector_codes.h"
#include "files/paths.h"

namespace vexa::disc {
namespace {

constexpr std::string_view kMagic = "VEXAJRN1";

void Append(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

bool Take(std::string_view& in, uint64_t& value, int bytes) {
    if (in.size() < static_cast<size_t>(bytes)) return false;
    value = 0;
    for (int i = bytes; i-- > 0;) value = value << 8 | static_cast<unsigned char>(in[i]);
    in.remove_prefix(bytes);
    return true;
}

uint32_t Checksum(std::string_view bytes) {
    return ComputeEdc(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

bool WriteAll(int fd, std::string_view bytes, uint64_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
        offset += static_cast<uint64_t>(written);
    }
    return true;
}

bool ReadAll(int fd, std::string& bytes, uint64_t offset) { return ReadExactly(fd, bytes.data(), bytes.size(), offset); }

// The directory of a path, synced so that a file created or removed in it
// stays so after a power cut.
bool SyncDirectoryOf(std::string_view path) {
    const std::string directory = DirectoryOf(NativePath(path));
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

struct Journal {
    uint64_t imageSize = 0;
    std::vector<ImageChange> runs;
};

std::string EncodeJournal(const Journal& journal) {
    std::string out(kMagic);
    Append(out, journal.imageSize, 8);
    Append(out, journal.runs.size(), 4);
    for (const ImageChange& run : journal.runs) {
        Append(out, run.offset, 8);
        Append(out, run.bytes.size(), 4);
        out += run.bytes;
    }
    Append(out, Checksum(out), 4);
    return out;
}

// False for a journal that is not complete.
bool DecodeJournal(std::string_view bytes, Journal& journal) {
    if (bytes.size() < kMagic.size() + 16 || bytes.substr(0, kMagic.size()) != kMagic) return false;
    std::string_view tail = bytes.substr(bytes.size() - 4);
    uint64_t stored = 0;
    Take(tail, stored, 4);
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    if (Checksum(body) != stored) return false;
    std::string_view in = body.substr(kMagic.size());
    uint64_t count = 0;
    if (!Take(in, journal.imageSize, 8) || !Take(in, count, 4)) return false;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t offset = 0;
        uint64_t length = 0;
        if (!Take(in, offset, 8) || !Take(in, length, 4) || in.size() < length) return false;
        if (offset > journal.imageSize || length > journal.imageSize - offset) return false;
        journal.runs.push_back({offset, std::string(in.substr(0, length))});
        in.remove_prefix(length);
    }
    return in.empty();
}

// Puts the journal's old contents back and syncs the image. A change never
// alters the image's size, so the journal's runs lie inside it.
bool RollBack(int imageFd, const Journal& journal) {
    for (const ImageChange& run : journal.runs) {
        if (!WriteAll(imageFd, run.bytes, run.offset)) return false;
    }
    return ::fsync(imageFd) == 0;
}

bool RemoveJournal(const std::string& journalPath) {
    if (::unlink(NativePath(journalPath).c_str()) != 0 && errno != ENOENT) return false;
    return SyncDirectoryOf(journalPath);
}

bool WriteJournal(const std::string& journalPath, const Journal& journal, std::string& reason) {
    const std::string bytes = EncodeJournal(journal);
    const int fd = ::open(NativePath(journalPath).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = SystemReason(journalPath, errno);
        return false;
    }
    bool done = WriteAll(fd, bytes, 0) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && !SyncDirectoryOf(journalPath)) {
        done = false;
        error = errno;
    }
    if (!done) {
        reason = SystemReason(journalPath, error);
        ::unlink(NativePath(journalPath).c_str());
    }
    return done;
}

}  // namespace

bool ReadExactly(int fd, char* bytes, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

std::string JournalPathOf(std::string_view imagePath) { return std::string(imagePath) + ".vexa-journal"; }

bool RecoverImage(int imageFd, std::string_view imagePath, Recovery& recovery, std::string& reason) {
    recovery = Recovery::NoJournal;
    const std::string journalPath = JournalPathOf(imagePath);
    std::string bytes;
    const int fd = ::open(NativePath(journalPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        reason = SystemReason(journalPath, errno);
        return false;
    }
    struct stat info {};
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (read) {
        bytes.resize(static_cast<size_t>(info.st_size));
        read = ReadAll(fd, bytes, 0);
    }
    const int error = errno;
    ::close(fd);
    if (!read) {
        reason = SystemReason(journalPath, error);
        return false;
    }
    Journal journal;
    const bool complete = DecodeJournal(bytes, journal);
    struct stat image {};
    if (::fstat(imageFd, &image) != 0) {
        reason = SystemReason(imagePath, errno);
        return false;
    }
    if (complete && journal.imageSize != static_cast<uint64_t>(image.st_size)) {
        // Not the journal of a change of this image: neither is touched.
        reason = journalPath + ": a journal for an image of another size; remove it to open the image";
        return false;
    }
    if (complete && !RollBack(imageFd, journal)) {
        reason = SystemReason(imagePath, errno);
        return false;
    }
    if (!RemoveJournal(journalPath)) {
        reason = SystemReason(journalPath, errno);
        return false;
    }
    recovery = complete ? Recovery::Restored : Recovery::Discarded;
    return true;
}

bool ChangeImage(int imageFd, std::string_view imagePath, const std::vector<ImageChange>& changes,
                 std::string& reason) {
    struct stat info {};
    if (::fstat(imageFd, &info) != 0) {
        reason = SystemReason(imagePath, errno);
        return false;
    }
    Journal journal;
    journal.imageSize = static_cast<uint64_t>(info.st_size);
    for (const ImageChange& change : changes) {
        errno = 0;
        std::string old(change.bytes.size(), '\0');
        if (change.offset + old.size() > journal.imageSize || !ReadAll(imageFd, old, change.offset)) {
            reason = SystemReason(imagePath, errno ? errno : EIO);
            return false;
        }
        journal.runs.push_back({change.offset, std::move(old)});
    }
    const std::string journalPath = JournalPathOf(imagePath);
    if (!WriteJournal(journalPath, journal, reason)) return false;
    bool written = true;
    for (const ImageChange& change : changes) {
        if (!(written = WriteAll(imageFd, change.bytes, change.offset))) break;
    }
    if (written) written = ::fsync(imageFd) == 0;
    if (!written) {
        reason = SystemReason(imagePath, errno);
        // The journal stays when the old contents cannot be put back: the
        // next command that opens the image tries again.
        if (RollBack(imageFd, journal)) RemoveJournal(journalPath);
        return false;
    }
    if (::unlink(NativePath(journalPath).c_str()) != 0 && errno != ENOENT) {
        // A journal left behind would put the old contents back at the next
        // opening, so the change is undone now and counts as failed.
        reason = SystemReason(journalPath, errno);
        if (RollBack(imageFd, journal)) RemoveJournal(journalPath);
        return false;
    }
    // Should the removal not outlast a power cut, the journal found then
    // puts the old contents back: the image is still whole.
    SyncDirectoryOf(journalPath);
    return true;
}

}  // namespace vexa::disc
