// The file of a build inside a CD image.
#include "files/disc_output.h"

#include "assembler/build_run.h"

namespace vexa {
namespace {

// Message codes (isa/err_struct.cpp), all of them fileError.
constexpr int32_t kImageNotOpened = 17;
constexpr int32_t kNotOnDisc = 18;
constexpr int32_t kNoRoom = 19;
constexpr int32_t kImageNotWritten = 20;
constexpr int32_t kNoDiscSupport = 21;

// Puts the name and reason into run.err before raising, as the raise itself passes only the family
// and the code. It does not return, so the checks in Open need no else: past them the image is
// open and the entry pointer is not null.
[[noreturn]] void RaiseDiscError(BuildRun& run, int32_t code, std::string name, std::string reason) {
    run.err.name = std::move(name);
    run.err.reason = std::move(reason);
    run.RaiseNoLine(&errStruct::fileError, code);
}

}  // namespace

void DiscTarget::Open(BuildRun& run, std::string_view imagePath, const DiscOptions& options) {
    if (!disc::DiscSupportBuilt()) {
        RaiseDiscError(run, kNoDiscSupport, {},
                       std::string(imagePath) + ": this build of vexa has no disc image support");
    }
    std::string reason;
    bool restored = false;
    const bool opened = image_.Open(imagePath, true, reason, &restored);
    // Told before `opened` is looked at, so that a rollback is reported even when the open then
    // fails.
    if (restored && options.restored) options.restored(image_.DataPath());
    if (!opened) RaiseDiscError(run, kImageNotOpened, std::string(imagePath), std::move(reason));
    std::string path = options.filePath;
    if (path.empty()) {
        // An empty path back from BootPath means failure, with the cause in `reason`.
        path = image_.BootPath(reason);
        if (path.empty()) RaiseDiscError(run, kNotOnDisc, "the boot file", std::move(reason));
    }
    const disc::DiscEntry* entry = image_.Find(path);
    if (!entry || entry->directory) {
        RaiseDiscError(run, kNotOnDisc, path,
                       std::string(imagePath) + ": " + path + (entry ? " is a directory" : " is not on the disc"));
    }
    entry_ = *entry;
    if (!image_.ReadFile(entry_, bytes_, reason)) {
        RaiseDiscError(run, kImageNotOpened, std::string(imagePath), std::move(reason));
    }
}

// The limit is the whole sectors the file takes up, not its present size: 3000 bytes lie in two
// sectors of 2048, so 4096 bytes pass and 4097 raise.
void DiscTarget::CheckRoom(BuildRun& run, uint64_t size) const {
    const uint64_t room = disc::DiscImage::RoomOf(entry_);
    if (size > room) {
        RaiseDiscError(run, kNoRoom, std::to_string(size) + " bytes, has room for " + std::to_string(room),
                       image_.DataPath() + ": " + entry_.path + " cannot grow into the sectors after it");
    }
}

void DiscTarget::Commit(BuildRun& run, std::string_view bytes) {
    CheckRoom(run, bytes.size());
    std::string reason;
    if (!image_.ReplaceFile(entry_, bytes, reason)) {
        RaiseDiscError(run, kImageNotWritten, image_.DataPath(), std::move(reason));
    }
    // Reached only after a successful write, so a raise above leaves the size and Bytes() at the
    // old contents.
    entry_.size = static_cast<uint32_t>(bytes.size());
    bytes_.assign(bytes);
}

}  // namespace vexa
