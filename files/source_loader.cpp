// Loading sources into modules of statements.
#include "files/source_loader.h"

#include "assembler/build_run.h"
#include "assembler/statement_reader.h"
#include "assembler/work_split.h"
#include "files/paths.h"

namespace vexa {
namespace {

// A module as its worker leaves it; problems are reported in module order.
struct LoadedModule {
    // False until a read succeeds, so the early returns in ReadModule need only leave a reason.
    bool opened = false;
    bool empty = false;
    bool tooLong = false;
    std::string reason;  // why it did not open
};

// Reads one file into the module; the text goes once its statements are made.
void ReadModule(SourceModule& module, LoadedModule& result, bool keepWordLines, const FileAccess* files) {
    // When this succeeds the module is already filled: no text is looked up, the disk is not
    // touched, and the result keeps empty and tooLong false.
    if (files && files->CopyReadModule(module.path, keepWordLines, module)) {
        result.opened = true;
        return;
    }
    std::string read;
    // A recorded failure is looked for before any text, so it wins even if a text is held too.
    if (const std::string* failure = files ? files->SourceFailure(module.path) : nullptr) {
        result.reason = *failure;
        return;
    }
    const std::string* given = files ? files->SourceText(module.path) : nullptr;
    // Only a read from disk sets the module's device and inode; a text supplied by the file access
    // skips this.
    if (!given) {
        FileIdentity identity;
        result.opened = ReadTextFile(module.path, read, &result.reason, &identity);
        if (!result.opened) return;
        module.fileDevice = identity.device;
        module.fileInode = identity.inode;
    }
    result.opened = true;
    const std::string& text = given ? *given : read;
    result.empty = text.empty();
    if (result.empty) return;
    result.tooLong = !ReadStatements(module, text, keepWordLines, kLinesPerSource);
    // Empty modules have returned above and overlong ones are excluded, so only a module read to
    // its end is passed on.
    if (files && !result.tooLong) files->ModuleRead(module, text, keepWordLines);
}

}  // namespace

uint32_t LoadModules(BuildRun& run, const std::vector<std::string>& paths) {
    BuildResult& a = run.result;
    // Both vectors get their full size before any worker starts: each worker then writes only to
    // its own index, and no growth moves an element that another is using.
    a.modules.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) a.modules[i].path = paths[i];
    std::vector<LoadedModule> results(paths.size());
    std::vector<std::exception_ptr> failures;
    const bool keepWordLines = run.options.keepWordLines;
    const FileAccess* files = run.options.files;
    const size_t threads = ThreadsFor(paths.size());
    // The build's own pool, which its passes and its search for warnings share.
    if (threads > 1) run.pool = std::make_unique<WorkPool>(threads);
    // The workers raise nothing themselves. Faults wait in results and failures until the loop
    // below visits the modules in list order, so if modules 1 and 3 both fail, module 1 is
    // reported even when 3 finished first.
    ForEachItem(
        run.pool.get(), paths.size(),
        [&](size_t i) { ReadModule(a.modules[i], results[i], keepWordLines, files); }, failures);
    uint32_t line = 0;
    for (size_t i = 0; i < a.modules.size(); ++i) {
        // Rethrown at its module's turn, after the faults of the modules before it have had
        // theirs.
        if (failures[i]) std::rethrow_exception(failures[i]);
        SourceModule& module = a.modules[i];
        run.err.name = module.path;
        if (!results[i].opened) {
            run.err.reason = std::move(results[i].reason);
            run.RaiseNoLine(&errStruct::fileError, 1);
        }
        if (results[i].empty) run.RaiseNoLine(&errStruct::fileError, 2);
        if (results[i].tooLong) run.RaiseNoLine(&errStruct::stringsLimit, 1);
        // Store lines run on across modules from 0: modules of 10 and 5 lines start at 0 and 10,
        // and the total is 15.
        module.firstLine = line;
        line += module.lineCount;
    }
    a.lineCount = line;
    return a.lineCount;
}

// Both ends are inclusive, so a module of 5 lines that starts at 10 gives 10 and 14. The firstLine
// used here is set by LoadModules.
ModuleLines LinesOfModule(const BuildResult& a, size_t module) {
    const SourceModule& m = a.modules[module];
    return {static_cast<int32_t>(m.firstLine), static_cast<int32_t>(m.firstLine + m.lineCount) - 1};
}

uint32_t LoadSource(BuildRun& run, std::string_view path) { return LoadModules(run, {std::string(path)}); }

bool DiskFileAccess::IsAbsolute(std::string_view path) const { return IsAbsolutePath(path); }

// Failure is an empty optional and not 0, because 0 is a valid size.
std::optional<uint64_t> DiskFileAccess::SizeOf(const std::string& path, std::string& reason) const {
    uint64_t size = 0;
    if (!MeasureFile(path, size, &reason)) return std::nullopt;
    return size;
}

}  // namespace vexa
