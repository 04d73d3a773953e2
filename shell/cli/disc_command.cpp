// vexa disc: ls prints the format, the volume name, the boot file and one
// line per file (LBA, size in bytes, path); check names every data sector
// whose EDC or ECC is wrong; extract copies a file out of the image; raw
// turns an ISO into a raw BIN and its CUE sheet.
#include "shell/cli/disc_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "files/atomic_output.h"
#include "files/disc/disc_image.h"
#include "files/disc/raw_image.h"
#include "files/paths.h"
#include "shell/cli/cli_commands.h"
#include "shell/cli/cli_numbers.h"
#include "shell/cli/command_options.h"
#include "shell/cli/printable_text.h"

namespace vexa::cli {
namespace {

int Failed(const std::string& reason) {
    std::fprintf(stderr, "vexa: %s\n", reason.c_str());
    return kExitFailed;
}

bool OpenImage(std::string_view path, disc::DiscImage& image, std::string& reason) {
    bool restored = false;
    const bool opened = image.Open(path, false, reason, &restored);
    if (restored) SayRestored(image.DataPath());
    return opened;
}

std::string Column(std::string text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

int List(const disc::DiscImage& image) {
    PrintLine("format " + std::string(disc::FormatName(image.Format())));
    PrintLine("volume " + PrintableText(image.VolumeId()));
    std::string reason;
    const std::string boot = image.BootPath(reason);
    PrintLine("boot   " + (boot.empty() ? std::string("none") : PrintableText(boot)));
    PrintLine("     LBA       SIZE  PATH");
    for (const disc::DiscEntry& entry : image.Entries()) {
        PrintLine(Column(std::to_string(entry.lsn), 8) + " " + Column(std::to_string(entry.size), 10) + "  " +
                  PrintableText(entry.path) + (entry.directory ? "/" : ""));
    }
    return kExitOk;
}

int Check(const disc::DiscImage& image) {
    if (!image.Raw()) {
        PrintLine("an ISO image has no EDC or ECC to check");
        return kExitOk;
    }
    std::vector<uint32_t> bad;
    std::string reason;
    if (!image.FindBadSectors(bad, reason)) return Failed(reason);
    for (uint32_t lsn : bad) PrintLine("bad EDC/ECC in sector " + std::to_string(lsn));
    PrintLine(std::to_string(image.SectorCount()) + " sectors read, " + std::to_string(bad.size()) + " bad");
    return bad.empty() ? kExitOk : kExitFailed;
}

// A file to write: its bytes, or a stream that makes them as they are written.
struct OutputFile {
    std::string path;
    std::string bytes;
    ByteStream stream{};
};

// A BIN and its CUE sheet are two files: neither can be the standard
// output, a device or a FIFO, which would take one of them and leave the
// other to a name made from it ("/dev/stdout.cue").
constexpr std::string_view kNotAFile = "disc raw writes a BIN and its CUE sheet beside it: -o needs a file, not ";

bool IsDeviceOrFifo(const std::string& path) {
    if (path == kStandardOutputPath) return true;
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(NativePath(path), error).type();
    return type != std::filesystem::file_type::none && type != std::filesystem::file_type::not_found &&
           type != std::filesystem::file_type::regular && type != std::filesystem::file_type::directory;
}

// Writes the files all-or-nothing, the last one last; none of them may be
// the image they come from, and with `filesOnly` none may be written through
// (a device that only opening it tells, such as one of Windows' names).
int WriteFiles(const disc::DiscImage& from, std::vector<OutputFile> files, bool filesOnly = false) {
    std::vector<OutputJob> jobs;
    std::string reason;
    const std::optional<FileIdentity> image = IdentityOf(from.DataPath());
    for (OutputFile& file : files) {
        OutputJob job;
        if (!job.target.Open(file.path, false, reason)) return Failed(reason);
        if (filesOnly && job.target.WritesThrough()) return Usage(kDiscUsage, std::string(kNotAFile) + file.path);
        if (image && job.target.Identity() == *image) {
            return Failed(file.path + ": the same file as the image " + from.DataPath());
        }
        if (file.stream) {
            job.stream = std::move(file.stream);
        } else {
            job.runs.push_back({0, std::move(file.bytes)});
        }
        jobs.push_back(std::move(job));
    }
    size_t failed = 0;
    if (!WriteAllOrNothing(jobs, failed, reason)) return Failed(reason);
    return kExitOk;
}

// The CUE sheet beside the BIN: its extension replaced, or ".cue" added.
std::string CuePathOf(const std::string& binPath) {
    const size_t dot = binPath.rfind('.');
    const size_t name = binPath.find_last_of("/\\");
    if (dot != std::string::npos && (name == std::string::npos || dot > name)) return binPath.substr(0, dot) + ".cue";
    return binPath + ".cue";
}

}  // namespace

void SayRestored(const std::string& imagePath) {
    std::fprintf(stderr, "vexa: %s: an interrupted change was rolled back from its journal\n", imagePath.c_str());
}

int Disc(const std::vector<std::string_view>& args) {
    const std::vector<OptionDef> defs = {{"--output", "-o", true}};
    const ParsedOptions parsed = ParseOptions(args, defs);
    if (!parsed.problem.empty()) return Usage(kDiscUsage, parsed.problem);
    if (parsed.operands.empty()) return Usage(kDiscUsage, "disc needs ls, check, extract or raw");
    const std::string_view action = parsed.operands.front();
    const size_t operands = parsed.operands.size() - 1;
    const bool output = parsed.values[0].has_value();
    struct Shape {
        std::string_view action;
        size_t operands;
        bool output;
    };
    constexpr Shape kShapes[] = {{"ls", 1, false}, {"check", 1, false}, {"extract", 2, true}, {"raw", 1, true}};
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes) {
        if (s.action == action) shape = &s;
    }
    if (!shape) return Usage(kDiscUsage, "unknown disc action " + std::string(action));
    if (operands != shape->operands) return Usage(kDiscUsage, "disc " + std::string(action) + " takes " +
                                                                  (shape->operands == 1 ? "one image" : "an image and a path"));
    if (output != shape->output) return Usage(kDiscUsage, "-o goes with disc extract and disc raw only");
    if (!disc::DiscSupportBuilt()) return Failed("this build of vexa has no disc image support (built without libcdio)");

