// The working state of one build while its steps run: the result they make,
// the working error record, what the build was asked for, the threads that
// read and encode the modules of a project and, in a packet, the shared
// variables area handed from one module to the next. A build makes its own
// and drops it at its end, or, in a process that ends with its build, leaves
// it to the end of the process (BuildDriver::KeepStateAfterBuild).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembler/build_result.h"
#include "assembler/file_access.h"
#include "assembler/work_split.h"
#include "isa/err_struct.h"

namespace vexa {

// What a build is asked for besides its sources.
struct BuildOptions {
    const FileAccess* files = nullptr;
    // Where relative paths of included and patch files start.
    std::string baseDirectory;
    // The store line of each code word (for listings and editors).
    bool keepWordLines = false;
    // Where the operands use symbols (SourceModule::uses; SymbolUses gives them all).
    bool keepUses = false;
    // Whether the build's warnings are wanted: the code pass then searches
    // each module for them as it writes the module's code.
    bool searchWarnings = false;
    // The "Show user info" option, which the window may flip during a build;
    // none for no user info.
    const std::atomic<bool>* showUserInfo = nullptr;
};

// The shared variables area of a packet, handed from each module to the
// next: mode 0 outside a packet, 1 before a module has taken the area
// (`variables shared`), 2 once one has.
struct PacketShare {
    int32_t mode = 0;
    int32_t address = -1;
    int32_t remaining = 0;
    bool limitSet = false;
};

class BuildRun {
public:
    BuildRun(BuildResult& result, BuildOptions options, PacketShare* share = nullptr)
        : result(result), options(std::move(options)), share(share ? *share : ownShare_) {}
    BuildRun(const BuildRun&) = delete;
    BuildRun& operator=(const BuildRun&) = delete;

    BuildResult& result;
    const BuildOptions options;
    // Marks of the current line, the name and argument number of the current item.
    errStruct err;
    // The threads of a project's modules; none for a single source.
    std::unique_ptr<WorkPool> pool;
    PacketShare& share;

    bool ShowUserInfo() const { return options.showUserInfo && options.showUserInfo->load(); }

    // Raising: sets kind, the field's code and the line, then throws a copy
    // of the working record.
    [[noreturn]] void Raise(int32_t errStruct::*field, int32_t code, int32_t line, int32_t kind = kBuildError) {
        RaiseError(err, field, code, line, kind);
    }
    [[noreturn]] void RaiseNoLine(int32_t errStruct::*field, int32_t code) { Raise(field, code, -1); }
    // Raises a redefinition of `name` at `at`, with its first definition
    // (FirstDefinition) as the related place.
    [[noreturn]] void RaiseRedefinition(int32_t errStruct::*field, int32_t code, const SourcePlace& at,
                                        std::string_view name);

    // Where the uses of symbols on a store line are noted: its module's list,
    // when they are kept (BuildOptions::keepUses), else nullptr. For the
    // passes that read the lines of all modules on one thread.
    std::vector<SymbolUse>* UsesOfLine(int32_t storeLine);

    // Removes leading spaces; an empty rest raises "Unexpected end of a line".
    void RequireMore(std::string_view& text, int32_t line);
    // Reads a double-quoted text; sets more to true when a ',' follows.
    std::string_view ReadQuotedText(std::string_view& text, int32_t code, int32_t line, bool& more);

private:
    PacketShare ownShare_;
};

}  // namespace vexa
