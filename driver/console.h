// The console interface through which the build logic says everything, and a
// console that collects the exact bytes in memory.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace vexa {

class Console {
public:
    virtual ~Console() = default;
    // Inserts the text at the caret; safe from the build worker. The text of
    // one call is never split by another.
    virtual void Print(std::string_view text) = 0;
    virtual void ClearText() = 0;
    virtual void MoveCaretToEnd() = 0;
    // A path that the build names, as this console shows it: as it is
    // written, unless a console shows paths as they are opened.
    virtual std::string PathText(std::string_view path) const { return std::string(path); }
    // The path's file name and CR LF, then its directory and CR LF.
    void WriteFileLocation(std::string_view path);
    // A packet module's path, reversed, and CR LF.
    void WriteReversedPath(std::string_view path);
};

// Appends at the end; keeps the bytes as printed.
class MemoryConsole : public Console {
public:
    void Print(std::string_view text) override;
    void ClearText() override;
    void MoveCaretToEnd() override {}
    std::string Text() const;

private:
    mutable std::mutex mutex_;
    std::string text_;
};

}  // namespace vexa
