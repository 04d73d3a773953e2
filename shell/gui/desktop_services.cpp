// File dialogs and the file-manager call over D-Bus.
#include "shell/gui/desktop_services.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace vexa::gui {
namespace {

// The call blocks its thread for at most these 5 seconds; from a window command that means the
// window stands still meanwhile.
constexpr int kFileManagerTimeoutMs = 5000;

// True when the file manager took the request; otherwise why not.
bool AskFileManager(const QString& path, QString& whyNot) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        whyNot = QStringLiteral("no D-Bus session bus to ask a file manager");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
    // A timeout or an absent service also comes back as a message, of the error type, so this one
    // test covers every failure of the call.
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    whyNot = QStringLiteral("no file manager answered on D-Bus (%1: %2)").arg(reply.errorName(), reply.errorMessage());
    return false;
}

}  // namespace

// The ending "(*.*)" is 5 characters long, so "All files(*.*)" becomes "All files(*)", while
// "PSX(*.psx)" passes through unchanged.
QStringList DialogNameFilters(const QStringList& filters) {
    QStringList shown;
    for (const QString& filter : filters) {
        shown << (filter.endsWith(QStringLiteral("(*.*)")) ? filter.chopped(5) + QStringLiteral("(*)") : filter);
    }
    return shown;
}

QString RunFileDialog(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent);
    const bool save = request.kind == FileDialogKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Both dialogs accept existing files only; the output is often patched in
    // place, so choosing it asks no question about replacing it.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(DialogNameFilters(request.nameFilters));
    const QFileInfo current(request.currentPath);
    // An empty or relative current path is resolved against the working directory.
    dialog.setDirectory(current.absolutePath());
    dialog.selectFile(current.fileName());
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

bool ShowFileInBrowser(const QString& path, QString* whyNot) {
    // The file manager is another process with its own working directory, so a relative path would
    // mean something else to it.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString managerProblem;
    if (AskFileManager(absolute, managerProblem)) return true;
    const QString folder = QFileInfo(absolute).absolutePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) return true;
    // Both reasons are joined here, since the file manager's failure alone does not make the call
    // fail. After a success whyNot is left as it was.
    if (whyNot) *whyNot = QStringLiteral("%1, and no program opens the folder %2").arg(managerProblem, folder);
    return false;
}

}  // namespace vexa::gui
