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

#include "assembler/build_run.h"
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
[[noreturn]] void RaiseOutputError(BuildRun& run, int32_t code, std::string_view path, std::string reason) {
    run.err.name.assign(path);
    run.err.reason = std::move(reason);
    run.RaiseNoLine(&errStruct::fileError, code);
}

OutputTarget OpenTarget(BuildRun& run, std::string_view path, bool mustExist) {
    OutputTarget target;
    std::string reason;
    if (!target.Open(path, mustExist, reason)) RaiseOutputError(run, kOutputNotOpened, path, std::move(reason));
    return target;
}

// Every file the build read: none of them may be written.
std::vector<std::string> InputsOf(const BuildResult& a, const OutputPlan& plan) {
    std::vector<std::string> inputs = plan.inputPaths;
    for (std::string& path : IncludedFilesRead(a)) inputs.push_back(std::move(path));
    return inputs;
}

// The identities of the inputs: a module as it was read, any other file as
// it is now.
std::vector<std::pair<std::string, FileIdentity>> InputIdentities(const BuildRun& run, const OutputPlan& plan) {
    const BuildResult& a = run.result;
    std::vector<std::pair<std::string_view, const SourceModule*>> read;
    read.reserve(a.modules.size());
    for (const SourceModule& module : a.modules) {
        if (module.fileInode != 0) read.emplace_back(module.path, &module);
    }
    std::sort(read.begin(), read.end());
    std::vector<std::pair<std::string, FileIdentity>> inputs;
    for (std::string& path : InputsOf(a, plan)) {
        // A source the front end handed over is no file here.
        if (run.options.files && run.options.files->SourceText(path)) continue;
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
void CheckSameFiles(BuildRun& run, const std::vector<const OutputTarget*>& outputs, const OutputPlan& plan) {
    const std::vector<std::pair<std::string, FileIdentity>> inputs = InputIdentities(run, plan);
    for (const OutputTarget* output : outputs) {
        for (const auto& [path, identity] : inputs) {
            if (output->Identity() == identity) {
                RaiseOutputError(run, kOutputIsInput, output->Path(),
                                 output->Path() + ": the same file as the input " + path);
            }
        }
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            if (outputs[i]->WritesThrough() || outputs[j]->WritesThrough()) continue;
            if (outputs[i]->Identity() == outputs[j]->Identity()) {
                RaiseOutputError(run, kOutputsSame, outputs[j]->Path(),
                                 outputs[j]->Path() + ": the same file as the output " + outputs[i]->Path());
            }
        }
    }
}

// Opens the extra outputs and checks every output against the inputs and
// against each other: all before the first byte is written.
std::vector<OutputJob> PrepareExtras(BuildRun& run, const OutputTarget& image, const OutputPlan& plan) {
    std::vector<OutputJob> extras;
    extras.reserve(plan.extras.size());
    for (const ExtraOutput& extra : plan.extras) {
        OutputJob job{OpenTarget(run, extra.path, false), false, {}};
        if (extra.write) job.runs.push_back({0, extra.bytes});
        extras.push_back(std::move(job));
    }
    std::vector<const OutputTarget*> outputs{&image};
    for (const OutputJob& job : extras) outputs.push_back(&job.target);
    CheckSameFiles(run, outputs, plan);
    return extras;
}

// The extra files first, the image last: a failure before the image is in
// place leaves the image as it was, and the extra files already renamed are
// put back where the file system allows. Without an image (a build into a
// disc image, written on its own after this), only the extra files.
void WriteJobs(BuildRun& run, std::optional<OutputJob> image, std::vector<OutputJob> extras, const OutputPlan& plan) {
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
        RaiseOutputError(run, kOutputNotWritten, jobs[failed].target.Path(), std::move(reason));
    }
}

// Up to the first zero byte, then one zero byte.
void AppendZeroTerminated(std::string& out, const std::string& text) {
    out.append(text.c_str());
    out.push_back('\0');
}

// The code words in one piece.
std::string CodeBytes(const BuildResult& a) {
    return std::string(a.code.bytes.View().substr(0, 4u * size_t{a.code.count}));
}

