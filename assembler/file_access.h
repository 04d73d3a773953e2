// What the assembler needs from the file system: the path rule, the size of
// an included or patch file and a source handed over by the front end. The
// files layer provides it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa {

// A source that the front end read itself (the standard input), handed
// over under the name that messages give it.
struct GivenSource {
    std::string name;
    std::string text;    // as read, line ends not yet converted
    std::string reason;  // why it could not be read; empty when it was
};

class FileAccess {
public:
    virtual ~FileAccess() = default;
    // The source handed over under this name, or nothing when the name is a file's.
    virtual const GivenSource* GivenSourceNamed(std::string_view) const { return nullptr; }
    // True when the path is used as it is, not after the base directory.
    virtual bool IsAbsolute(std::string_view path) const = 0;
    // The file's size, or nothing when it cannot be opened for reading; then
    // `reason` says why (for a diagnostic beside the console text).
    virtual std::optional<uint64_t> SizeOf(const std::string& path, std::string& reason) const = 0;
};

}  // namespace vexa
