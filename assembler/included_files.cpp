/*
 * Settles where a file that feeds the build lies and admits it by its size.
 */
#include "assembler/included_files.h"

#include "assembler/assembler.h"

namespace vexa {

uint32_t CheckIncludedFile(Assembler& a, std::string& path, const FileCheckCodes& codes, int32_t line) {
    if (!a.files) a.Raise(&errStruct::fileError, codes.missing, line);
    // The caller's string is changed in place, so the record it then stores holds the joined path.
    if (!a.files->IsAbsolute(path)) path = a.baseDirectory + path;
    const std::optional<uint64_t> size = a.files->SizeOf(path, a.err.reason);
    if (!size) a.Raise(&errStruct::fileError, codes.missing, line);
    if (*size == 0) a.Raise(&errStruct::fileError, codes.empty, line);
    if (*size > kLargestIncludedFile) a.Raise(&errStruct::fileError, codes.tooLarge, line);
    return static_cast<uint32_t>(*size);
}

}  // namespace vexa
