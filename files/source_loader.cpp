// Loading sources into modules of statements.
#include "files/source_loader.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "assembler/assembler.h"
#include "assembler/statement_reader.h"
#include "files/paths.h"

namespace vexa {
namespace {

// A module as its worker leaves it; problems are reported in module order.
struct LoadedModule {
    bool opened = false;
    bool tooLong = false;
    std::string reason;  // why it did not open
};

void ReadModule(SourceModule& module, LoadedModule& result) {
    result.opened = ReadTextFile(module.path, module.text, &result.reason);
    if (!result.opened || module.text.empty()) return;
    if (CountLines(module.text) > kLinesPerSource) {
        result.tooLong = true;
        return;
    }
    ReadStatements(module, 0);
}

// Modules to a thread; a single module, or a small project, stays on the
// calling thread.
constexpr size_t kModulesPerThread = 4;
constexpr size_t kLargestPool = 4;

void ReadAll(std::vector<SourceModule>& modules, std::vector<LoadedModule>& results) {
    const size_t hardware = std::max<size_t>(1, std::thread::hardware_concurrency());
    const size_t threads = std::min({kLargestPool, hardware, modules.size() / kModulesPerThread});
    if (threads <= 1) {
        for (size_t i = 0; i < modules.size(); ++i) ReadModule(modules[i], results[i]);
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < modules.size(); i = next++) ReadModule(modules[i], results[i]);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    try {
        for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: the calling thread reads what is left.
    }
    work();
    for (std::thread& thread : pool) thread.join();
}

}  // namespace

void PrepareLoad(Assembler& a) {
    a.err.fileError = 0;
    a.err.stringsLimit = 0;
    a.err.instructionError = 0;
    a.err.reg1Error = a.err.reg2Error = a.err.reg3Error = 0;
    a.err.line = -1;
    a.codeWordCount = 0;
    a.lineCount = 0;
}

uint32_t LoadModules(Assembler& a, const std::vector<std::string>& paths) {
    a.modules.clear();
    a.modules.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) a.modules[i].path = paths[i];
    std::vector<LoadedModule> results(paths.size());
    ReadAll(a.modules, results);
    uint32_t line = 0;
    for (size_t i = 0; i < a.modules.size(); ++i) {
        SourceModule& module = a.modules[i];
        a.err.name = module.path;
        if (!results[i].opened) {
            a.err.reason = std::move(results[i].reason);
            a.RaiseNoLine(&errStruct::fileError, 1);
        }
        if (module.text.empty()) a.RaiseNoLine(&errStruct::fileError, 2);
        if (results[i].tooLong) a.RaiseNoLine(&errStruct::stringsLimit, 1);
        module.firstLine = line;
        for (Statement& statement : module.statements) statement.line += line;
        line += module.lineCount;
    }
    a.lineCount = line;
    return a.lineCount;
}

ModuleLines LinesOfModule(const Assembler& a, size_t module) {
    const SourceModule& m = a.modules[module];
    return {static_cast<int32_t>(m.firstLine), static_cast<int32_t>(m.firstLine + m.lineCount) - 1};
}

uint32_t LoadSource(Assembler& a, std::string_view path) {
    PrepareLoad(a);
    a.modules.clear();
    a.modules.resize(1);
    SourceModule& module = a.modules.front();
    if (!ReadTextFile(path, module.text, &a.err.reason)) a.RaiseNoLine(&errStruct::fileError, 1);
    a.err.name.assign(path);
    module.path.assign(path);
    if (module.text.empty()) a.RaiseNoLine(&errStruct::fileError, 2);
    if (CountLines(module.text) > kLinesPerSource) a.RaiseNoLine(&errStruct::stringsLimit, 1);
    ReadStatements(module, 0);
    a.lineCount = module.lineCount;
    return a.lineCount;
}

void SetBaseDirectory(Assembler& a, std::string_view inputPath) { a.baseDirectory = DirectoryOf(inputPath); }

void ResetLines(Assembler& a) { a.lineCount = 0; }

bool DiskFileAccess::IsAbsolute(std::string_view path) const { return IsAbsolutePath(path); }

std::optional<uint64_t> DiskFileAccess::SizeOf(const std::string& path, std::string& reason) const {
    uint64_t size = 0;
    if (!MeasureFile(path, size, &reason)) return std::nullopt;
    return size;
}

}  // namespace vexa
