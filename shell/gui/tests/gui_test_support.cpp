// Test helpers for the window tests.
#include "gui_test_support.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include "shell/gui/path_rules.h"

namespace vexa::gui::test {

void HoldingHost::SetBuildControlsEnabled(bool enabled) {
    inner_.SetBuildControlsEnabled(enabled);
    if (enabled) return;
    std::unique_lock lock(mutex_);
    holding_ = true;
    releasedChanged_.wait(lock, [this] { return released_; });
    holding_ = false;
}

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

}  // namespace vexa::gui::test
