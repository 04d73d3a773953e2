// All-or-nothing output files. A regular file is never written in place: its
// new contents go to a new file in the same directory, which is written
// completely, synced, given the old file's mode and owner and only then
// renamed over it, so that at every moment the file holds either its old or
// its whole new contents. The new file has no name until just before the
// rename where the system allows it, and otherwise a short unpredictable one
// (".vx" and 16 hexadecimal digits) that is created exclusively. A device or a
// FIFO cannot be replaced and is written through. On Windows (the
// _windows.cpp file) the new file keeps the old one's attributes, its access
// rights being those its directory gives a new file.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/byte_buffer.h"
#include "files/file_lock.h"
#include "files/paths.h"

namespace vexa {

// An open file (a descriptor, or a Windows handle), closed with its owner.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(NativeFile fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();
    NativeFile Get() const { return fd_; }
    bool IsOpen() const { return fd_ != kNoFile; }
    NativeFile Release();

private:
    NativeFile fd_ = kNoFile;
};

// The output path that names the standard output, and its name in messages.
// The standard output is written through, from where it stands.
inline constexpr std::string_view kStandardOutputPath = "-";
inline constexpr std::string_view kStandardOutputName = "<stdout>";

// An output file as it is before anything is written to it.
class OutputTarget {
public:
    // Looks at the file. With `mustExist` (an insert) a missing file is
    // refused, and an existing regular file is locked until the target goes
    // (files/file_lock.h), so that concurrent inserts into one file take
    // turns and each starts from the contents the one before it left.
    // False with the reason for a file that cannot be written: a directory, a
    // path in a missing directory, a file without write permission, a FIFO
    // that no process reads.
    bool Open(std::string_view path, bool mustExist, std::string& reason);

    const std::string& Path() const { return path_; }
    const FileIdentity& Identity() const { return identity_; }
    // A device or a FIFO: written directly, never replaced.
    bool WritesThrough() const { return kind_ == Kind::WriteThrough; }
    // Bytes in the file now; 0 for a file that does not exist.
    uint64_t Size() const;
    // Up to `count` bytes from the start of an existing regular file; none
    // for any other target or when the file cannot be read.
    std::string ReadStart(size_t count) const;

private:
    friend struct OutputFileWriter;
    enum class Kind { New, Regular, WriteThrough };

    bool OpenStandardOutput(bool mustExist, std::string& reason);

    Kind kind_ = Kind::New;
    std::string path_;       // as given, for messages
    FileHandle file_;        // Regular: for reading the current contents; WriteThrough: for writing
    FileIdentity identity_;
    FileLock lock_;          // an insert's hold on the file it reads and replaces
#ifdef _WIN32
    std::string native_;     // the file to replace, as opened
    uint64_t size_ = 0;      // of the existing file
#else
    bool OpenDirectory(const std::string& file, std::string& reason);

    std::string name_;       // name of the replaced file in its directory (a link's target)
    FileHandle directory_;   // the directory the replacement is made in
    struct stat info_ {};    // of the existing file
#endif
};

// A byte run at a file offset.
struct ByteRun {
    uint64_t offset = 0;
    std::string bytes;
    // Bytes handed over without a copy (the code of a new image), written in
    // place of `bytes` when there are any.
    ByteBuffer handed{};
    std::string_view Bytes() const { return handed.Empty() ? std::string_view(bytes) : handed.View(); }
};

// Takes the next piece of a streamed output; false with the reason.
using PieceWriter = std::function<bool(std::string_view piece, std::string& reason)>;
// Makes an output a piece at a time, handing each piece to `write` in order;
// false with the reason (its own, or the one `write` gave).
using ByteStream = std::function<bool(const PieceWriter& write, std::string& reason)>;

// One file to write. With `insert` the runs are applied, in order, to a copy
// of the file's current contents; otherwise to an empty file (a device
// written through receives them one after another from its start). A new
// file too large to hold whole has a `stream` instead of runs: its pieces
// follow one another from the start of the file.
struct OutputJob {
    OutputTarget target;
    bool insert = false;
    std::vector<ByteRun> runs;
    ByteStream stream{};
};

// Writes the jobs all-or-nothing, the last one last: every replacement is
// complete and synced before the first rename, and devices are written after
// that, before the renames. When a rename fails, the files renamed before it
// are put back (on file systems that can exchange two names; the others keep
// the new file). False, with the index of the job that failed and the reason.
bool WriteAllOrNothing(std::vector<OutputJob>& jobs, size_t& failedJob, std::string& reason);

}  // namespace vexa
