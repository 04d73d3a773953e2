// The dis command: instruction words, typed or read from an image file, shown
// as the instructions that produce them.
#pragma once

#include <string_view>
#include <vector>

namespace vexa::cli {

inline constexpr std::string_view kDisUsage =
    "usage: vexa dis [--reverse] WORD...\n"
    "       vexa dis --file IMAGE --at ADDRESS [--count N] [--file-index ADDRESS]\n";

// vexa dis [--reverse] WORD...
// vexa dis --file IMAGE --at ADDRESS [--count N] [--file-index ADDRESS]
// Exit status 0, 1 when the image cannot be read, 2 for bad usage.
int Dis(const std::vector<std::string_view>& args);

}  // namespace vexa::cli
