// Telling the kinds of output apart by their first bytes.
#include "shell/gui/output_kind.h"

#include <string>

#include "files/paths.h"
#include "files/psx_exe.h"

namespace vexa::gui {

OutputKind KindOfOutput(std::string_view path) {
    std::string start;
    if (!ReadWholeFile(path, start, nullptr, kPsxExeMagic.size())) return OutputKind::Raw;
    return start == kPsxExeMagic ? OutputKind::PsxExe : OutputKind::Raw;
}

std::string_view OutputKindText(OutputKind kind) { return kind == OutputKind::PsxExe ? " (PS-X EXE)" : ""; }

}  // namespace vexa::gui
