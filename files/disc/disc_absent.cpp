// Builds without libcdio (the Windows cross-build) have no disc support:
// every image fails to open with the reason, so that nothing is read or
// written, and the front ends say so before they start.
#include "files/disc/disc_image.h"

namespace vexa::disc {
namespace {

constexpr const char* kNoSupport = "this build of vexa has no disc image support (it was built without libcdio)";

}  // namespace

bool DiscSupportBuilt() { return false; }

bool DiscImage::Open(std::string_view path, bool, std::string& reason, bool* restored) {
    if (restored) *restored = false;
    reason = std::string(path) + ": " + kNoSupport;
    return false;
}

const DiscEntry* DiscImage::Find(std::string_view) const { return nullptr; }

std::string DiscImage::BootPath(std::string& reason) const {
    reason = kNoSupport;
    return {};
}

bool DiscImage::ReadData(uint32_t, uint32_t, std::string&, std::string& reason) const {
    reason = kNoSupport;
    return false;
}

bool DiscImage::ReadFile(const DiscEntry&, std::string&, std::string& reason) const {
    reason = kNoSupport;
    return false;
}

bool DiscImage::FindBadSectors(std::vector<uint32_t>&, std::string& reason) const {
    reason = kNoSupport;
    return false;
}

bool DiscImage::ReplaceFile(const DiscEntry&, std::string_view, std::string& reason) {
    reason = kNoSupport;
    return false;
}

}  // namespace vexa::disc
