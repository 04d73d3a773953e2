// Runs the built vexa command line and captures what it prints.
#pragma once

#include <string>

namespace vexa::test {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `vexa ARGS` through the shell (ARGS is shell text) in `directory`.
CommandResult RunVexa(const std::string& args, const std::string& directory = ".");

}  // namespace vexa::test
