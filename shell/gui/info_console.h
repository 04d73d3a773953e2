// The info console: a read-only text view behind the Console interface, safe
// to call from the build worker, with its own menu and commands.
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

#include "driver/console.h"

class QMenu;

namespace vexa::gui {

class InfoConsole : public QObject, public Console {
    Q_OBJECT

public:
    // The view shows the text; the copy button is the dialog's "Copy", which
    // the console's Clear disables and whose state greys "Copy Instruction".
    InfoConsole(QPlainTextEdit* view, QAbstractButton* copyButton);

    // UTF-8 is shown as its characters, any other byte as its Latin-1
    // character; CR LF ends a line.
    void Print(std::string_view text) override;
    void ClearText() override;
    void MoveCaretToEnd() override;
    // Paths as they are opened: on this platform a '\\' of a listed path
    // is a '/'.
    std::string PathText(std::string_view path) const override;

    // The content as shown, in UTF-8, lines ended by CR LF.
    std::string Text() const;
    bool IsEmpty() const;

    // The last generated line with " [COPIED]" and CR LF; empty at first.
    const std::string& CopyText() const { return copyText_; }
    void SetCopyText(std::string text) { copyText_ = std::move(text); }

    // The console's menu with its entries greyed for the current state; the
    // caller shows it and then destroys it.
    std::unique_ptr<QMenu> BuildMenu();

public slots:
    // The 8 digits of the generated word to the clipboard, then the copy
    // line at the end of the text.
    void CopyInstruction();
    void CopySelection();
    void PageUp();
    void PageDown();
    void SelectAll();
    // Empties the text and disables "Copy"; the copy line is kept.
    void Clear();
    // The console's menu at the mouse cursor, after a right click, the menu
    // key or Shift+F10.
    void ShowMenu();

private:
    void InsertAtCaret(const QString& text);

    QPointer<QPlainTextEdit> view_;
    QPointer<QAbstractButton> copyButton_;
    std::string copyText_;
};

}  // namespace vexa::gui
