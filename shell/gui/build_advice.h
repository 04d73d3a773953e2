// The warnings of the window's last build, and its error with the system's
// reason and the notes on it, kept for the dialog's "Show warnings".
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "driver/error_reporter.h"

namespace vexa::gui {

class BuildAdvice {
public:
    // Hooks itself into the services, keeping any error handler already
    // there; it must outlive every build run with them.
    explicit BuildAdvice(BuildServices& services);

    // Forgets what the last build said; the dialog calls it before a build
    // starts.
    void Clear();
    // One console line each, with CR LF, in the order the build gave them.
    std::vector<std::string> Lines() const;
    // Adds a line that ends with LF, as the command line would print it on
    // standard error; safe from the build worker.
    void AddLine(std::string line);

private:
    void AddError(const Diagnostic& error, const BuildState& state);

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace vexa::gui
