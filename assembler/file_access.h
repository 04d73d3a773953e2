// What the assembler needs from the file system: the path rule, the size
// of an included or patch file and the texts that stand for sources. The
// files layer provides it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa {

class FileAccess {
public:
    virtual ~FileAccess() = default;
    // True when the path is used as it is, not after the base directory.
    virtual bool IsAbsolute(std::string_view path) const = 0;
    // The file's size, or nothing when it cannot be opened for reading; then
    // `reason` says why (for a diagnostic beside the console text).
    virtual std::optional<uint64_t> SizeOf(const std::string& path, std::string& reason) const = 0;
    // The text that stands for a source file in place of what the disk
    // holds (an editor's unsaved buffer, its CR LF already turned into LF),
    // or null to read the file.
    virtual const std::string* SourceText(const std::string& /*path*/) const { return nullptr; }
    // Why a source that stands for a file could not be read (the standard
    // input, read by the front end), or null when nothing failed.
    virtual const std::string* SourceFailure(const std::string& /*path*/) const { return nullptr; }
};

}  // namespace vexa
