// All-or-nothing output files on Linux: O_TMPFILE, reflink or in-kernel
// copies, fsync and rename.
#include "files/atomic_output.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

#include "files/paths.h"
#include "files/write_sequence.h"

namespace vexa {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

int FileHandle::Release() {
    const int fd = fd_;
    fd_ = kNoFile;
    return fd;
}

bool OutputTarget::OpenDirectory(const std::string& file, std::string& reason) {
    const std::string directory = DirectoryOf(file);
    name_ = FileNameOf(file);
    if (name_.empty() || name_ == "." || name_ == "..") {
        reason = SystemReason(path_, EISDIR);
        return false;
    }
    directory_ = FileHandle(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory_.IsOpen()) {
        reason = SystemReason(path_, errno);
        return false;
    }
    return true;
}

bool OutputTarget::OpenStandardOutput(bool mustExist, std::string& reason) {
    path_.assign(kStandardOutputName);
    // An insert reads what it changes, and the standard output cannot be read.
    if (mustExist) {
        reason = path_ + ": cannot be read for an insert";
        return false;
    }
    file_ = FileHandle(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!file_.IsOpen() || ::fstat(file_.Get(), &info_) != 0) {
        reason = SystemReason(path_, errno);
        return false;
    }
    kind_ = Kind::WriteThrough;
    identity_ = IdentityFrom(info_);
    return true;
}

bool OutputTarget::Open(std::string_view path, bool mustExist, std::string& reason) {
    if (path == kStandardOutputPath) return OpenStandardOutput(mustExist, reason);
    path_.assign(path);
    const std::string native = NativePath(path);
    if (native.empty()) {
        reason = SystemReason(path_, ENOENT);
        return false;
    }
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0) {
        const int error = errno;
        if (error != ENOENT || mustExist) {
            reason = SystemReason(path_, error);
            return false;
        }
        // A new file (or a link to nothing, which the new file replaces).
        kind_ = Kind::New;
        if (!OpenDirectory(native, reason)) return false;
        struct stat directory {};
        if (::fstat(directory_.Get(), &directory) != 0) {
            reason = SystemReason(path_, errno);
            return false;
        }
        identity_ = IdentityFrom(directory, name_);
        // A file that cannot be made there is a file that cannot be opened,
        // not a write that fails once the build is done.
        if (::faccessat(directory_.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
            reason = SystemReason(path_, errno);
            return false;
        }
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        reason = SystemReason(path_, EISDIR);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        // A device or a FIFO. O_NONBLOCK makes a FIFO without a reader fail
        // at once instead of waiting for one; the writes then block as usual.
        file_ = FileHandle(::open(native.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!file_.IsOpen()) {
            const int error = errno;
            reason = S_ISFIFO(info.st_mode) && error == ENXIO ? path_ + ": no process reads the FIFO"
                                                               : SystemReason(path_, error);
            return false;
        }
        const int flags = ::fcntl(file_.Get(), F_GETFL);
        if (flags >= 0) ::fcntl(file_.Get(), F_SETFL, flags & ~O_NONBLOCK);
        kind_ = Kind::WriteThrough;
        info_ = info;
        identity_ = IdentityFrom(info);
        return true;
    }
    // A regular file; a symbolic link is followed, and the file it names is
    // the one replaced.
    std::string resolved = native;
    struct stat link {};
    if (::lstat(native.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(native.c_str(), nullptr), &std::free);
        if (!real) {
            reason = SystemReason(path_, errno);
            return false;
        }
        resolved = real.get();
    }
    if (!OpenDirectory(resolved, reason)) return false;
    // Locked before it is read: an insert that replaced the file while this
    // one waited has left a new file under the name, and that is the one read.
    if (mustExist && !lock_.LockPath(resolved, reason, path_)) return false;
    if (::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) {
        reason = SystemReason(path_, errno);
        return false;
    }
    file_ = FileHandle(::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file_.IsOpen() || ::fstat(file_.Get(), &info_) != 0) {
        reason = SystemReason(path_, errno);
        return false;
    }
    if (!S_ISREG(info_.st_mode)) {
        reason = path_ + ": not a regular file";
        return false;
    }
    kind_ = Kind::Regular;
    identity_ = IdentityFrom(info_);
    return true;
}

uint64_t OutputTarget::Size() const {
    switch (kind_) {
        case Kind::Regular: return static_cast<uint64_t>(info_.st_size);
        case Kind::WriteThrough: {
            // A block device has a size; a character device or a FIFO has none.
            const off_t end = ::lseek(file_.Get(), 0, SEEK_END);
            ::lseek(file_.Get(), 0, SEEK_SET);
            return end > 0 ? static_cast<uint64_t>(end) : 0;
        }
        case Kind::New: break;
    }
    return 0;
}

std::string OutputTarget::ReadStart(size_t count) const {
    std::string bytes(count, '\0');
    size_t done = 0;
    while (kind_ == Kind::Regular && done < count) {
        const ssize_t n = ::pread(file_.Get(), bytes.data() + done, count - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

namespace {

constexpr uint64_t kCopyStep = uint64_t{1} << 30;

// ".vx" and 16 random hexadecimal digits: short enough beside any name.
// Written digit by digit: the formatted-output code of the C library would
// be the largest code a build runs for a single call.
std::string TemporaryName() {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        std::random_device device;
        bits = (uint64_t{device()} << 32) ^ device();
    }
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string name = ".vx";
    for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(bits >> shift) & 0xF];
    return name;
}

bool WriteFully(int fd, const char* data, size_t size, const uint64_t* offset, std::string& error) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = offset ? ::pwrite(fd, data + done, size - done, static_cast<off_t>(*offset + done))
                                 : ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::generic_category().message(n < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A step of a copy that moved nothing: a failure, or the end of a file that
// shrank while it was copied.
bool StepFailed(ssize_t n, std::string& error) {
    if (n > 0) return false;
    error = n < 0 ? std::generic_category().message(errno) : "the file became shorter while it was copied";
    return true;
}

// Copies `size` bytes from the start of `from` to the empty file `to`: a
// reflink where the file system shares blocks, else an in-kernel copy, else
// reads and writes.
bool CopyContents(int from, int to, uint64_t size, std::string& error) {
    if (size == 0) return true;
    if (::ioctl(to, FICLONE, from) == 0) {
        struct stat copied {};
        if (::fstat(to, &copied) == 0 && static_cast<uint64_t>(copied.st_size) == size) return true;
        if (::ftruncate(to, 0) != 0) {
            error = std::generic_category().message(errno);
            return false;
        }
    }
    loff_t in = 0;
    loff_t out = 0;
    bool kernelCopy = true;
    while (kernelCopy && static_cast<uint64_t>(in) < size) {
        const uint64_t left = size - static_cast<uint64_t>(in);
        const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(std::min(left, kCopyStep)), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && in == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            kernelCopy = false;
            break;
        }
        if (StepFailed(n, error)) return false;
    }
    if (kernelCopy) return true;
    std::vector<char> buffer(1 << 20);
    uint64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(from, buffer.data(), static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - done)),
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (StepFailed(n, error)) return false;
        if (!WriteFully(to, buffer.data(), static_cast<size_t>(n), &done, error)) return false;
        done += static_cast<uint64_t>(n);
    }
    return true;
}

}  // namespace

// The new contents of one job on their way into place.
struct OutputFileWriter {
    enum class State { None, Unnamed, Named, Exchanged, Renamed };

