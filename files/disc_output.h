// Builds into a file inside a CD image: the file is read from the image, the
// build is inserted into it as into a file of its own, and its new contents
// are written back into its sectors in place (files/disc/disc_image.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "files/disc/disc_image.h"

namespace vexa {

class BuildRun;

struct DiscOptions {
    bool enabled = false;
    // The file inside the image; empty for the boot file that SYSTEM.CNF names.
    std::string filePath;
    // Told, with the path of the image's data file, when opening the image
    // rolled back an interrupted change; called on the build's thread.
    std::function<void(const std::string& imagePath)> restored;
};

// The file of a build inside its image, open (and locked) from Open to the
// end of the build.
class DiscTarget {
public:
    // Raises when the image cannot be opened or has no such file.
    void Open(BuildRun& run, std::string_view imagePath, const DiscOptions& options);
    // The file's contents now.
    const std::string& Bytes() const { return bytes_; }
    // The file that holds the image's sectors.
    const std::string& DataPath() const { return image_.DataPath(); }
    // Raises when `size` bytes need more sectors than the file has.
    void CheckRoom(BuildRun& run, uint64_t size) const;
    // Raises when `bytes` need more sectors than the file has, or the image
    // cannot be written; the image is then as it was.
    void Commit(BuildRun& run, std::string_view bytes);

private:
    disc::DiscImage image_;
    disc::DiscEntry entry_;
    std::string bytes_;
};

}  // namespace vexa
