// The window's build host: locks and unlocks the build controls on behalf of
// the build worker, gives the focus back that the lock took, and makes the
// sounds.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "driver/build_state.h"

namespace vexa::gui {

class ControlsHost : public BuildHost {
public:
    // The controls are in the window and live on its thread.
    ControlsHost(QWidget* window, std::vector<QWidget*> controls);

    // Enables or disables all the controls together, waiting for the
    // window's thread when called from another one. Disabling the focused
    // control moves the focus on to the next one; enabling them again gives
    // it back, unless the user has put it elsewhere in the meantime.
    void SetBuildControlsEnabled(bool enabled) override;
    // The desktop's beep, for every kind.
    void Sound(Beep beep) override;

private:
    QWidget* window_;
    std::vector<QPointer<QWidget>> controls_;
    // The window's focus before the lock, and where the lock moved it.
    QPointer<QWidget> focusBeforeLock_;
    QPointer<QWidget> focusAfterLock_;
};

}  // namespace vexa::gui
