/*
 * Reads the standard input once, at construction, then answers for kStandardInputName with either
 * the text or the failure reason; both lookups return null for other paths.
 */
#include "shell/cli/standard_input.h"

#include "files/paths.h"

namespace vexa::cli {

StandardInputFiles::StandardInputFiles() {
    read_ = ReadStandardInput(text_, &reason_);
    ConvertLineEnds(text_);
}

const std::string* StandardInputFiles::SourceText(const std::string& path) const {
    return read_ && path == kStandardInputName ? &text_ : nullptr;
}

const std::string* StandardInputFiles::SourceFailure(const std::string& path) const {
    return !read_ && path == kStandardInputName ? &reason_ : nullptr;
}

}  // namespace vexa::cli
