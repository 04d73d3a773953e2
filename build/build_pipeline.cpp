/*
 * Takes one source through three walks over its loaded lines, for layout, addresses and code
 * words, and then writes the output. Variables are placed after the first walk and again after the
 * second, before pointer initialisers are resolved and words are encoded. The assembler object
 * carries the state between steps and is reset once the output is written.
 */
#include "build/build_pipeline.h"

#include "assembler/assembler.h"
#include "assembler/passes.h"
#include "files/line_store.h"
#include "isa/word_encoder.h"

namespace vexa {

void RunPasses(Assembler& a, uint32_t bound, bool insert, std::vector<UserInfoRecord>& userInfo) {
    for (uint32_t counter = 0; counter < bound; ++counter) {
        if (NextLine(a)) LayoutLine(a, insert, userInfo);
    }
    PlaceVariables(a, false);
    RewindForPass(a);
    for (uint32_t counter = 0; counter < bound; ++counter) {
        // The sum goes into the bound this loop is testing: from 10, a return of 2 makes this walk
        // run to 12, and the next one starts from that.
        if (NextLine(a)) bound += AddressLine(a, 0);
    }
    PlaceVariables(a, true);
    bound += RewindForPass(a);
    ResolvePointerInits(a);
    for (uint32_t counter = 0; counter < bound; ++counter) {
        if (NextLine(a)) {
            // The line of the word: the cursor steps back over a two-word line.
            const uint32_t line = a.cursor;
            CodeLine(a, 0);
            EncodeWord(a, true);
            a.wordLines.resize(a.codeWordCount);
            a.wordLines.back() = line;
        }
    }
    FinalisePatches(a);
}

OutputCounts BuildSource(Assembler& a, std::string_view inputPath, std::string_view outputPath, bool insert,
                         std::vector<UserInfoRecord>& userInfo,
                         const std::function<std::vector<ExtraOutput>()>& afterPasses) {
    const uint32_t bound = LoadSource(a, inputPath);
    SetBaseDirectory(a, inputPath);
    RunPasses(a, bound, insert, userInfo);
    OutputPlan plan;
    plan.inputPaths.emplace_back(inputPath);
    if (afterPasses) plan.extras = afterPasses();
    OutputCounts counts = WriteOutput(a, outputPath, insert, plan);
    a.ResetAssembler();
    return counts;
}

}  // namespace vexa
