// A console that writes to a terminal stream, each CR LF as the platform's
// line end. It cannot take text back, so ClearText does nothing. A held
// console keeps its text until it is told to write it (or to let it go).
// Without a stream the text goes nowhere.
#pragma once

#include <cstdio>
#include <string>

#include "driver/build_state.h"
#include "driver/console.h"

namespace vexa {

class TerminalConsole : public Console {
public:
    explicit TerminalConsole(std::FILE* stream, bool held = false) : held_(held), stream_(stream) {}
    void Print(std::string_view text) override;
    void ClearText() override {}
    void MoveCaretToEnd() override {}
    // Writes the text held so far, and from now on writes as it comes.
    void WriteHeld();

private:
    void Write(std::string_view text);

    std::mutex mutex_;
    bool held_;
    std::string heldText_;
    std::FILE* stream_;
};

// A command line has no controls to lock and makes no sounds.
class TerminalHost : public BuildHost {
public:
    void SetBuildControlsEnabled(bool) override {}
    void Sound(Beep) override {}
};

}  // namespace vexa
