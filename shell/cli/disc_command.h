// The disc command: listing, checking and extracting the files of a CD image,
// and making a raw BIN/CUE image from an ISO.
#pragma once

#include <string_view>
#include <vector>

namespace vexa::cli {

inline constexpr std::string_view kDiscUsage =
    "usage: vexa disc ls IMAGE\n"
    "       vexa disc check IMAGE\n"
    "       vexa disc extract IMAGE PATH -o FILE\n"
    "       vexa disc raw ISO -o BIN\n";

// Exit status 0 on success, 1 when the image cannot be read or written or
// has bad sectors, 2 for bad usage.
int Disc(const std::vector<std::string_view>& args);

// The note on standard error when opening an image rolled back an
// interrupted change.
void SayRestored(const std::string& imagePath);

}  // namespace vexa::cli
