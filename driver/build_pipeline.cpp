#include "driver/build_pipeline.h"

#include "assembler/assembler.h"
#include "assembler/passes.h"
#include "files/source_loader.h"

namespace vexa {

OutputCounts PassesAndOutput(Assembler& a, bool insert, std::vector<UserInfoRecord>& userInfo,
                             const std::function<void()>& afterPasses, const std::function<OutputCounts()>& write,
                             AfterBuild after) {
    RunPasses(a, insert, userInfo);
    if (afterPasses) afterPasses();
    OutputCounts counts = write();
    if (after == AfterBuild::Reset) a.ResetAssembler();
    return counts;
}

OutputCounts BuildSource(Assembler& a, std::string_view inputPath, std::string_view outputPath, bool insert,
                         std::vector<UserInfoRecord>& userInfo, const std::function<void()>& afterPasses,
                         const std::function<std::vector<ExtraOutput>()>& extras, const ExeOptions& exe,
                         AfterBuild after, const DiscOptions& disc) {
    LoadSource(a, inputPath);
    SetBaseDirectory(a, inputPath);
    return PassesAndOutput(a, insert, userInfo, afterPasses, [&] {
        OutputPlan plan;
        plan.inputPaths.emplace_back(inputPath);
        if (extras) plan.extras = extras();
        plan.exe = exe;
        plan.disc = disc;
        return WriteOutput(a, outputPath, insert, plan);
    }, after);
}

}  // namespace vexa
