// The window's build host: locks and unlocks the build controls on behalf of
// the build worker, and makes the sounds.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "driver/build_state.h"

namespace vexa::gui {

class ControlsHost : public BuildHost {
public:
    // The controls must live on the thread of the owner.
    ControlsHost(QObject* owner, std::vector<QWidget*> controls);

    // Enables or disables all the controls together, waiting for the owner's
    // thread when called from another one.
    void SetBuildControlsEnabled(bool enabled) override;
    // The desktop's beep, for every kind.
    void Sound(Beep beep) override;

private:
    QObject* owner_;
    std::vector<QPointer<QWidget>> controls_;
};

}  // namespace vexa::gui
