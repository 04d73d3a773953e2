// Test helpers for the window tests.
#include "gui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/gui/path_rules.h"

namespace vexa::gui::test {

// The call is passed on first, so the controls are already locked when Holding turns true.
// Unlocking returns without waiting. The wait gives up the mutex while it sleeps, which lets
// Holding, Sounds and Release run meanwhile.
void HoldingHost::SetBuildControlsEnabled(bool enabled) {
    inner_.SetBuildControlsEnabled(enabled);
    if (enabled) return;
    std::unique_lock lock(mutex_);
    holding_ = true;
    releasedChanged_.wait(lock, [this] { return released_; });
    holding_ = false;
}

// The mutex is dropped before the call is passed on, so the window's host runs without it.
void HoldingHost::Sound(Beep beep) {
    {
        std::lock_guard lock(mutex_);
        sounds_.push_back(beep);
    }
    inner_.Sound(beep);
}

bool HoldingHost::Holding() const {
    std::lock_guard lock(mutex_);
    return holding_;
}

// The flag is not set back, so later builds on this host pass without waiting.
void HoldingHost::Release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    releasedChanged_.notify_all();
}

std::vector<Beep> HoldingHost::Sounds() const {
    std::lock_guard lock(mutex_);
    return sounds_;
}

void WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A file that cannot be opened gives the same empty result as an empty one.
std::string ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

std::string Bytes(const QString& path) { return ToBytePath(path); }

std::vector<std::pair<QString, bool>> MenuEntries(QMenu& menu) {
    std::vector<std::pair<QString, bool>> entries;
    for (QAction* action : menu.actions()) {
        entries.emplace_back(action->isSeparator() ? QStringLiteral("-") : action->text(), action->isEnabled());
    }
    return entries;
}

bool TriggerEntry(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->text() == text) {
            action->trigger();
            return true;
        }
    }
    return false;
}

std::vector<std::pair<QString, bool>> MenuOpenedBy(const std::function<void()>& action) {
    std::vector<std::pair<QString, bool>> entries;
    QTimer poll;
    poll.setInterval(10);
    // A menu that runs its own event loop blocks action() until it closes. The timer still fires
    // inside that loop, reads the entries and closes the menu, which lets action() return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            entries = MenuEntries(*menu);
            menu->close();
        }
    });
    poll.start();
    action();
    return entries;
}

StandardErrorCapture::StandardErrorCapture() {
    // mkstemp writes the final name over the X characters, so the path is taken afterwards.
    std::string pattern = QDir::tempPath().toStdString() + "/vexa-stderr-XXXXXX";
    const int file = mkstemp(pattern.data());
    if (file < 0) qFatal("cannot make a file for standard error");
    path_ = pattern;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    // Standard error keeps the file open through its own descriptor.
    close(file);
}

StandardErrorCapture::~StandardErrorCapture() {
    // Flushed before switching back, so buffered text still goes to the file.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::remove(path_.c_str());
}

std::string StandardErrorCapture::Text() const {
    std::fflush(stderr);
    return ReadFile(QString::fromStdString(path_));
}

}  // namespace vexa::gui::test
