// The window's icon, built into the program as a Qt resource so that it shows
// whether or not the program is installed.
#pragma once

#include <QIcon>

namespace vexa::gui {

// Every size of the icon that the resource holds.
QIcon WindowIcon();

}  // namespace vexa::gui
