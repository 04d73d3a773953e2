#include "driver/console.h"

#include "files/paths.h"

namespace vexa {

void Console::WriteFileLocation(std::string_view path) {
    Print(FileNameOf(path) + "\r\n");
    Print(DirectoryOf(path) + "\r\n");
}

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
