// The passes over the statements: layout (directives and declarations),
// address (labels and the records of pseudo-instruction and load/store
// lines), code (words) and the finalisation of the patch directives, and
// the fixed order in which a build runs them.
#pragma once

#include <cstdint>
#include <vector>

#include "assembler/code_words.h"
#include "assembler/records.h"

namespace vexa {

class BuildRun;
struct BuildResult;

// Every pass over the loaded modules, in order.
void RunPasses(BuildRun& run, bool insert);

// Layout pass: handles every directive statement.
void LayoutPass(BuildRun& run, bool insert);
// Gives the variables their addresses; provisional first, final after the address pass.
void PlaceVariables(BuildRun& run, bool final);

// Address pass: labels, and the records of pseudo-instruction and load/store lines.
void AddressPass(BuildRun& run);
void ResolvePointerInits(BuildRun& run);

// Code pass: the words of every instruction statement.
CodeWords CodePass(BuildRun& run);

void FinalisePatches(BuildRun& run);

}  // namespace vexa
