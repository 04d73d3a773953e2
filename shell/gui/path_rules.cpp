// Dropped-file classification and byte-path conversion.
#include "shell/gui/path_rules.h"

#include <QDir>
#include <QFile>

#include <array>

#include "files/paths.h"
#include "files/project_list.h"

namespace vexa::gui {
namespace {

constexpr std::array<std::string_view, 5> kInputExtensions = {"VEXA", "PRJ", "PKT", "TXT", "ASM"};

}  // namespace

bool IsInputFileName(std::string_view path) {
    const size_t dot = path.rfind('.');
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

std::string AsOpenedPathText(std::string_view text, const std::vector<std::string>& files) {
    constexpr std::string_view kLineEnd = "\r\n";
    if (!text.ends_with(kLineEnd)) return std::string(text);
    const std::string_view line = text.substr(0, text.size() - kLineEnd.size());
    for (const std::string& file : files) {
        const std::string opened = NativePath(file);
        if (opened == file) continue;
        if (line == DirectoryOf(file)) return DirectoryOf(opened) + std::string(kLineEnd);
        if (line == ReversedPathText(file)) return ReversedPathText(opened) + std::string(kLineEnd);
    }
    return std::string(text);
}

}  // namespace vexa::gui
