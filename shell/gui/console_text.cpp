// Byte text to console text.
#include "shell/gui/console_text.h"

#include <cstdint>

namespace vexa::gui {
namespace {

// The length of the valid UTF-8 sequence at the start of `rest` and its code
// point; 0 when the first byte starts none (a stray continuation byte, an
// overlong form, a surrogate, a value past U+10FFFF, a cut sequence).
size_t Utf8Sequence(std::string_view rest, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(rest[i]); };
    const uint8_t lead = byte(0);
    size_t length;
    char32_t value;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (rest.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return 0;
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

}  // namespace

QString ConsoleTextFromBytes(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += QChar(u'\n');
            i += 2;
            continue;
        }
        char32_t codePoint = 0;
        const size_t length = byte < 0x80 ? 0 : Utf8Sequence(bytes.substr(i), codePoint);
        if (length == 0) {
            text += QChar(static_cast<char16_t>(byte));
            ++i;
            continue;
        }
        const char32_t one[1] = {codePoint};
        text += QString::fromUcs4(one, 1);
        i += length;
    }
    return text;
}

}  // namespace vexa::gui
