// Build control locking and sounds for the window.
#include "shell/gui/controls_host.h"

#include <QApplication>

#include "shell/gui/gui_thread.h"

namespace vexa::gui {

ControlsHost::ControlsHost(QWidget* window, std::vector<QWidget*> controls) : window_(window) {
    // Each pointer turns null when its control is deleted, so the lock loop can skip it.
    for (QWidget* control : controls) controls_.emplace_back(control);
}

void ControlsHost::SetBuildControlsEnabled(bool enabled) {
    CallOnOwnerThread(window_, [this, enabled] {
        // Read before the loop, because disabling the focused widget makes Qt move the focus on at
        // once.
        if (!enabled) focusBeforeLock_ = window_->focusWidget();
        for (const QPointer<QWidget>& control : controls_) {
            if (control) control->setEnabled(enabled);
        }
        if (!enabled) {
            focusAfterLock_ = window_->focusWidget();
            return;
        }
        // Equal pointers mean the lock left the focus alone, so there is nothing to give back.
        const bool movedByLock = focusBeforeLock_ && focusBeforeLock_ != focusAfterLock_;
        if (movedByLock && window_->focusWidget() == focusAfterLock_ && focusBeforeLock_->isEnabled()) {
            focusBeforeLock_->setFocus(Qt::OtherFocusReason);
        }
        // Left set, these could make a second enable, with no lock in between, move the focus
        // again.
        focusBeforeLock_ = nullptr;
        focusAfterLock_ = nullptr;
    });
}

void ControlsHost::Sound(Beep beep) {
    static_cast<void>(beep);
    CallOnOwnerThread(window_, [] { QApplication::beep(); });
}

}  // namespace vexa::gui
