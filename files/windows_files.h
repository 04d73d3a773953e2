// The Windows boundary of the files layer: UTF-8 paths as the wide strings
// that the system takes, its error codes as errno values (so that reasons
// read as they do on POSIX), and file identities from open handles.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "files/paths.h"

namespace vexa {

// The path as UTF-16 with '/' as '\'; a path that is not UTF-8 is taken in
// the ANSI code page, as the narrow system calls would.
std::wstring WidePath(std::string_view path);
// The errno value closest to a Windows error code; EIO for those with none.
int ErrnoOf(DWORD error);
inline int ErrnoOfLastError() { return ErrnoOf(::GetLastError()); }
// Volume serial number and file index of an open file.
std::optional<FileIdentity> IdentityOfHandle(HANDLE file);
// Opens a file for reading, shared with every other opener (so that another
// process may still replace it), or INVALID_HANDLE_VALUE.
HANDLE OpenShared(std::string_view path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL);

}  // namespace vexa

#endif
