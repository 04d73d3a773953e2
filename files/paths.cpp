// Path helpers: the Windows rules of separators and absolute paths, and text files.
#include "files/paths.h"

#include <system_error>

namespace vexa {
namespace {
// Windows itself takes '/' as well as '\\'.
constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

constexpr bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Counts i from size() down to 1 and looks at i - 1, so the unsigned index never wraps below zero;
// an empty path skips the loop and gives npos.
size_t LastSeparator(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return i - 1;
    }
    return std::string_view::npos;
}
}  // namespace

std::string DirectoryOf(std::string_view path) {
    size_t last = LastSeparator(path);
    // The separator stays on the end so that a file name can be appended directly: "C:\a\b.txt"
    // gives "C:\a\".
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string FileNameOf(std::string_view path) {
    size_t last = LastSeparator(path);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

bool IsAbsolutePath(std::string_view path) {
    // A drive letter with its root, or a UNC name; any other ':' is part of a name.
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return true;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return true;
#ifndef _WIN32
    if (path.starts_with('/')) return true;
#endif
    return false;
}

bool StripLeadingSpaces(std::string& line) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
        // A line of nothing but spaces is emptied as well, so a caller may use front() only after
        // a true result.
        line.clear();
        return false;
    }
    line.erase(0, start);
    return true;
}

std::string NativePath(std::string_view path) {
    std::string native(path);
#ifndef _WIN32
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
#endif
    return native;
}

std::string SystemReason(std::string_view path, int error) {
    return std::string(path) + ": " + std::generic_category().message(error);
}

void ConvertLineEnds(std::string& text) {
    size_t out = text.find('\r');
    if (out == std::string::npos) return;
    // Compacts in place: i reads and out, never ahead of i, writes. For "a\r\nb", out starts at 1,
    // the CR there is skipped, LF goes to 1 and b to 2, and the resize to 3 drops the left-over
    // tail.
    for (size_t i = out; i < text.size(); ++i) {
        // The bound is tested before looking at i + 1, so a CR that ends the text is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[out++] = text[i];
    }
    text.resize(out);
}

bool ReadTextFile(std::string_view path, std::string& text, std::string* reason, FileIdentity* identity) {
    if (!ReadWholeFile(path, text, reason, UINT64_MAX, identity)) return false;
    ConvertLineEnds(text);
    return true;
}

}  // namespace vexa
