#include "driver/build_pipeline.h"

#include "assembler/build_run.h"
#include "assembler/passes.h"
#include "files/source_loader.h"

namespace vexa {

OutputCounts PassesAndOutput(BuildRun& run, bool insert, const std::function<void()>& afterPasses,
                             const std::function<OutputCounts()>& write) {
    RunPasses(run, insert);
    if (afterPasses) afterPasses();
    return write();
}

OutputCounts BuildSource(BuildRun& run, std::string_view inputPath, std::string_view outputPath, bool insert,
                         const std::function<void()>& afterPasses,
                         const std::function<std::vector<ExtraOutput>()>& extras, const ExeOptions& exe,
                         const DiscOptions& disc) {
    LoadSource(run, inputPath);
    return PassesAndOutput(run, insert, afterPasses, [&] {
        OutputPlan plan;
        plan.inputPaths.emplace_back(inputPath);
        if (extras) plan.extras = extras();
        plan.exe = exe;
        plan.disc = disc;
        return WriteOutput(run, outputPath, insert, plan);
    });
}

}  // namespace vexa
