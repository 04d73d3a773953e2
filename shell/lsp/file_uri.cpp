#include "shell/lsp/file_uri.h"

#include <filesystem>

namespace vexa::lsp {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

}  // namespace

std::optional<std::string> PathOfUri(std::string_view uri) {
    constexpr std::string_view kScheme = "file://";
    if (uri.size() < kScheme.size()) return std::nullopt;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        char c = uri[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kScheme[i]) return std::nullopt;
    }
    uri.remove_prefix(kScheme.size());
    // The authority: empty or "localhost"; a path starts at its '/'.
    const size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view authority = uri.substr(0, slash);
    if (!authority.empty() && authority != "localhost") return std::nullopt;
    uri.remove_prefix(slash);
    const size_t end = uri.find_first_of("?#");
    if (end != std::string_view::npos) uri = uri.substr(0, end);
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            path.push_back(uri[i]);
            continue;
        }
        if (i + 2 >= uri.size()) return std::nullopt;
        const int high = HexValue(uri[i + 1]), low = HexValue(uri[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const char c = static_cast<char>(high * 16 + low);
        if (c == '\0') return std::nullopt;
        path.push_back(c);
        i += 2;
    }
    // file:///C:/dir names a drive path.
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':' &&
        ((path[1] >= 'a' && path[1] <= 'z') || (path[1] >= 'A' && path[1] <= 'Z'))) {
        path.erase(0, 1);
    }
    return path;
}

std::string UriOfPath(std::string_view path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    if (path.empty() || path.front() != '/') uri.push_back('/');
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch == '\\' ? '/' : ch);
        if (IsUnreserved(c) || (c == ':' && uri.size() == 9)) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(kDigits[c >> 4]);
            uri.push_back(kDigits[c & 0xF]);
        }
    }
    return uri;
}

std::string NormalPath(std::string_view path) {
    std::string text(path);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    std::filesystem::path p(text);
    std::error_code error;
    if (p.is_relative()) {
        const std::filesystem::path absolute = std::filesystem::absolute(p, error);
        if (!error) p = absolute;
    }
    std::string normal = p.lexically_normal().generic_string();
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

}  // namespace vexa::lsp
