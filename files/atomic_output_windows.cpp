// All-or-nothing output files on Windows: the new contents are written to a
// new file beside the old one, flushed with FlushFileBuffers, and put in its
// place with MoveFileExW (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
// one rename over the old file. ReplaceFileW is not used: it takes the old
// file away under a backup name before the new one arrives, and another
// build opening the name in between would find no file.
#include "files/atomic_output.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

#include "files/paths.h"
#include "files/write_sequence.h"
#include "files/windows_files.h"

namespace vexa {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ != kNoFile) ::CloseHandle(fd_);
        fd_ = other.Release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ != kNoFile) ::CloseHandle(fd_);
}

NativeFile FileHandle::Release() {
    const NativeFile fd = fd_;
    fd_ = kNoFile;
    return fd;
}

namespace {

// Lower case, for names compared as Windows compares them.
std::string Folded(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

bool IsDirectory(std::string_view path) {
    const DWORD attributes = ::GetFileAttributesW(WidePath(path.empty() ? "." : path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteFully(HANDLE file, std::string_view bytes, const uint64_t* offset, std::string& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD n = 0;
        OVERLAPPED place{};
        if (offset) {
            place.Offset = static_cast<DWORD>(*offset + done);
            place.OffsetHigh = static_cast<DWORD>((*offset + done) >> 32);
        }
        if (!::WriteFile(file, bytes.data() + done, asked, &n, offset ? &place : nullptr) || n == 0) {
            error = std::generic_category().message(ErrnoOfLastError());
            return false;
        }
        done += n;
    }
    return true;
}

// Copies the first `size` bytes of `from` to the start of `to`.
bool CopyContents(HANDLE from, HANDLE to, uint64_t size, std::string& error) {
    std::string buffer(1 << 20, '\0');
    uint64_t done = 0;
    while (done < size) {
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(done);
        place.OffsetHigh = static_cast<DWORD>(done >> 32);
        DWORD n = 0;
        const DWORD asked = static_cast<DWORD>(std::min<uint64_t>(buffer.size(), size - done));
        if (!::ReadFile(from, buffer.data(), asked, &n, &place) || n == 0) {
            error = n == 0 && ::GetLastError() == ERROR_HANDLE_EOF ? "the file became shorter while it was copied"
                                                                   : std::generic_category().message(ErrnoOfLastError());
            return false;
        }
        if (!WriteFully(to, std::string_view(buffer.data(), n), &done, error)) return false;
        done += n;
    }
    return true;
}

// Renames `from` over `to`. A file that another program holds open for a
// moment (a virus scanner, an indexer) cannot be renamed over: the rename is
// tried again for up to a second.
bool MoveOver(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = ::GetLastError();
        if (attempt == 20 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
            ::SetLastError(error);
            return false;
        }
        ::Sleep(50);
    }
}

// ".vx" and 16 random hexadecimal digits: short enough beside any name.
std::string TemporaryName() {
    std::random_device device;
    const uint64_t bits = (uint64_t{device()} << 32) ^ device();
    char name[20];
    std::snprintf(name, sizeof name, ".vx%016llx", static_cast<unsigned long long>(bits));
    return name;
}

}  // namespace

bool OutputTarget::OpenStandardOutput(bool mustExist, std::string& reason) {
    path_.assign(kStandardOutputName);
    if (mustExist) {
        reason = path_ + ": cannot be read for an insert";
        return false;
    }
    HANDLE copy = nullptr;
    const HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, ::GetStdHandle(STD_OUTPUT_HANDLE), process, &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        reason = SystemReason(path_, ErrnoOfLastError());
        return false;
    }
    file_ = FileHandle(copy);
    kind_ = Kind::WriteThrough;
    if (std::optional<FileIdentity> identity = IdentityOfHandle(copy)) identity_ = *identity;
    return true;
}

bool OutputTarget::Open(std::string_view path, bool mustExist, std::string& reason) {
    if (path == kStandardOutputPath) return OpenStandardOutput(mustExist, reason);
    path_.assign(path);
    native_.assign(path);
    if (native_.empty()) {
        reason = SystemReason(path_, ENOENT);
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(WidePath(native_).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND || mustExist) {
            reason = SystemReason(path_, ErrnoOf(error));
            return false;
        }
        // A new file, in a directory that must be there.
        const std::string directory = DirectoryOf(native_);
        const std::string name = FileNameOf(native_);
        if (name.empty() || name == "." || name == "..") {
            reason = SystemReason(path_, EISDIR);
            return false;
        }
        if (!IsDirectory(directory)) {
            reason = SystemReason(path_, ENOENT);
            return false;
        }
        kind_ = Kind::New;
        const std::optional<FileIdentity> parent = IdentityOf(directory.empty() ? "." : directory);
        identity_ = parent.value_or(FileIdentity{});
        identity_.name = Folded(name);
        return true;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        reason = SystemReason(path_, EISDIR);
        return false;
    }
    // Locked before it is read: an insert that replaced the file while this
    // one waited has left a new file under the name, and that is the one read.
    if (mustExist && !lock_.LockPath(native_, reason, path_)) return false;
    file_ = FileHandle(OpenShared(native_, GENERIC_READ, OPEN_EXISTING));
    if (!file_.IsOpen()) {
        reason = SystemReason(path_, ErrnoOfLastError());
        return false;
    }
    if (::GetFileType(file_.Get()) != FILE_TYPE_DISK) {
        // A device or a pipe: written directly.
        file_ = FileHandle(OpenShared(native_, GENERIC_WRITE, OPEN_EXISTING));
        if (!file_.IsOpen()) {
            reason = SystemReason(path_, ErrnoOfLastError());
            return false;
        }
        kind_ = Kind::WriteThrough;
        if (std::optional<FileIdentity> identity = IdentityOfHandle(file_.Get())) identity_ = *identity;
        return true;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        reason = SystemReason(path_, EACCES);
        return false;
    }
    LARGE_INTEGER size{};
    const std::optional<FileIdentity> identity = IdentityOfHandle(file_.Get());
    if (!::GetFileSizeEx(file_.Get(), &size) || !identity) {
        reason = SystemReason(path_, ErrnoOfLastError());
        return false;
    }
    size_ = static_cast<uint64_t>(size.QuadPart);
    identity_ = *identity;
    kind_ = Kind::Regular;
    return true;
}

uint64_t OutputTarget::Size() const { return kind_ == Kind::Regular ? size_ : 0; }

std::string OutputTarget::ReadStart(size_t count) const {
    std::string bytes;
    uint64_t size = 0;
    if (kind_ != Kind::Regular || !ReadFileAt(native_, 0, count, bytes, size)) return {};
    return bytes;
}

// The new contents of one job on their way into place.
struct OutputFileWriter {
    enum class State { None, Named, Renamed };

