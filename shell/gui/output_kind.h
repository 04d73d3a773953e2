// What kind of file the window's output is, which decides how a build that
// inserts code goes into it.
#pragma once

#include <string_view>

namespace vexa::gui {

enum class OutputKind { Raw, PsxExe, Disc };

// An existing CUE sheet, an .iso with an ISO 9660 volume or a raw .bin with
// one is a disc image; a file that starts with the PS-X EXE header's magic
// is a PS-X EXE; anything else (no file yet, a device, a FIFO, other
// contents) is a raw image. Only a regular file is read, and only its first
// sectors.
OutputKind KindOfOutput(std::string_view path);

// What the In/Out line adds after the path: empty for a raw image.
std::string_view OutputKindText(OutputKind kind);

}  // namespace vexa::gui