// Reads a file that was measured earlier; a changed size is an error.
std::string ReadMeasuredFile(BuildRun& run, const std::string& path, uint32_t size, int32_t missingCode,
                             int32_t changedCode) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, &run.err.reason, uint64_t{size} + 1)) {
        run.RaiseNoLine(&errStruct::fileError, missingCode);
    }
    if (bytes.size() != size) run.RaiseNoLine(&errStruct::fileError, changedCode);
    return bytes;
}

std::string VariablesImage(BuildRun& run) {
    const BuildResult& a = run.result;
    std::string image;
    image.reserve(a.layout.variablesSize);
    run.err.argNumber = 1;
    for (const VariableRecord& v : a.variables) {
        switch (v.type) {
            case kByteVariable: AppendLittleEndian(image, v.value, 1); break;
            case kWordVariable: AppendLittleEndian(image, v.value, 2); break;
            case kDwordVariable: AppendLittleEndian(image, v.value, 4); break;
            case kStringVariable: AppendZeroTerminated(image, v.text); break;
            case kIncludedFile: image += ReadMeasuredFile(run, v.text, v.value, 7, 11); break;
            default: break;
        }
    }
    return image;
}

// Checks every patch against the file and its value range and reads its
// bytes; offset 0 of the file stands for `fileIndex`.
std::vector<Chunk> PreparePatches(BuildRun& run, uint32_t fileIndex, uint64_t fileSize) {
    const BuildResult& a = run.result;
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
            run.Raise(&errStruct::directiveError, 15, patch.line);
        }
        const uint32_t offset = plain - fileIndex;
        Chunk chunk{offset, {}};
        switch (patch.type) {
            case kPatchInstruction:
                if (offset % 4 != 0) run.Raise(&errStruct::evenError, 1, patch.line);
                AppendLittleEndian(chunk.bytes, patch.value, 4);
                break;
            case kPatchByte:
                if (patch.value > 0xFF) run.Raise(&errStruct::valueError, 3, patch.line);
                AppendLittleEndian(chunk.bytes, patch.value, 1);
                break;
            case kPatchWord:
                if (patch.value > 0xFFFF) run.Raise(&errStruct::valueError, 3, patch.line);
                AppendLittleEndian(chunk.bytes, patch.value, 2);
                break;
            case kPatchDword: AppendLittleEndian(chunk.bytes, patch.value, 4); break;
            case kPatchFill: chunk.bytes.assign(length, static_cast<char>(patch.value & 0xFF)); break;
            case kPatchString: AppendZeroTerminated(chunk.bytes, patch.text); break;
            case kPatchFile: chunk.bytes = ReadMeasuredFile(run, patch.text, patch.count, 4, 10); break;
            default: break;
        }
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// Offset of the variables image in the file, given where offset 0 lies.
uint64_t VariablesOffset(BuildRun& run, uint32_t fileStart, uint64_t codeOffset) {
    const BuildResult& a = run.result;
    const Layout& layout = a.layout;
    if (layout.VariablesFollowCode()) return codeOffset + 4ull * a.code.count;
    if (layout.PlainVariablesStart() < fileStart) run.RaiseNoLine(&errStruct::layoutError, 11);
    return layout.PlainVariablesStart() - fileStart;
}

// The packet's shared variables area as the next module gets it, once this
// one is written.
void UpdateSharedArea(BuildRun& run) {
    const BuildResult& a = run.result;
    const Layout& layout = a.layout;
    if (run.share.mode == 1 && run.share.address == -1) {
        const uint32_t end = !layout.VariablesFollowCode()
                                 ? layout.PlainVariablesStart() + layout.variablesSize
                                 : layout.PlainCodeStart() + 4u * a.code.count + layout.variablesSize;
        run.share.address = static_cast<int32_t>(end);
        if (layout.variablesLimitGiven) {
            run.share.limitSet = true;
            run.share.remaining = static_cast<int32_t>(layout.variablesLimit - layout.variablesSize);
        }
    } else if (run.share.mode == 2) {
        // 32-bit arithmetic that wraps like the addresses it counts.
        PacketShare& share = run.share;
        share.address = static_cast<int32_t>(static_cast<uint32_t>(share.address) + layout.variablesSize);
        if (share.limitSet) {
            share.remaining = static_cast<int32_t>(static_cast<uint32_t>(share.remaining) - layout.variablesSize);
        }
        // The next module may take the area in turn.
        share.mode = 1;
    }
}

