// The passes over the line store: layout (directives and declarations),
// address (labels and queued records), code (words) and the finalisation of
// the patch directives.
#pragma once

#include <cstdint>
#include <vector>

#include "assembler/records.h"

namespace vexa {

class Assembler;

// Layout pass: handles the directive line at cursor, blanks it, advances.
void LayoutLine(Assembler& a, bool insert, std::vector<UserInfoRecord>& userInfo);
// Gives the variables their addresses; provisional first, final after the address pass.
void PlaceVariables(Assembler& a, bool final);

// Address pass: returns 1 when a label was taken off the line, which is then handled again.
uint32_t AddressLine(Assembler& a, uint32_t patchAddress);
void ResolvePointerInits(Assembler& a);

// Code pass: prepares the current record of the line at cursor for EncodeWord.
void CodeLine(Assembler& a, uint32_t patchAddress);

void FinalisePatches(Assembler& a);

}  // namespace vexa
