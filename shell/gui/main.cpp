// vexa-gui: the VEXA window. Ending the window ends the process, a running
// build included.
#include <QApplication>

#include <cstdlib>

#include "shell/gui/main_dialog.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Names the desktop entry, whose icon a desktop shows for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("vexa-gui"));
    vexa::gui::MainDialog dialog;
    dialog.exec();
    // A running build is not waited for.
    if (dialog.App().Driver().Busy()) std::_Exit(0);
    return 0;
}
