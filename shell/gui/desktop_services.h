// What the window asks of the desktop: the file dialogs and the file manager
// that shows the file of the last error.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vexa::gui {

enum class FileDialogKind { Open, Save };

struct FileRequest {
    FileDialogKind kind = FileDialogKind::Open;
    // The dialog starts on this file.
    QString currentPath;
    // Label and pattern, such as "VEXA(*.vexa)"; the first is selected.
    QStringList nameFilters;
};

// The filters as the dialog gets them: "*.*" means every file, which here is
// "*" (a name without a dot matches no "*.*").
QStringList DialogNameFilters(const QStringList& filters);

// Runs a modal file dialog in which only existing files can be accepted.
// Returns the chosen file, or an empty text when the user cancelled.
QString RunFileDialog(QWidget* parent, const FileRequest& request);

// Asks the desktop's file manager to show the file selected; when no file
// manager answers, opens the folder that holds it. False when neither could
// be done, with the reasons in whyNot when it is given.
bool ShowFileInBrowser(const QString& path, QString* whyNot = nullptr);

}  // namespace vexa::gui