    OutputJob* job = nullptr;
    FileHandle file;
    std::string temporary;  // the name the new file (later the old one) has
    State state = State::None;
    bool existed = false;

    explicit OutputFileWriter(OutputJob& j) : job(&j) {}
    // The moved-from writer no longer owns the temporary name.
    OutputFileWriter(OutputFileWriter&& other) noexcept
        : job(other.job),
          file(std::move(other.file)),
          temporary(std::move(other.temporary)),
          state(std::exchange(other.state, State::None)),
          existed(other.existed) {}
    OutputFileWriter& operator=(OutputFileWriter&&) = delete;
    ~OutputFileWriter() { Discard(); }

    const OutputTarget& Target() const { return job->target; }
    int Directory() const { return Target().directory_.Get(); }

    std::string Failed(std::string_view what) const { return Target().Path() + ": " + std::string(what); }
    std::string FailedWith(int error) const { return SystemReason(Target().Path(), error); }

    // Anything not yet in place goes away.
    void Discard() {
        if ((state == State::Named || state == State::Exchanged) && !temporary.empty()) {
            ::unlinkat(Directory(), temporary.c_str(), 0);
        }
        state = State::None;
    }

    bool Create(std::string& reason) {
        existed = Target().kind_ == OutputTarget::Kind::Regular;
        file = FileHandle(::openat(Directory(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
        if (file.IsOpen()) {
            state = State::Unnamed;
        } else {
            // No unnamed files here: an exclusive, unpredictable name.
            for (int attempt = 0; attempt < 16 && !file.IsOpen(); ++attempt) {
                temporary = TemporaryName();
                file = FileHandle(::openat(Directory(), temporary.c_str(),
                                           O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666));
                if (!file.IsOpen() && errno != EEXIST) break;
            }
            if (!file.IsOpen()) {
                // The new contents are made beside the file, in its directory.
                const int error = errno;
                reason = Failed("its directory: " + std::generic_category().message(error));
                return false;
            }
            state = State::Named;
        }
        if (existed) {
            const struct stat& old = Target().info_;
            // The owner where the system lets us, then the mode (a change of
            // owner may clear the set-id bits).
            if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
                [[maybe_unused]] const int ignored = ::fchown(file.Get(), old.st_uid, old.st_gid);
            }
            if (::fchmod(file.Get(), old.st_mode & 07777) != 0) {
                reason = FailedWith(errno);
                return false;
            }
        }
        return true;
    }

    bool Fill(std::string& reason) {
        std::string error;
        if (job->insert && existed && !CopyContents(Target().file_.Get(), file.Get(), Target().Size(), error)) {
            reason = Failed(error);
            return false;
        }
        for (const ByteRun& run : job->runs) {
            const std::string_view bytes = run.Bytes();
            if (!WriteFully(file.Get(), bytes.data(), bytes.size(), &run.offset, error)) {
                reason = Failed(error);
                return false;
            }
        }
        if (!WriteStream(file.Get(), true, reason)) return false;
        if (::fsync(file.Get()) != 0) {
            reason = FailedWith(errno);
            return false;
        }
        return true;
    }

    // A streamed job's pieces, one after another from the start of the file
    // (`positioned`), or from where a device stands.
    bool WriteStream(int fd, bool positioned, std::string& reason) {
        if (!job->stream) return true;
        uint64_t at = 0;
        const PieceWriter write = [&](std::string_view piece, std::string& failed) {
            std::string error;
            if (!WriteFully(fd, piece.data(), piece.size(), positioned ? &at : nullptr, error)) {
                failed = Failed(error);
                return false;
            }
            at += piece.size();
            return true;
        };
        return job->stream(write, reason);
    }

    // Gives an unnamed file its temporary name, as late as possible.
    bool Name(std::string& reason) {
        if (state != State::Unnamed) return true;
        const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
        for (int attempt = 0; attempt < 16; ++attempt) {
            temporary = TemporaryName();
            int result = ::linkat(AT_FDCWD, self.c_str(), Directory(), temporary.c_str(), AT_SYMLINK_FOLLOW);
            if (result != 0 && errno == ENOENT) {
                result = ::linkat(file.Get(), "", Directory(), temporary.c_str(), AT_EMPTY_PATH);
            }
            if (result == 0) {
                state = State::Named;
                return true;
            }
            if (errno != EEXIST) break;
        }
        reason = FailedWith(errno);
        return false;
    }

    // Puts the new file in place. Where it can, the old file is kept under
    // the temporary name until every job is in place.
    bool Commit(std::string& reason) {
        if (!Name(reason)) return false;
        const char* target = Target().name_.c_str();
        if (existed) {
            if (::renameat2(Directory(), temporary.c_str(), Directory(), target, RENAME_EXCHANGE) == 0) {
                state = State::Exchanged;
                return true;
            }
            // Only a file system without exchanges, or a target that has
            // gone in the meantime, gets a plain rename.
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOENT) {
                reason = FailedWith(errno);
                return false;
            }
        }
        if (::renameat(Directory(), temporary.c_str(), Directory(), target) != 0) {
            reason = FailedWith(errno);
            return false;
        }
        state = State::Renamed;
        temporary.clear();
        return true;
    }

    // Takes a committed file back out of place.
    void Undo() {
        const char* target = Target().name_.c_str();
        if (state == State::Exchanged) {
            if (::renameat2(Directory(), temporary.c_str(), Directory(), target, RENAME_EXCHANGE) != 0) return;
        } else if (state == State::Renamed && !existed) {
            struct stat now {};
            struct stat mine {};
            if (::fstatat(Directory(), target, &now, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(file.Get(), &mine) == 0 &&
                now.st_dev == mine.st_dev && now.st_ino == mine.st_ino) {
                ::unlinkat(Directory(), target, 0);
            }
            state = State::None;
            return;
        }
        Discard();
    }

    // After every job is in place: the old contents go. The directory is
    // not synced: each name already stands for a complete, synced file, the
    // old one or the new one, whenever the rename reaches the disk.
    void Release() { Discard(); }

    // A device or a FIFO: the runs go straight into it.
    bool WriteThrough(std::string& reason) {
        const int fd = Target().file_.Get();
        std::string error;
        for (const ByteRun& run : job->runs) {
            const std::string_view bytes = run.Bytes();
            if (!WriteFully(fd, bytes.data(), bytes.size(), job->insert ? &run.offset : nullptr, error)) {
                reason = Failed(error);
                return false;
            }
        }
        if (!WriteStream(fd, false, reason)) return false;
        // Devices that cannot be synced (a FIFO, the null device) say so.
        if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
            reason = FailedWith(errno);
            return false;
        }
        return true;
    }
};

bool WriteAllOrNothing(std::vector<OutputJob>& jobs, size_t& failedJob, std::string& reason) {
    return WriteInSequence<OutputFileWriter>(jobs, failedJob, reason);
}

}  // namespace vexa
