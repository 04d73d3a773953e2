// Command-line parsing and the commands of the vexa program.
#pragma once

#include <string_view>
#include <vector>

namespace vexa::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int RunCommandLine(const std::vector<std::string_view>& args);

}  // namespace vexa::cli
