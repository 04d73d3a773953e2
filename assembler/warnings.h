// Warnings: what a build accepts but is almost surely not what was meant, such
// as a name that reads as a number or a load of another width than its
// variable. They change nothing in the build; the driver hands them on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

class Assembler;

struct BuildWarning {
    int32_t line = -1;  // store line, or -1 for the build as a whole
    std::string text;
};

// The warnings of the loaded modules, in store order. `complete` says that
// every pass has run, so that the symbols hold their final values; after a
// failed pass only what the statements and records already show is checked.
std::vector<BuildWarning> FindWarnings(const Assembler& a, bool complete);

}  // namespace vexa
