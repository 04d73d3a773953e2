/*
 * Strips the CR of each CR LF pair outside the lock, then writes and flushes under it, so texts
 * from different threads do not interleave.
 */
#include "shell/cli/terminal_console.h"

#include <string>

namespace vexa {

void TerminalConsole::Print(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR that ends the text is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    std::lock_guard lock(mutex_);
    std::fwrite(out.data(), 1, out.size(), stream_);
    std::fflush(stream_);
}

}  // namespace vexa
