// What the assembler needs from the file system: the path rule, the size
// of an included or patch file, the texts that stand for sources and the
// modules kept from earlier reads. The files layer provides it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa {

struct SourceModule;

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
    // A module read before from the text the source has now, copied into
    // `module` in place of cutting the text into statements again (a
    // server that builds after every edit keeps the modules that did not
    // change); false to read the source. Called from the loading threads.
    virtual bool CopyReadModule(const std::string& /*path*/, bool /*keepWordLines*/, SourceModule& /*module*/) const {
        return false;
    }
    // Told about each module just read from `text`, before any pass has
    // changed it. Called from the loading threads.
    virtual void ModuleRead(const SourceModule& /*module*/, std::string_view /*text*/, bool /*keepWordLines*/) const {}
};

}  // namespace vexa