// Where offset 0 of an insert's file lies: by the header of an EXE, else
// by the layout.
uint32_t InsertFileIndex(const Layout& layout, const ExeTarget* exe) {
    return exe ? exe->FileIndex() : layout.fileIndex;
}

// The patches, the code and the variables of an insert, in the order they
// are written (where they overlap, the later prevails); in an EXE, then the
// growth of its loaded area.
std::vector<Chunk> InsertChunks(BuildRun& run, uint64_t fileSize, const ExeTarget* exe) {
    const BuildResult& a = run.result;
    const uint32_t fileIndex = InsertFileIndex(a.layout, exe);
    std::vector<Chunk> chunks = PreparePatches(run, fileIndex, fileSize);
    const uint64_t codeOffset = a.layout.PlainCodeStart() - fileIndex;
    std::string variables = VariablesImage(run);
    const uint64_t variablesOffset = VariablesOffset(run, fileIndex, codeOffset);
    const size_t patches = chunks.size();
    chunks.push_back({codeOffset, CodeBytes(a)});
    chunks.push_back({variablesOffset, std::move(variables)});
    if (exe) {
        // Only the code and the variables are loaded data: a patch past the
        // loaded area changes the file's bytes, never what is loaded.
        uint64_t dataEnd = 0;
        for (size_t i = patches; i < chunks.size(); ++i) {
            const Chunk& chunk = chunks[i];
            CheckExeBss(run, *exe, chunk.offset, chunk.bytes.size());
            if (!chunk.bytes.empty()) dataEnd = std::max(dataEnd, chunk.offset + chunk.bytes.size());
        }
        for (auto& [offset, bytes] : ExeGrowth(run, *exe, dataEnd)) chunks.push_back({offset, std::move(bytes)});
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
OutputCounts WriteDiscOutput(BuildRun& run, std::string_view imagePath, const OutputPlan& plan) {
    const BuildResult& a = run.result;
    DiscTarget disc;
    disc.Open(run, imagePath, plan.disc);
    const std::string& file = disc.Bytes();
    std::optional<ExeTarget> exe;
    if (plan.exe.enabled) {
        exe = BeginExeInsert(run, imagePath, std::string_view(file).substr(0, kPsxExeHeaderSize), file.size());
    }
    const ExeTarget* into = exe ? &*exe : nullptr;
    const OutputCounts counts = CheckInsertLayout(run, InsertFileIndex(a.layout, into));
    const std::vector<Chunk> runs = InsertChunks(run, file.size(), into);
    const std::string bytes = ApplyRuns(file, runs);
    disc.CheckRoom(run, bytes.size());
    // Only for the checks against the other files: the image is locked by
    // the disc target already.
    const OutputTarget image = OpenTarget(run, disc.DataPath(), false);
    WriteJobs(run, std::nullopt, PrepareExtras(run, image, plan), plan);
    disc.Commit(run, bytes);
    UpdateSharedArea(run);
    return counts;
}

// The whole new file in memory: the code, then the variables at their offset
// (zero bytes between; where they overlap the code, they prevail).
ByteBuffer NewImage(BuildRun& run) {
    BuildResult& a = run.result;
    const std::string variables = VariablesImage(run);
    const uint64_t variablesOffset = VariablesOffset(run, a.layout.PlainCodeStart(), 0);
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

std::vector<std::string> IncludedFilesRead(const BuildResult& a) {
    std::vector<std::string> paths;
    for (const VariableRecord& v : a.variables) {
        if (v.type == kIncludedFile) paths.push_back(v.text);
    }
    for (const PatchRecord& patch : a.patches) {
        if (patch.type == kPatchFile) paths.push_back(patch.text);
    }
    return paths;
}

OutputCounts ComputeByteCounts(const BuildResult& a) {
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

OutputCounts CheckInsertLayout(BuildRun& run, uint32_t fileIndex) {
    const BuildResult& a = run.result;
    const Layout& layout = a.layout;
    if (!layout.codeStartGiven && !layout.fileIndexGiven) run.RaiseNoLine(&errStruct::directiveError, 10);
    if (static_cast<int32_t>(layout.PlainCodeStart()) < static_cast<int32_t>(fileIndex)) {
        run.RaiseNoLine(&errStruct::directiveError, 9);
    }
    OutputCounts counts = ComputeByteCounts(a);
    if (counts.codeBytes != 0 && layout.codeLimit != 0 && counts.codeBytes > layout.codeLimit) {
        run.RaiseNoLine(&errStruct::directiveError, 11);
    }
    if (run.share.mode == 2 && counts.variableBytes != 0 && run.share.limitSet && run.share.remaining <= 0) {
        run.RaiseNoLine(&errStruct::layoutError, 6);
    }
    if (!layout.VariablesFollowCode() && layout.variablesLimit != 0 && counts.variableBytes > layout.variablesLimit) {
        run.RaiseNoLine(&errStruct::layoutError, 6);
    }
    return counts;
}

OutputCounts WriteOutput(BuildRun& run, std::string_view outputPath, bool insert, const OutputPlan& plan) {
    const BuildResult& a = run.result;
    if (plan.disc.enabled) return WriteDiscOutput(run, outputPath, plan);
    OutputCounts counts;
    OutputJob image;
    image.insert = insert;
    if (insert && plan.exe.enabled) {
        // The header gives the file index that the layout is checked with.
        image.target = OpenTarget(run, outputPath, true);
        const ExeTarget exe = BeginExeInsert(run, outputPath, image.target.ReadStart(kPsxExeHeaderSize),
                                             image.target.Size());
        counts = CheckInsertLayout(run, exe.FileIndex());
        image.runs = InsertChunks(run, image.target.Size(), &exe);
    } else if (insert) {
        counts = CheckInsertLayout(run, a.layout.fileIndex);
        image.target = OpenTarget(run, outputPath, true);
        image.runs = InsertChunks(run, image.target.Size(), nullptr);
    } else {
        counts = ComputeByteCounts(a);
        ByteRun bytes;
        bytes.handed = NewImage(run);
        if (plan.exe.enabled) {
            bytes.bytes = WrapNewExe(run, plan.exe, bytes.handed.View());
            bytes.handed.Clear();
        }
        image.target = OpenTarget(run, outputPath, false);
        image.runs.push_back(std::move(bytes));
    }
    std::vector<OutputJob> extras = PrepareExtras(run, image.target, plan);
    WriteJobs(run, std::move(image), std::move(extras), plan);
    UpdateSharedArea(run);
    return counts;
}

void StartPacketCheck(BuildRun& run) { run.share.mode = 1; }

OutputCounts CheckOutputLayout(BuildRun& run, bool insert) {
    const BuildResult& a = run.result;
    const OutputCounts counts = insert ? CheckInsertLayout(run, a.layout.fileIndex) : ComputeByteCounts(a);
    UpdateSharedArea(run);
    return counts;
}

void OpenPacketOutput(BuildRun& run, std::string_view outputPath, const OutputPlan& plan) {
    std::string imagePath(outputPath);
    if (plan.disc.enabled) {
        // The file must be on the image before the first module is built.
        DiscTarget disc;
        disc.Open(run, outputPath, plan.disc);
        imagePath = disc.DataPath();
    }
    const OutputTarget image = OpenTarget(run, imagePath, true);
    PrepareExtras(run, image, plan);
    run.share.mode = 1;
}

OutputCounts WritePacketModule(BuildRun& run, std::string_view outputPath, const OutputPlan& plan) {
    return WriteOutput(run, outputPath, true, plan);
}

}  // namespace vexa
