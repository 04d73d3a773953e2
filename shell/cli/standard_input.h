// The files of vexa build when its source is the standard input: the disk,
// with the standard input, read whole, as the source named <stdin>.
#pragma once

#include <string>

#include "files/source_loader.h"

namespace vexa::cli {

class StandardInputFiles final : public FileAccess {
public:
    // Reads the standard input to its end.
    StandardInputFiles();
    bool IsAbsolute(std::string_view path) const override { return disk_.IsAbsolute(path); }
    std::optional<uint64_t> SizeOf(const std::string& path, std::string& reason) const override {
        return disk_.SizeOf(path, reason);
    }
    const std::string* SourceText(const std::string& path) const override;
    const std::string* SourceFailure(const std::string& path) const override;

private:
    DiskFileAccess disk_;
    bool read_ = false;
    std::string text_;    // CR LF turned into LF
    std::string reason_;  // why it could not be read
};

}  // namespace vexa::cli
