// A console that writes to a terminal stream, each CR LF as the platform's
// line end. It cannot take text back, so ClearText does nothing.
#pragma once

#include <cstdio>

#include "driver/build_state.h"
#include "driver/console.h"

namespace vexa {

class TerminalConsole : public Console {
public:
    explicit TerminalConsole(std::FILE* stream) : stream_(stream) {}
    void Print(std::string_view text) override;
    void ClearText() override {}
    void MoveCaretToEnd() override {}

private:
    std::mutex mutex_;
    std::FILE* stream_;
};

// A command line has no controls to lock and makes no sounds.
class TerminalHost : public BuildHost {
public:
    void SetBuildControlsEnabled(bool) override {}
    void Sound(Beep) override {}
};

}  // namespace vexa
