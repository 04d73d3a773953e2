/*
 * Drops the CR of each CR LF, then either writes and flushes at once or gathers the text until
 * WriteHeld.
 */
#include "shell/cli/terminal_console.h"

#include <string>

namespace vexa {

void TerminalConsole::Print(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone CR stays, also one that ends the text while its LF begins the next call.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    std::lock_guard lock(mutex_);
    if (held_) {
        heldText_ += out;
        return;
    }
    Write(out);
}

void TerminalConsole::WriteHeld() {
    std::lock_guard lock(mutex_);
    held_ = false;
    Write(heldText_);
    heldText_.clear();
}

// Callers hold mutex_, which is not recursive: do not lock it here.
void TerminalConsole::Write(std::string_view text) {
    if (!stream_) return;
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fflush(stream_);
}

}  // namespace vexa