    OutputJob* job = nullptr;
    FileHandle file;
    std::string temporary;  // the new file's name until it is in place
    std::string backup;     // a second name of the old file while it is replaced
    State state = State::None;
    bool existed = false;

    explicit OutputFileWriter(OutputJob& j) : job(&j) {}
    OutputFileWriter(OutputFileWriter&& other) noexcept
        : job(other.job),
          file(std::move(other.file)),
          temporary(std::move(other.temporary)),
          backup(std::move(other.backup)),
          state(std::exchange(other.state, State::None)),
          existed(other.existed) {}
    OutputFileWriter& operator=(OutputFileWriter&&) = delete;
    ~OutputFileWriter() { Discard(); }

    const OutputTarget& Target() const { return job->target; }
    const std::string& Native() const { return Target().native_; }
    std::string Beside(const std::string& name) const { return DirectoryOf(Native()) + name; }

    std::string Failed(std::string_view what) const { return Target().Path() + ": " + std::string(what); }
    std::string FailedWith(int error) const { return SystemReason(Target().Path(), error); }

    void Discard() {
        file = FileHandle();
        if (state == State::Named) ::DeleteFileW(WidePath(temporary).c_str());
        state = State::None;
    }

    bool Create(std::string& reason) {
        existed = Target().kind_ == OutputTarget::Kind::Regular;
        for (int attempt = 0; attempt < 16 && !file.IsOpen(); ++attempt) {
            temporary = Beside(TemporaryName());
            file = FileHandle(::CreateFileW(WidePath(temporary).c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file.IsOpen() && ::GetLastError() != ERROR_FILE_EXISTS) break;
        }
        if (!file.IsOpen()) {
            reason = Failed("its directory: " + std::generic_category().message(ErrnoOfLastError()));
            return false;
        }
        state = State::Named;
        return true;
    }

    bool Fill(std::string& reason) {
        std::string error;
        if (job->insert && existed && !CopyContents(Target().file_.Get(), file.Get(), Target().Size(), error)) {
            reason = Failed(error);
            return false;
        }
        for (const ByteRun& run : job->runs) {
            if (!WriteFully(file.Get(), run.Bytes(), &run.offset, error)) {
                reason = Failed(error);
                return false;
            }
        }
        if (!WriteStream(file.Get(), true, reason)) return false;
        if (existed) {
            // Hidden, system, archive and the like; read-only was refused at the start.
            FILE_BASIC_INFO basic{};
            if (::GetFileInformationByHandleEx(Target().file_.Get(), FileBasicInfo, &basic, sizeof basic)) {
                FILE_BASIC_INFO fresh{};
                fresh.FileAttributes = basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
                ::SetFileInformationByHandle(file.Get(), FileBasicInfo, &fresh, sizeof fresh);
            }
        }
        if (!::FlushFileBuffers(file.Get())) {
            reason = FailedWith(ErrnoOfLastError());
            return false;
        }
        // Closed before it is moved: the move opens it again.
        file = FileHandle();
        return true;
    }

    // Puts the new file in place with one rename over the old, so that the
    // name stands for a whole file at every moment. Where the file system
    // has hard links, the old file keeps a second name until every job is
    // in place, for Undo.
    bool Commit(std::string& reason) {
        const std::wstring target = WidePath(Native());
        // A file that is open cannot be renamed over: its contents are copied already.
        job->target.file_ = FileHandle();
        if (existed) {
            backup = Beside(TemporaryName());
            if (!::CreateHardLinkW(WidePath(backup).c_str(), target.c_str(), nullptr)) backup.clear();
        }
        if (!MoveOver(WidePath(temporary), target)) {
            reason = FailedWith(ErrnoOfLastError());
            if (!backup.empty()) ::DeleteFileW(WidePath(backup).c_str());
            backup.clear();
            return false;
        }
        state = State::Renamed;
        return true;
    }

    // Takes a committed file back out of place.
    void Undo() {
        const std::wstring target = WidePath(Native());
        if (state == State::Renamed && !backup.empty()) {
            MoveOver(WidePath(backup), target);
            backup.clear();
        } else if (state == State::Renamed && !existed) {
            ::DeleteFileW(target.c_str());
        }
        state = State::None;
    }

    // After every job is in place: the old contents go.
    void Release() {
        if (!backup.empty()) ::DeleteFileW(WidePath(backup).c_str());
        state = State::None;
    }

    // A device or a pipe: the runs go straight into it.
    bool WriteThrough(std::string& reason) {
        std::string error;
        for (const ByteRun& run : job->runs) {
            if (!WriteFully(Target().file_.Get(), run.Bytes(), job->insert ? &run.offset : nullptr, error)) {
                reason = Failed(error);
                return false;
            }
        }
        return WriteStream(Target().file_.Get(), false, reason);
    }

    // A streamed job's pieces, one after another from the start of the file
    // (`positioned`), or from where a device stands.
    bool WriteStream(HANDLE file, bool positioned, std::string& reason) {
        if (!job->stream) return true;
        uint64_t at = 0;
        const PieceWriter write = [&](std::string_view piece, std::string& failed) {
            std::string error;
            if (!WriteFully(file, piece, positioned ? &at : nullptr, error)) {
                failed = Failed(error);
                return false;
            }
            at += piece.size();
            return true;
        };
        return job->stream(write, reason);
    }
};

bool WriteAllOrNothing(std::vector<OutputJob>& jobs, size_t& failedJob, std::string& reason) {
    return WriteInSequence<OutputFileWriter>(jobs, failedJob, reason);
}

}  // namespace vexa
