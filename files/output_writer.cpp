// Output writer. The image is prepared in memory first (patch bytes, included
// files, offsets), so a failing build leaves the file as it was; the files are
// then replaced all-or-nothing, the image last.
#include "files/output_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assembler/assembler.h"
#include "files/atomic_output.h"
#include "files/little_endian.h"
#include "files/source_loader.h"
#include "files/paths.h"

namespace vexa {
namespace {

using Chunk = ByteRun;

constexpr int32_t kOutputNotOpened = 3;
constexpr int32_t kOutputNotWritten = 12;
constexpr int32_t kOutputIsInput = 13;
constexpr int32_t kOutputsSame = 14;

// An error of one output file: the record names it, the reason says why.
[[noreturn]] void RaiseOutputError(Assembler& a, int32_t code, std::string_view path, std::string reason) {
    a.err.name.assign(path);
    a.err.reason = std::move(reason);
    a.RaiseNoLine(&errStruct::fileError, code);
}

OutputTarget OpenTarget(Assembler& a, std::string_view path, bool mustExist) {
    OutputTarget target;
    std::string reason;
    if (!target.Open(path, mustExist, reason)) RaiseOutputError(a, kOutputNotOpened, path, std::move(reason));
    return target;
}

// Every file the build read: none of them may be written.
std::vector<std::string> InputsOf(const Assembler& a, const OutputPlan& plan) {
    std::vector<std::string> inputs = plan.inputPaths;
    for (std::string& path : IncludedFilesRead(a)) inputs.push_back(std::move(path));
    return inputs;
}

// The identities of the inputs: a module as it was read, any other file as
// it is now.
std::vector<std::pair<std::string, FileIdentity>> InputIdentities(const Assembler& a, const OutputPlan& plan) {
    std::vector<std::pair<std::string_view, const SourceModule*>> read;
    read.reserve(a.modules.size());
    for (const SourceModule& module : a.modules) {
        if (module.fileInode != 0) read.emplace_back(module.path, &module);
    }
    std::sort(read.begin(), read.end());
    std::vector<std::pair<std::string, FileIdentity>> inputs;
    for (std::string& path : InputsOf(a, plan)) {
        // A source the front end handed over is no file here.
        if (a.files && a.files->SourceText(path)) continue;
        const auto at = std::lower_bound(read.begin(), read.end(), std::string_view(path),
                                         [](const auto& entry, std::string_view key) { return entry.first < key; });
        if (at != read.end() && at->first == path) {
            FileIdentity identity{at->second->fileDevice, at->second->fileInode, {}};
            inputs.emplace_back(std::move(path), std::move(identity));
        } else if (std::optional<FileIdentity> identity = IdentityOf(path)) {
            inputs.emplace_back(std::move(path), *identity);
        }
    }
    return inputs;
}

// Compares the files themselves, not the spelling of their paths. Devices
// written through may be named twice (the null device for two outputs).
void CheckSameFiles(Assembler& a, const std::vector<const OutputTarget*>& outputs, const OutputPlan& plan) {
    const std::vector<std::pair<std::string, FileIdentity>> inputs = InputIdentities(a, plan);
    for (const OutputTarget* output : outputs) {
        for (const auto& [path, identity] : inputs) {
            if (output->Identity() == identity) {
                RaiseOutputError(a, kOutputIsInput, output->Path(),
                                 output->Path() + ": the same file as the input " + path);
            }
        }
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            if (outputs[i]->WritesThrough() || outputs[j]->WritesThrough()) continue;
            if (outputs[i]->Identity() == outputs[j]->Identity()) {
                RaiseOutputError(a, kOutputsSame, outputs[j]->Path(),
                                 outputs[j]->Path() + ": the same file as the output " + outputs[i]->Path());
            }
        }
    }
}

// Opens the extra outputs and checks every output against the inputs and
// against each other: all before the first byte is written.
std::vector<OutputJob> PrepareExtras(Assembler& a, const OutputTarget& image, const OutputPlan& plan) {
    std::vector<OutputJob> extras;
    extras.reserve(plan.extras.size());
    for (const ExtraOutput& extra : plan.extras) {
        OutputJob job{OpenTarget(a, extra.path, false), false, {}};
        if (extra.write) job.runs.push_back({0, extra.bytes});
        extras.push_back(std::move(job));
    }
    std::vector<const OutputTarget*> outputs{&image};
    for (const OutputJob& job : extras) outputs.push_back(&job.target);
    CheckSameFiles(a, outputs, plan);
    return extras;
}

// The extra files first, the image last: a failure before the image is in
// place leaves the image as it was, and the extra files already renamed are
// put back where the file system allows. Without an image (a build into a
// disc image, written on its own after this), only the extra files.
void WriteJobs(Assembler& a, std::optional<OutputJob> image, std::vector<OutputJob> extras, const OutputPlan& plan) {
    std::vector<OutputJob> jobs;
    jobs.reserve(extras.size() + 1);
    for (size_t i = 0; i < extras.size(); ++i) {
        if (plan.extras[i].write) jobs.push_back(std::move(extras[i]));
    }
    if (image) jobs.push_back(std::move(*image));
    if (jobs.empty()) return;
    size_t failed = 0;
    std::string reason;
    if (!WriteAllOrNothing(jobs, failed, reason)) {
        RaiseOutputError(a, kOutputNotWritten, jobs[failed].target.Path(), std::move(reason));
    }
}

// Up to the first zero byte, then one zero byte.
void AppendZeroTerminated(std::string& out, const std::string& text) {
    out.append(text.c_str());
    out.push_back('\0');
}

// The code words in one piece.
std::string CodeBytes(const Assembler& a) {
    return std::string(a.code.bytes.View().substr(0, 4u * size_t{a.code.count}));
}

// Reads a file that was measured earlier; a changed size is an error.
std::string ReadMeasuredFile(Assembler& a, const std::string& path, uint32_t size, int32_t missingCode,
                             int32_t changedCode) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, &a.err.reason, uint64_t{size} + 1)) a.RaiseNoLine(&errStruct::fileError, missingCode);
    if (bytes.size() != size) a.RaiseNoLine(&errStruct::fileError, changedCode);
    return bytes;
}

