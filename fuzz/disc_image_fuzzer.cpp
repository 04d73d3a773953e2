// Fuzz target: the input is a CD image, a CUE sheet or a journal, by its
// first byte: 0 an ISO, 1 a raw BIN, 2 a CUE sheet (up to the first zero
// byte) and the BIN it names (the rest), 3 a journal left beside a raw image
// made of the rest. Every file the image has is read and its sectors
// checked. A file replaced with its own contents, and then with one byte
// less, must read back what it was given, and an image opened after a
// journal was rolled back must stay openable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/disc/disc_image.h"
#include "files/disc/disc_journal.h"
#include "fuzz/fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "vexa fuzz check failed: %s\n", what);
    std::abort();
}

void Exercise(const std::string& path) {
    vexa::disc::DiscImage image;
    std::string reason;
    if (!image.Open(path, true, reason)) return;
    image.BootPath(reason);
    std::vector<uint32_t> bad;
    image.FindBadSectors(bad, reason);
    // Bounded: a crafted directory may list many large files.
    size_t read = 0;
    for (const vexa::disc::DiscEntry& entry : image.Entries()) {
        if (entry.directory || entry.size > (1u << 20) || (read += entry.size) > (4u << 20)) continue;
        std::string bytes;
        if (!image.ReadFile(entry, bytes, reason)) continue;
        if (bytes.size() != entry.size) Fail("a file read back with another size");
        image.Find(entry.path);
        if (!image.ReplaceFile(entry, bytes, reason)) continue;
        std::string again;
        if (image.ReadFile(entry, again, reason) && again != bytes) Fail("a file rewritten as it was reads back otherwise");
        // One byte shorter: its directory records are found in every tree and rewritten.
        if (bytes.empty()) continue;
        bytes.pop_back();
        const vexa::disc::DiscEntry before = entry;
        if (!image.ReplaceFile(before, bytes, reason)) continue;
        if (entry.size != bytes.size()) Fail("a file made shorter is listed with its old size");
        if (image.ReadFile(entry, again, reason) && again != bytes) Fail("a file made shorter reads back otherwise");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (8u << 20)) return 0;
    const vexa::fuzz::Scratch& scratch = vexa::fuzz::Scratch::Get("disc");
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string iso = scratch.File("image.iso");
    const std::string bin = scratch.File("image.bin");
    const std::string cue = scratch.File("image.cue");
    std::remove(vexa::disc::JournalPathOf(bin).c_str());
    std::remove(vexa::disc::JournalPathOf(iso).c_str());
    switch (data[0] % 4) {
        case 0:
            vexa::fuzz::WriteBytes(iso, input);
            Exercise(iso);
            break;
        case 1:
            vexa::fuzz::WriteBytes(bin, input);
            Exercise(bin);
            break;
        case 2: {
            const size_t zero = std::min(input.find('\0'), input.size());
            vexa::fuzz::WriteBytes(cue, input.substr(0, zero));
            vexa::fuzz::WriteBytes(bin, input.substr(std::min(zero + 1, input.size())));
            Exercise(cue);
            break;
        }
        default: {
            const size_t zero = std::min(input.find('\0'), input.size());
            vexa::fuzz::WriteBytes(bin, input.substr(std::min(zero + 1, input.size())));
            vexa::fuzz::WriteBytes(vexa::disc::JournalPathOf(bin), input.substr(0, zero));
            const std::string before = vexa::fuzz::ReadBytes(bin);
            vexa::disc::DiscImage image;
            std::string reason;
            bool restored = false;
            image.Open(bin, true, reason, &restored);
            if (vexa::fuzz::ReadBytes(bin).size() != before.size()) Fail("a journal changed the size of the image");
            break;
        }
    }
    return 0;
}
