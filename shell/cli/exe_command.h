// The exe command: the header of a PS-X EXE by its field names, and whether
// the file agrees with it.
#pragma once

#include <string_view>
#include <vector>

namespace vexa::cli {

inline constexpr std::string_view kExeUsage = "usage: vexa exe FILE\n";

// vexa exe FILE
// Exit status 0 when the file is consistent with its header, 1 when it is not
// (or cannot be read), 2 for bad usage.
int Exe(const std::vector<std::string_view>& args);

}  // namespace vexa::cli
