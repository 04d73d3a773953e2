/*
 * Turns a file name from the source into a full path, written back into the caller's string, and a
 * checked size, raising the caller's own codes on failure.
 */
#include "assembler/included_files.h"

#include "assembler/build_run.h"

namespace vexa {

uint32_t CheckIncludedFile(BuildRun& run, std::string& path, const FileCheckCodes& codes, int32_t line) {
    if (!run.options.files) run.Raise(&errStruct::fileError, codes.missing, line);
    // The two strings are simply joined, so baseDirectory has to end with its separator.
    if (!run.options.files->IsAbsolute(path)) path = run.options.baseDirectory + path;
    const std::optional<uint64_t> size = run.options.files->SizeOf(path, run.err.reason);
    if (!size) run.Raise(&errStruct::fileError, codes.missing, line);
    if (*size == 0) run.Raise(&errStruct::fileError, codes.empty, line);
    if (*size > kLargestIncludedFile) run.Raise(&errStruct::fileError, codes.tooLarge, line);
    return static_cast<uint32_t>(*size);
}

}  // namespace vexa
