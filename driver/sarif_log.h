// The diagnostics of a build as a SARIF 2.1.0 log, for code-scanning tools:
// one run, a result per error and warning with its message id as rule, its
// place as physical location, and its notes as related locations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/error_reporter.h"

namespace vexa {

class SarifLog {
public:
    // `level` is "error", "warning" or "note".
    void Add(const Diagnostic& diagnostic, std::string_view level);
    // The whole log as JSON text, with a line end.
    std::string Text(std::string_view toolVersion) const;

private:
    struct Entry {
        Diagnostic diagnostic;
        std::string level;
    };
    std::vector<Entry> entries_;
};

// A path as a SARIF artifact URI: "file:///..." for an absolute path, a
// relative reference otherwise; '\' becomes '/', and bytes outside the
// unreserved set and '/' are percent-encoded.
std::string ArtifactUri(std::string_view path);

}  // namespace vexa