    const std::string imagePath(parsed.operands[1]);
    std::string reason;
    if (action == "raw") {
        const std::string binPath(*parsed.values[0]);
        const std::string cuePath = CuePathOf(binPath);
        for (const std::string& path : {binPath, cuePath}) {
            if (IsDeviceOrFifo(path)) return Usage(kDiscUsage, std::string(kNotAFile) + path);
        }
        disc::DiscImage iso;
        if (!OpenImage(imagePath, iso, reason)) return Failed(reason);
        if (iso.Raw()) return Failed(iso.DataPath() + ": already a raw image");
        // The BIN is made while it is written, a run of sectors at a time.
        ByteStream bin = [&iso](const PieceWriter& write, std::string& failed) {
            return disc::WriteRawImage(iso, write, failed);
        };
        return WriteFiles(iso, {{binPath, {}, std::move(bin)}, {cuePath, disc::RawCueSheet(FileNameOf(binPath))}},
                          true);
    }
    disc::DiscImage image;
    if (!OpenImage(imagePath, image, reason)) return Failed(reason);
    if (action == "ls") return List(image);
    if (action == "check") return Check(image);
    const disc::DiscEntry* entry = image.Find(parsed.operands[2]);
    if (!entry || entry->directory) {
        return Failed(imagePath + ": " + std::string(parsed.operands[2]) + (entry ? " is a directory" : " is not on the disc"));
    }
    std::string bytes;
    if (!image.ReadFile(*entry, bytes, reason)) return Failed(reason);
    return WriteFiles(image, {{std::string(*parsed.values[0]), std::move(bytes)}});
}

}  // namespace vexa::cli
