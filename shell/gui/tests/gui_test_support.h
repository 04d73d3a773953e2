// Helpers for the window tests: a build host that can hold a build in its
// control lock, file helpers and menu inspection.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "driver/build_state.h"
#include "shell/gui/main_dialog.h"

class QMenu;

namespace QTest {
// Byte strings show with their control bytes escaped when a comparison fails.
template <>
inline char* toString(const std::string& bytes) {
    return toPrettyCString(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
}  // namespace QTest

namespace vexa::gui::test {

// Passes every call on to the window's host and records the sounds. When
// armed, the worker's call that locks the controls waits, after the controls
// are locked, until Release: the build is then running and stays so.
class HoldingHost : public BuildHost {
public:
    HoldingHost(BuildHost& inner, bool armed) : inner_(inner), released_(!armed) {}

    void SetBuildControlsEnabled(bool enabled) override;
    void Sound(Beep beep) override;

    // True while a worker waits in the lock call.
    bool Holding() const;
    void Release();
    std::vector<Beep> Sounds() const;

private:
    BuildHost& inner_;
    mutable std::mutex mutex_;
    std::condition_variable releasedChanged_;
    bool released_;
    bool holding_ = false;
    std::vector<Beep> sounds_;
};

// Releases the host on scope exit, so a failed check cannot leave a worker
// waiting while the window is destroyed.
class ReleaseOnExit {
public:
    explicit ReleaseOnExit(HoldingHost*& host) : host_(host) {}
    ~ReleaseOnExit() {
        if (host_) host_->Release();
    }

private:
    HoldingHost*& host_;
};

// A window whose build host is a HoldingHost, armed or not.
struct Window {
    explicit Window(bool holdBuild = false)
        : dialog([this, holdBuild](BuildHost& controls) {
              auto holding = std::make_unique<HoldingHost>(controls, holdBuild);
              host = holding.get();
              return holding;
          }) {}
    QByteArray Text() { return QByteArray::fromStdString(dialog.Console().Text()); }
    // Shows the dialog and makes it the active window; false when it does
    // not become active.
    bool ShowActive() {
        dialog.show();
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }

    HoldingHost* host = nullptr;
    MainDialog dialog;
};

void WriteFile(const QString& path, const std::string& bytes);
std::string ReadFile(const QString& path);
std::string Bytes(const QString& path);

// The menu's entries in order: each text with its enabled state; "-" for a
// separator.
std::vector<std::pair<QString, bool>> MenuEntries(QMenu& menu);
// Triggers the entry with the text; false when there is none.
bool TriggerEntry(QMenu& menu, const QString& text);
// Runs the action and returns the entries of the pop-up menu that it opens,
// closing the menu; empty when it opens none.
std::vector<std::pair<QString, bool>> MenuOpenedBy(const std::function<void()>& action);

// Sends what is written to standard error, by this process or a library, to
// a file for the life of the object.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    // What was written so far.
    std::string Text() const;

private:
    int saved_ = -1;
    std::string path_;
};

}  // namespace vexa::gui::test
