// The window icon from the resource file icons/vexa_gui_icons.qrc.
#include "shell/gui/window_icon.h"

#include <QDir>

// A resource compiled into a static library is registered by name, outside
// any namespace.
static void RegisterIconResource() { Q_INIT_RESOURCE(vexa_gui_icons); }

namespace vexa::gui {

QIcon WindowIcon() {
    RegisterIconResource();
    QIcon icon;
    const QDir folder(QStringLiteral(":/icons"));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        icon.addFile(folder.filePath(name));
    }
    return icon;
}

}  // namespace vexa::gui
