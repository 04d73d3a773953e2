// Dropped-file classification and byte-path conversion.
#include "shell/gui/path_rules.h"

#include <QDir>
#include <QFile>

#include <array>


namespace vexa::gui {
namespace {

// Tells input files from others by an ASCII, case-blind match on the extension, and converts
// between Qt file names and the byte paths the dialog keeps.
constexpr std::array<std::string_view, 5> kInputExtensions = {"VEXA", "PRJ", "PKT", "TXT", "ASM"};

}  // namespace

bool IsInputFileName(std::string_view path) {
    const size_t dot = path.rfind('.');
    // Only a dot at index 0 of the whole string is refused: ".asm" is no input, but "/w/.asm" has
    // its last dot at index 3 and is one.
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string extension(path.substr(dot + 1));
    if (extension.size() < 3) return false;
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (std::string_view known : kInputExtensions) {
        if (extension == known) return true;
    }
    return false;
}

std::string ToBytePath(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

QString FromBytePath(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string PathInCurrentDirectory(const QString& fileName) {
    return ToBytePath(QDir::toNativeSeparators(QDir::current().absoluteFilePath(fileName)));
}

}  // namespace vexa::gui
