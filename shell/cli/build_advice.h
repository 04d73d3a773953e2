// What vexa build adds on standard error to help a user: the warnings of the
// build, and notes that name the likely cause of an error.
#pragma once

#include <string>

#include "driver/error_reporter.h"

namespace vexa::cli {

struct AdviceOptions {
    bool insert = true;
    std::string outputPath;
};

// Hooks the warnings and the notes into the services, keeping any error
// handler already there (it runs first).
void InstallAdvice(BuildServices& services, const AdviceOptions& options);

}  // namespace vexa::cli
