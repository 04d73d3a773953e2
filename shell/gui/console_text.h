// How the console turns the bytes it is given into the text it shows: paths
// and sources are UTF-8, so a valid UTF-8 sequence is one character; any
// other byte is shown as the Latin-1 character of its value, so that a text
// in a single-byte encoding stays readable and nothing is dropped.
#pragma once

#include <QString>

#include <string_view>

namespace vexa::gui {

// CR LF ends a line and becomes LF.
QString ConsoleTextFromBytes(std::string_view bytes);

}  // namespace vexa::gui
