// Runs a call on the thread that owns a Qt object and waits for it, so that
// calls from the build worker reach the widgets whole and in order.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

namespace vexa::gui {

// On the owner's thread the call runs at once; from any other thread it is
// queued to the owner and the caller waits until it has run.
template <typename Call>
void CallOnOwnerThread(QObject* owner, Call&& call) {
    if (QThread::currentThread() == owner->thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(owner, std::forward<Call>(call), Qt::BlockingQueuedConnection);
}

}  // namespace vexa::gui