std::string VariablesImage(Assembler& a) {
    std::string image;
    image.reserve(a.layout.variablesSize);
    a.err.argNumber = 1;
    for (const VariableRecord& v : a.variables) {
        switch (v.type) {
            case kByteVariable: AppendLittleEndian(image, v.value, 1); break;
            case kWordVariable: AppendLittleEndian(image, v.value, 2); break;
            case kDwordVariable: AppendLittleEndian(image, v.value, 4); break;
            case kStringVariable: AppendZeroTerminated(image, v.text); break;
            case kIncludedFile: image += ReadMeasuredFile(a, v.text, v.value, 7, 11); break;
            default: break;
        }
    }
    return image;
}

// Checks every patch against the file and its value range and reads its
// bytes; offset 0 of the file stands for `fileIndex`.
std::vector<Chunk> PreparePatches(Assembler& a, uint32_t fileIndex, uint64_t fileSize) {
    std::vector<Chunk> chunks;
    chunks.reserve(a.patches.size());
    for (const PatchRecord& patch : a.patches) {
        const uint32_t plain = PlainAddress(patch.address);
        uint64_t length = 0;
        switch (patch.type) {
            case kPatchInstruction:
            case kPatchDword: length = 4; break;
            case kPatchByte: length = 1; break;
            case kPatchWord: length = 2; break;
            case kPatchFill: length = uint64_t{patch.width} * patch.count; break;
            case kPatchString: length = std::string(patch.text.c_str()).size() + 1; break;
            case kPatchFile: length = patch.count; break;
            default: break;
        }
        if (plain < fileIndex || plain - fileIndex + length > fileSize) {
            a.Raise(&errStruct::directiveError, 15, patch.line);
        }
        const uint32_t offset = plain - fileIndex;
        Chunk chunk{offset, {}};
        switch (patch.type) {
            case kPatchInstruction:
                if (offset % 4 != 0) a.Raise(&errStruct::evenError, 1, patch.line);
                AppendLittleEndian(chunk.bytes, patch.value, 4);
                break;
            case kPatchByte:
                if (patch.value > 0xFF) a.Raise(&errStruct::valueError, 3, patch.line);
                AppendLittleEndian(chunk.bytes, patch.value, 1);
                break;
            case kPatchWord:
                if (patch.value > 0xFFFF) a.Raise(&errStruct::valueError, 3, patch.line);
                AppendLittleEndian(chunk.bytes, patch.value, 2);
                break;
            case kPatchDword: AppendLittleEndian(chunk.bytes, patch.value, 4); break;
            case kPatchFill: chunk.bytes.assign(length, static_cast<char>(patch.value & 0xFF)); break;
            case kPatchString: AppendZeroTerminated(chunk.bytes, patch.text); break;
            case kPatchFile: chunk.bytes = ReadMeasuredFile(a, patch.text, patch.count, 4, 10); break;
            default: break;
        }
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// Offset of the variables image in the file, given where offset 0 lies.
uint64_t VariablesOffset(Assembler& a, uint32_t fileStart, uint64_t codeOffset) {
    const Layout& layout = a.layout;
    if (layout.VariablesFollowCode()) return codeOffset + 4ull * a.code.count;
    if (layout.PlainVariablesStart() < fileStart) a.RaiseNoLine(&errStruct::layoutError, 11);
    return layout.PlainVariablesStart() - fileStart;
}

// The packet's shared variables area after a module is written.
void UpdateSharedArea(Assembler& a) {
    const Layout& layout = a.layout;
    if (a.sharedMode == 1 && a.sharedAddress == -1) {
        const uint32_t end = !layout.VariablesFollowCode()
                                 ? layout.PlainVariablesStart() + layout.variablesSize
                                 : layout.PlainCodeStart() + 4u * a.code.count + layout.variablesSize;
        a.sharedAddress = static_cast<int32_t>(end);
        if (layout.variablesLimitGiven) {
            a.sharedLimitSet = true;
            a.sharedRemaining = static_cast<int32_t>(layout.variablesLimit - layout.variablesSize);
        }
    } else if (a.sharedMode == 2) {
        // 32-bit arithmetic that wraps like the addresses it counts.
        a.sharedAddress = static_cast<int32_t>(static_cast<uint32_t>(a.sharedAddress) + layout.variablesSize);
        if (a.sharedLimitSet) {
            a.sharedRemaining = static_cast<int32_t>(static_cast<uint32_t>(a.sharedRemaining) - layout.variablesSize);
        }
    }
}

// Where offset 0 of an insert's file lies: by the header of an EXE, else
// by the layout.
uint32_t InsertFileIndex(const Layout& layout, const ExeTarget* exe) {
    return exe ? exe->fileIndex : layout.fileIndex;
}

// The patches, the code and the variables of an insert, in the order they
// are written (where they overlap, the later prevails); in an EXE, then the
// growth of its loaded area.
std::vector<Chunk> InsertChunks(Assembler& a, uint64_t fileSize, const ExeTarget* exe) {
    const uint32_t fileIndex = InsertFileIndex(a.layout, exe);
    std::vector<Chunk> chunks = PreparePatches(a, fileIndex, fileSize);
    const uint64_t codeOffset = a.layout.PlainCodeStart() - fileIndex;
    std::string variables = VariablesImage(a);
    const uint64_t variablesOffset = VariablesOffset(a, fileIndex, codeOffset);
    const size_t patches = chunks.size();
    chunks.push_back({codeOffset, CodeBytes(a)});
    chunks.push_back({variablesOffset, std::move(variables)});
    if (exe) {
        // Only the code and the variables are loaded data: a patch past the
        // loaded area changes the file's bytes, never what is loaded.
        uint64_t dataEnd = 0;
        for (size_t i = patches; i < chunks.size(); ++i) {
            const Chunk& chunk = chunks[i];
            CheckExeBss(a, *exe, chunk.offset, chunk.bytes.size());
            if (!chunk.bytes.empty()) dataEnd = std::max(dataEnd, chunk.offset + chunk.bytes.size());
        }
        for (auto& [offset, bytes] : ExeGrowth(a, *exe, dataEnd)) chunks.push_back({offset, std::move(bytes)});
    }
    return chunks;
}

// The bytes of an insert applied to a file's contents; data past its end
// makes it longer, with zero bytes between.
std::string ApplyRuns(std::string bytes, const std::vector<Chunk>& runs) {
    for (const Chunk& run : runs) {
        const std::string_view data = run.Bytes();
        if (data.empty()) continue;
        if (bytes.size() < run.offset + data.size()) bytes.resize(run.offset + data.size(), '\0');
        bytes.replace(run.offset, data.size(), data);
    }
    return bytes;
}

// An insert into a file inside a CD image: read from the image, changed in
// memory, written back into its sectors after the extra files are in place.
OutputCounts WriteDiscOutput(Assembler& a, std::string_view imagePath, const OutputPlan& plan) {
    DiscTarget disc;
    disc.Open(a, imagePath, plan.disc);
    const std::string& file = disc.Bytes();
    OutputCounts counts;
    std::vector<Chunk> runs;
    if (plan.exe.enabled) {
        const ExeTarget exe = BeginExeInsert(a, imagePath, std::string_view(file).substr(0, kPsxExeHeaderSize),
                                             file.size());
        counts = CheckInsertLayout(a, exe.fileIndex);
        runs = InsertChunks(a, file.size(), &exe);
    } else {
        counts = CheckInsertLayout(a, a.layout.fileIndex);
        runs = InsertChunks(a, file.size(), nullptr);
    }
    const std::string bytes = ApplyRuns(file, runs);
    disc.CheckRoom(a, bytes.size());
    // Only for the checks against the other files: the image is locked by
    // the disc target already.
    const OutputTarget image = OpenTarget(a, disc.DataPath(), false);
    WriteJobs(a, std::nullopt, PrepareExtras(a, image, plan), plan);
    disc.Commit(a, bytes);
    UpdateSharedArea(a);
    ResetLines(a);
    return counts;
}

// The whole new file in memory: the code, then the variables at their offset
// (zero bytes between; where they overlap the code, they prevail).
ByteBuffer NewImage(Assembler& a) {
    const std::string variables = VariablesImage(a);
    const uint64_t variablesOffset = VariablesOffset(a, a.layout.PlainCodeStart(), 0);
    const uint64_t codeSize = 4ull * a.code.count;
    // The code passes its bytes on: the image is the code with the variables
    // appended where they follow it, or written at their offset.
    ByteBuffer image = std::move(a.code.bytes);
    a.code.bytes.Clear();
    image.Resize(static_cast<size_t>(codeSize));
    if (variables.empty()) return image;
    if (image.Size() < variablesOffset + variables.size()) image.Resize(variablesOffset + variables.size());
    std::memcpy(image.Data() + variablesOffset, variables.data(), variables.size());
    return image;
}

}  // namespace

std::vector<std::string> IncludedFilesRead(const Assembler& a) {
    std::vector<std::string> paths;
    for (const VariableRecord& v : a.variables) {
        if (v.type == kIncludedFile) paths.push_back(v.text);
    }
    for (const PatchRecord& patch : a.patches) {
        if (patch.type == kPatchFile) paths.push_back(patch.text);
    }
    return paths;
}

OutputCounts ComputeByteCounts(const Assembler& a) {
    OutputCounts counts;
    counts.codeBytes = 4u * a.code.count;
    counts.variableBytes = a.layout.variablesSize;
    if (a.layout.VariablesFollowCode()) {
        counts.codeBytes += counts.variableBytes;
    } else {
        counts.variablesSeparate = true;
    }
    return counts;
}

OutputCounts CheckInsertLayout(Assembler& a, uint32_t fileIndex) {
    const Layout& layout = a.layout;
    if (!layout.codeStartGiven && !layout.fileIndexGiven) a.RaiseNoLine(&errStruct::directiveError, 10);
    if (static_cast<int32_t>(layout.PlainCodeStart()) < static_cast<int32_t>(fileIndex)) {
        a.RaiseNoLine(&errStruct::directiveError, 9);
    }
    OutputCounts counts = ComputeByteCounts(a);
    if (counts.codeBytes != 0 && layout.codeLimit != 0 && counts.codeBytes > layout.codeLimit) {
        a.RaiseNoLine(&errStruct::directiveError, 11);
    }
    if (a.sharedMode == 2 && counts.variableBytes != 0 && a.sharedLimitSet && a.sharedRemaining <= 0) {
        a.RaiseNoLine(&errStruct::layoutError, 6);
    }
    if (!layout.VariablesFollowCode() && layout.variablesLimit != 0 && counts.variableBytes > layout.variablesLimit) {
        a.RaiseNoLine(&errStruct::layoutError, 6);
    }
    return counts;
}

OutputCounts WriteOutput(Assembler& a, std::string_view outputPath, bool insert, const OutputPlan& plan) {
    if (plan.disc.enabled) return WriteDiscOutput(a, outputPath, plan);
    OutputCounts counts;
    OutputJob image;
    image.insert = insert;
    if (insert && plan.exe.enabled) {
        // The header gives the file index that the layout is checked with.
        image.target = OpenTarget(a, outputPath, true);
        const ExeTarget exe = BeginExeInsert(a, outputPath, image.target.ReadStart(kPsxExeHeaderSize),
                                             image.target.Size());
        counts = CheckInsertLayout(a, exe.fileIndex);
        image.runs = InsertChunks(a, image.target.Size(), &exe);
    } else if (insert) {
        counts = CheckInsertLayout(a, a.layout.fileIndex);
        image.target = OpenTarget(a, outputPath, true);
        image.runs = InsertChunks(a, image.target.Size(), nullptr);
    } else {
        counts = ComputeByteCounts(a);
        ByteRun run;
        run.handed = NewImage(a);
        if (plan.exe.enabled) {
            run.bytes = WrapNewExe(a, plan.exe, run.handed.View());
            run.handed.Clear();
        }
        image.target = OpenTarget(a, outputPath, false);
        image.runs.push_back(std::move(run));
    }
    std::vector<OutputJob> extras = PrepareExtras(a, image.target, plan);
    WriteJobs(a, std::move(image), std::move(extras), plan);
    UpdateSharedArea(a);
    ResetLines(a);
    return counts;
}

void StartPacketCheck(Assembler& a) { a.sharedMode = 1; }

OutputCounts CheckOutputLayout(Assembler& a, bool insert) {
    const OutputCounts counts = insert ? CheckInsertLayout(a, a.layout.fileIndex) : ComputeByteCounts(a);
    UpdateSharedArea(a);
    ResetLines(a);
    return counts;
}

void OpenPacketOutput(Assembler& a, std::string_view outputPath, const OutputPlan& plan) {
    std::string imagePath(outputPath);
    if (plan.disc.enabled) {
        // The file must be on the image before the first module is built.
        DiscTarget disc;
        disc.Open(a, outputPath, plan.disc);
        imagePath = disc.DataPath();
    }
    const OutputTarget image = OpenTarget(a, imagePath, true);
    PrepareExtras(a, image, plan);
    a.sharedMode = 1;
}

OutputCounts WritePacketModule(Assembler& a, std::string_view outputPath, const OutputPlan& plan) {
    return WriteOutput(a, outputPath, true, plan);
}

void ClosePacketOutput(Assembler& a) {
    a.sharedMode = 0;
    a.sharedAddress = -1;
    a.sharedRemaining = 0;
    a.sharedLimitSet = false;
}

}  // namespace vexa
