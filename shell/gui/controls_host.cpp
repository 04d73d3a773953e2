// Build control locking and sounds for the window.
#include "shell/gui/controls_host.h"

#include <QApplication>

#include "shell/gui/gui_thread.h"

namespace vexa::gui {

ControlsHost::ControlsHost(QObject* owner, std::vector<QWidget*> controls) : owner_(owner) {
    for (QWidget* control : controls) controls_.emplace_back(control);
}

// The whole list is changed in one call on the owner's thread. A QPointer turns null when its
// widget is destroyed, so a control that is already gone is skipped.
void ControlsHost::SetBuildControlsEnabled(bool enabled) {
    CallOnOwnerThread(owner_, [this, enabled] {
        for (const QPointer<QWidget>& control : controls_) {
            if (control) control->setEnabled(enabled);
        }
    });
}

void ControlsHost::Sound(Beep beep) {
    static_cast<void>(beep);
    // QApplication::beep has no kinds, hence the unused argument.
    CallOnOwnerThread(owner_, [] { QApplication::beep(); });
}

}  // namespace vexa::gui
