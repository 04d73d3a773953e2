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

class Assembler;

// Every pass over the loaded modules, in order.
void RunPasses(Assembler& a, bool insert, std::vector<UserInfoRecord>& userInfo);

// Layout pass: handles every directive statement.
void LayoutPass(Assembler& a, bool insert, std::vector<UserInfoRecord>& userInfo);
// Gives the variables their addresses; provisional first, final after the address pass.
void PlaceVariables(Assembler& a, bool final);

// Address pass: labels, and the records of pseudo-instruction and load/store lines.
void AddressPass(Assembler& a);
void ResolvePointerInits(Assembler& a);

// Code pass: the words of every instruction statement.
CodeWords CodePass(Assembler& a);

void FinalisePatches(Assembler& a);

}  // namespace vexa
