// The info console over a QPlainTextEdit.
#include "shell/gui/info_console.h"

#include <QAbstractSlider>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>

#include "files/paths.h"
#include "shell/gui/console_text.h"
#include "shell/gui/gui_thread.h"

namespace vexa::gui {
namespace {

QAction* AddEntry(QMenu& menu, const QString& text, bool enabled) {
    QAction* action = menu.addAction(text);
    action->setEnabled(enabled);
    return action;
}

}  // namespace

// The view is the QObject parent, so the console is deleted with it and lives on its thread, which
// is the one CallOnOwnerThread runs the calls on.
InfoConsole::InfoConsole(QPlainTextEdit* view, QAbstractButton* copyButton)
    : QObject(view), view_(view), copyButton_(copyButton) {
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &InfoConsole::ShowMenu);
    // The window system turns a right click and the menu key into a context
    // menu request, but not Shift+F10.
    auto* menuKeys = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), view_);
    // Limits the shortcut to the view's own focus; elsewhere in the window Shift+F10 must stay
    // free for other widgets.
    menuKeys->setContext(Qt::WidgetShortcut);
    connect(menuKeys, &QShortcut::activated, this, &InfoConsole::ShowMenu);
}

void InfoConsole::Print(std::string_view text) {
    const QString converted = ConsoleTextFromBytes(text);
    // Capturing the local by reference works because CallOnOwnerThread returns only after the call
    // has run.
    CallOnOwnerThread(this, [this, &converted] { InsertAtCaret(converted); });
}

std::string InfoConsole::PathText(std::string_view path) const { return NativePath(path); }

void InfoConsole::ClearText() {
    CallOnOwnerThread(this, [this] { view_->clear(); });
}

void InfoConsole::MoveCaretToEnd() {
    CallOnOwnerThread(this, [this] { view_->moveCursor(QTextCursor::End); });
}

// Inserts where the caret stands and replaces a selection if there is one, so a caller that wants
// to append calls MoveCaretToEnd first. Read-only mode stops the user's typing, not edits through
// a cursor.
void InfoConsole::InsertAtCaret(const QString& text) {
    QTextCursor cursor = view_->textCursor();
    cursor.insertText(text);
    // textCursor() returned a copy; without setting it back, the view's own selection and caret
    // would not follow this one.
    view_->setTextCursor(cursor);
    view_->ensureCursorVisible();
}

std::string InfoConsole::Text() const {
    QString text = view_->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toUtf8().toStdString();
}

bool InfoConsole::IsEmpty() const { return view_->document()->isEmpty(); }

std::unique_ptr<QMenu> InfoConsole::BuildMenu() {
    auto menu = std::make_unique<QMenu>(view_);
    const bool hasText = !IsEmpty();
    // Text alone is not enough: the button's state tells whether an instruction is there to copy.
    const bool canCopyInstruction = hasText && copyButton_ && copyButton_->isEnabled();
    const bool hasSelection = hasText && view_->textCursor().hasSelection();
    connect(AddEntry(*menu, QStringLiteral("Copy Instruction"), canCopyInstruction), &QAction::triggered, this,
            &InfoConsole::CopyInstruction);
    connect(AddEntry(*menu, QStringLiteral("Copy Selection"), hasSelection), &QAction::triggered, this,
            &InfoConsole::CopySelection);
    menu->addSeparator();
    connect(AddEntry(*menu, QStringLiteral("Page Up"), hasText), &QAction::triggered, this, &InfoConsole::PageUp);
    connect(AddEntry(*menu, QStringLiteral("Page Down"), hasText), &QAction::triggered, this, &InfoConsole::PageDown);
    menu->addSeparator();
    connect(AddEntry(*menu, QStringLiteral("Select All"), hasText), &QAction::triggered, this,
            &InfoConsole::SelectAll);
    connect(AddEntry(*menu, QStringLiteral("Clear"), hasText), &QAction::triggered, this, &InfoConsole::Clear);
    return menu;
}

void InfoConsole::CopyInstruction() {
    MoveCaretToEnd();
    // Only the first 8 characters go to the clipboard, while the whole line is printed. With no
    // copy line yet, substr gives an empty text and does not throw.
    QGuiApplication::clipboard()->setText(QString::fromLatin1(copyText_.substr(0, 8).c_str()));
    Print(copyText_);
}

void InfoConsole::CopySelection() { view_->copy(); }

// Scrolls without moving the caret, so the next Print still inserts at the old place and scrolls
// back to it.
void InfoConsole::PageUp() { view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); }

void InfoConsole::PageDown() { view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }

void InfoConsole::SelectAll() {
    // With the focus in the view, the keyboard's copy command acts on the new selection.
    view_->setFocus(Qt::OtherFocusReason);
    view_->selectAll();
}

void InfoConsole::Clear() {
    ClearText();
    if (copyButton_) copyButton_->setEnabled(false);
}

void InfoConsole::ShowMenu() {
    // exec returns once the menu is closed, so the menu can be destroyed at the end of this scope.
    std::unique_ptr<QMenu> menu = BuildMenu();
    menu->exec(QCursor::pos());
}

}  // namespace vexa::gui
