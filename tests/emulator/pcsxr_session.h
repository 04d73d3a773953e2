// Runs PS-X EXEs and CD images in pcsxr with its built-in BIOS on a private
// Xvfb display, and gives back what the program printed through the BIOS.
// pcsxr never exits on its own and ignores SIGTERM: every run reads its output
// until an expected line or a time limit, then kills its process group.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vexa::test {

struct EmulatorRun {
    // Every line pcsxr printed on standard output, " * " taken off the front.
    std::vector<std::string> lines;
    bool sawLastLine = false;
    std::string log;  // pcsxr's standard error, for failure messages

    // The lines from the first one equal to `first` on (none when it is missing).
    std::vector<std::string> From(const std::string& first) const;
};

class PcsxrSession {
public:
    // The missing programs, or empty when the emulator can run.
    static std::string MissingTools();

    // A home directory with the emulator's configuration, and Xvfb on a free
    // display. Problem() says why, when it could not start.
    PcsxrSession();
    ~PcsxrSession();
    PcsxrSession(const PcsxrSession&) = delete;
    PcsxrSession& operator=(const PcsxrSession&) = delete;

    const std::string& Problem() const { return problem_; }

    // Runs the EXE until it prints `lastLine` or `limit` passes.
    EmulatorRun RunExe(const std::string& exePath, const std::string& lastLine,
                       std::chrono::seconds limit = std::chrono::seconds(20));
    // Boots a CD image the same way.
    EmulatorRun RunCd(const std::string& isoPath, const std::string& lastLine,
                      std::chrono::seconds limit = std::chrono::seconds(20));

    // A CD image whose SYSTEM.CNF boots MAIN.EXE, a copy of the EXE, with
    // the other files named in `more` (name, bytes) beside it; made with
    // genisoimage. Returns its path, or empty on failure.
    std::string MakeCd(const std::string& exePath,
                       const std::vector<std::pair<std::string, std::string>>& more = {});

private:
    EmulatorRun Run(std::vector<std::string> arguments, const std::string& lastLine, std::chrono::seconds limit);
    void StopDisplay();

    ScratchDir home_;
    int displayPid_ = -1;
    std::string display_;
    std::string problem_;
};

}  // namespace vexa::test
