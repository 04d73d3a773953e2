// Path helpers and whole-file reads.
#include "files/paths.h"

#include <cstdio>


namespace vexa {
namespace {
constexpr bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '\\';
#else
    return c == '\\' || c == '/';
#endif
}

size_t LastSeparator(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return i - 1;
    }
    return std::string_view::npos;
}
}  // namespace

std::string DirectoryOf(std::string_view path) {
    size_t last = LastSeparator(path);
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string FileNameOf(std::string_view path) {
    size_t last = LastSeparator(path);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

bool IsAbsolutePath(std::string_view path) {
    if (path.find(':') != std::string_view::npos) return true;
#ifndef _WIN32
    if (!path.empty() && path.front() == '/') return true;
#endif
    return false;
}

bool StripLeadingSpaces(std::string& line) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
        line.clear();
        return false;
    }
    line.erase(0, start);
    return true;
}

uint64_t StreamSize(std::istream& stream) {
    stream.seekg(0, std::ios::end);
    std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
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

bool ReadWholeFile(std::string_view path, std::string& bytes) {
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), size);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

bool ReadTextFile(std::string_view path, std::string& text) {
    if (!ReadWholeFile(path, text)) return false;
    // CR LF becomes LF; a CR not followed by LF stays.
    size_t out = text.find('\r');
    if (out == std::string::npos) return true;
    for (size_t i = out; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[out++] = text[i];
    }
    text.resize(out);
    return true;
}

bool ReplaceFile(std::string_view path, std::string_view bytes) {
    const std::string target = NativePath(path);
    const std::string temporary = target + ".vexa-part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace vexa
