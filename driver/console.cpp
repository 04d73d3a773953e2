/*
 * Formats paths for any console through its own PathText and Print, and keeps the in-memory
 * console's text behind one mutex.
 */
#include "driver/console.h"

#include "files/paths.h"
#include "files/project_list.h"

namespace vexa {

// Two separate Print calls, so text from another thread can land between the name and the
// directory.
void Console::WriteFileLocation(std::string_view path) {
    const std::string shown = PathText(path);
    Print(FileNameOf(shown) + "\r\n");
    Print(DirectoryOf(shown) + "\r\n");
}

void Console::WriteReversedPath(std::string_view path) { Print(ReversedPathText(PathText(path)) + "\r\n"); }

void MemoryConsole::Print(std::string_view text) {
    std::lock_guard lock(mutex_);
    text_ += text;
}

void MemoryConsole::ClearText() {
    std::lock_guard lock(mutex_);
    text_.clear();
}

std::string MemoryConsole::Text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

}  // namespace vexa
