// file: URIs and the paths they name: percent-decoding and -encoding, and
// the one normal form of a path by which buffers and build paths meet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexa::lsp {

// The path of a file: URI, or nothing for another scheme or a bad escape.
std::optional<std::string> PathOfUri(std::string_view uri);
// The file: URI of an absolute path.
std::string UriOfPath(std::string_view path);
// The path with '\' as '/', without "." and ".." steps or doubled separators,
// made absolute against the current directory: two names of one file as a
// list or a client writes them give the same text.
std::string NormalPath(std::string_view path);

}  // namespace vexa::lsp
