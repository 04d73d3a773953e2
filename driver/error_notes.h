// Notes that name what a build error is about, read from the error's record
// and the build's symbols: the undefined name and the defined names closest
// to it, the first definition of a name defined again, the load that a
// load-delay fault follows, and what "even" means for an address.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/symbol_table.h"
#include "driver/error_reporter.h"
#include "isa/err_struct.h"

namespace vexa {

// The file of a store line, which it turns into the line within that file.
using FileOfLine = std::function<std::string(int32_t& line)>;

// The notes of `error`, whose record (with its store lines) is `record`.
std::vector<DiagnosticNote> ErrorNotes(const Diagnostic& error, const errStruct& record, const SymbolTable& symbols,
                                       const FileOfLine& fileOf);

// The defined names nearest to `name` by edit distance, nearest first, then
// by name: at most three, none farther than a third of the name's length
// (at least one edit).
std::vector<std::string_view> ClosestNames(std::string_view name, const SymbolTable& symbols);

}  // namespace vexa
