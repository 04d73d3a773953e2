// Tests of the window without builds: start state and layout, dropped and
// chosen files, Generate and Copy, both menus and their keys, the info
// texts, how the console shows bytes, its own commands and thread delivery,
// and the ways the dialog ends.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <thread>

#include "gui_test_support.h"
#include "shell/gui/path_rules.h"

namespace vexa::gui::test {
namespace {

// At 15 characters this fits the instruction field, which holds at most 20.
constexpr char kAddu[] = "ADDU v0, v1, a0";
// The register numbers are v0 = 2, v1 = 3 and a0 = 4, so the MIPS word is 00641021, printed here
// with its most significant byte first.
constexpr char kAdduForward[] = "00641021 [F] ADDU v0, v1, a0\r\n";
// The same word with its four bytes in the opposite order: 00 64 10 21 becomes 21 10 64 00.
constexpr char kAdduReverse[] = "21106400 [R] ADDU v0, v1, a0\r\n";
constexpr char kNotEntered[] = "The instruction has not been entered\r\n";

// Plays a whole drag of local files onto the dialog: the enter event, then the drop, both carrying
// the same list of file URLs. sendEvent returns only after the event is handled, so the MIME data
// can live on the stack and callers can check the result at once.
void Drop(MainDialog& dialog, const QStringList& fileNames) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& name : fileNames) urls << QUrl::fromLocalFile(name);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &enter);
    // A failed check returns from this helper only: the drop is then not sent, the test is marked
    // as failed, and the caller still runs on.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &drop);
}

// Fills the field and clicks the button for the wanted byte order. It checks nothing itself; the
// caller compares the console text, the sounds or the state of "Copy".
void GenerateOk(Window& w, const char* text, bool forward) {
    w.dialog.InstructionField()->setText(QString::fromLatin1(text));
    (forward ? w.dialog.ForwardButton() : w.dialog.ReverseButton())->click();
}

using Entries = std::vector<std::pair<QString, bool>>;

// Builds a new menu on each call, so the entries tell the console's state at that moment. They are
// copied out as text and enabled flag before the menu is destroyed.
Entries ConsoleMenu(MainDialog& dialog) {
    std::unique_ptr<QMenu> menu = dialog.Console().BuildMenu();
    return MenuEntries(*menu);
}

// The console menu expected for a given state. The last flag stands for the four entries that
// depend only on the console having text; separators count as enabled entries named "-". With an
// instruction generated and nothing selected, the call is ConsoleMenuWith(true, false, true).
Entries ConsoleMenuWith(bool copyInstruction, bool copySelection, bool rest) {
    return {{"Copy Instruction", copyInstruction}, {"Copy Selection", copySelection}, {"-", true},
            {"Page Up", rest},                     {"Page Down", rest},               {"-", true},
            {"Select All", rest},                  {"Clear", rest}};
}

}  // namespace

// Each test that needs the dialog builds its own Window, so paths, console text and recorded
// sounds start afresh. The clipboard and the application font belong to the whole process, and a
// test that relies on them has to set or restore them itself. A slot ending in _data supplies the
// rows for the slot of the same name, which runs once per row.
class DialogTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithDefaults() {
        Window w;
        MainDialog& d = w.dialog;
        QCOMPARE(d.windowTitle(), QStringLiteral("VEXA"));
        QCOMPARE(d.OptionsGroup()->title(), QStringLiteral("Options"));
        QCOMPARE(d.InfoGroup()->title(), QStringLiteral("Info"));
        QCOMPARE(d.GenerateGroup()->title(), QStringLiteral("Generate"));
        QCOMPARE(d.ActionGroup()->title(), QStringLiteral("Action"));
        const std::vector<std::pair<QAbstractButton*, const char*>> captions = {
            {d.InsertCodeBox(), "Insert code"}, {d.ShowUserInfoBox(), "Show user info"},
            {d.ReverseButton(), "Reverse"},     {d.ForwardButton(), "Forward"},
            {d.CopyButton(), "Copy"},           {d.ClearButton(), "Clear"},
            {d.InButton(), "IN"},               {d.OutButton(), "OUT"},
            {d.CompileButton(), "Compile"},     {d.ClearInfoButton(), "Clear info"}};
        for (const auto& [button, caption] : captions) {
            QCOMPARE(button->text(), QString::fromLatin1(caption));
            // "Copy" alone starts disabled, as there is no generated instruction to copy yet.
            QCOMPARE(button->isEnabled(), button != d.CopyButton());
        }
        QVERIFY(d.InsertCodeBox()->isChecked());
        QVERIFY(d.InsertCode());
        QVERIFY(!d.ShowUserInfoBox()->isChecked());
        QVERIFY(!d.App().State().showUserInfo);
        QCOMPARE(d.InstructionField()->maxLength(), 20);
        QVERIFY(d.ConsoleView()->isReadOnly());
        QCOMPARE(d.ConsoleView()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(d.ConsoleView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(w.Text().isEmpty());
        QVERIFY(d.Console().CopyText().empty());
        // The start paths are absolute and follow the working directory of the process, so the
        // expected values are computed here and not written out.
        QCOMPARE(d.InputPath(), Bytes(QDir::current().absoluteFilePath("asm.vexa")));
        QCOMPARE(d.OutputPath(), Bytes(QDir::current().absoluteFilePath("code.psx")));
    }

    // A point size of 0 leaves the application font as it is.
    void controlsSitInsideTheirGroups_data() {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("default font") << 0;
        QTest::newRow("small font") << 7;
        QTest::newRow("large font") << 14;
        QTest::newRow("huge font") << 22;
    }

    // Scaled to the font, every control stays inside the frame of its group, no two
    // controls overlap, and the groups stay inside the window.
    void controlsSitInsideTheirGroups() {
        QFETCH(int, pointSize);
        const QFont saved = QApplication::font();
        QFont font = saved;
        if (pointSize > 0) font.setPointSize(pointSize);
        // The large or small font is in force only while the window is being built, because that
        // is when the layout under test takes its measure from it.
        QApplication::setFont(font);
        Window w;
        // Restored before the first check: a failing check returns from the function at once, and
        // the later tests would then run with the changed font.
        QApplication::setFont(saved);
        MainDialog& d = w.dialog;
        const std::vector<std::pair<QWidget*, QGroupBox*>> members = {
            {d.InsertCodeBox(), d.OptionsGroup()},  {d.ShowUserInfoBox(), d.OptionsGroup()},
            {d.ConsoleView(), d.InfoGroup()},       {d.InstructionField(), d.GenerateGroup()},
            {d.ReverseButton(), d.GenerateGroup()}, {d.ForwardButton(), d.GenerateGroup()},
            {d.CopyButton(), d.GenerateGroup()},    {d.ClearButton(), d.GenerateGroup()},
            {d.InButton(), d.ActionGroup()},        {d.OutButton(), d.ActionGroup()},
            {d.CompileButton(), d.ActionGroup()},   {d.ClearInfoButton(), d.ActionGroup()}};
        for (QGroupBox* group : {d.OptionsGroup(), d.InfoGroup(), d.GenerateGroup(), d.ActionGroup()}) {
            QVERIFY2(d.rect().contains(group->geometry()), qPrintable(group->title()));
        }
        for (size_t i = 0; i < members.size(); ++i) {
            const auto& [control, group] = members[i];
            // contentsRect() is relative to the group, while the controls' geometry is compared in
            // the coordinates of the dialog, so the rectangle is moved by the group's position.
            // For a group at (10, 20) whose contents begin at (3, 15), the interior begins at (13,
            // 35). This works as long as controls and groups share one parent.
            const QRect interior = group->contentsRect().translated(group->pos());
            QVERIFY2(interior.contains(control->geometry()),
                     qPrintable(control->objectName() + " outside " + group->title()));
            // Starting at i + 1 compares each pair once, 66 pairs for the 12 controls, including
            // pairs from different groups. Rectangles that merely touch do not intersect.
            for (size_t j = i + 1; j < members.size(); ++j) {
                QVERIFY2(!control->geometry().intersects(members[j].first->geometry()),
                         qPrintable(QStringLiteral("controls %1 and %2 overlap").arg(i).arg(j)));
            }
        }
    }

    // A true row is a name taken as input, and a false row is one that a drop would take as
    // output. What counts is the ending after the last dot, in any mix of upper and lower case.
    void classifiesDroppedFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("input");
        QTest::newRow("vexa") << "/w/a.vexa" << true;
        QTest::newRow("mixed case") << "/w/a.VeXa" << true;
        QTest::newRow("project") << "/w/a.prj" << true;
        QTest::newRow("packet") << "/w/a.PKT" << true;
        QTest::newRow("text") << "/w/a.txt" << true;
        QTest::newRow("assembler") << "/w/a.Asm" << true;
        QTest::newRow("image") << "/w/game.psx" << false;
        QTest::newRow("two letters") << "/w/image.ps" << false;
        QTest::newRow("backup") << "/w/notes.vexa.bak" << false;
        QTest::newRow("no dot") << "/w/asm" << false;
        // A bare name that begins with its only dot has no extension here, whereas the same name
        // behind a folder, in the next row, does count as input.
        QTest::newRow("dot first") << ".vexa" << false;
        QTest::newRow("hidden file") << "/w/.vexa" << true;
        // The last dot of the path lies in the folder name, and what follows it, "prj/main", is no
        // known ending.
        QTest::newRow("dot in folder") << "/w/dir.prj/main" << false;
        QTest::newRow("longer") << "/w/a.vexas" << false;
        QTest::newRow("trailing dot") << "/w/a.vexa." << false;
    }

    void classifiesDroppedFiles() {
        QFETCH(QString, path);
        QFETCH(bool, input);
        QCOMPARE(IsInputFileName(path.toStdString()), input);
    }

    // One drop may set both paths: each file is classified by itself and printed on its own line,
    // but the whole drop beeps once.
    void dropsInputAndOutput() {
        Window w;
        w.dialog.Console().Print("before\r\n");
        // With the caret at the start, the comparison below also shows that new lines go to the
        // end of the text and not to the caret.
        w.dialog.ConsoleView()->moveCursor(QTextCursor::Start);
        Drop(w.dialog, {"/w/src/main.vexa", "/w/img/game.psx"});
        QCOMPARE(w.dialog.InputPath(), std::string("/w/src/main.vexa"));
        QCOMPARE(w.dialog.OutputPath(), std::string("/w/img/game.psx"));
        QCOMPARE(w.Text(), QByteArray("before\r\nIn: /w/src/main.vexa\r\nOut: /w/img/game.psx\r\n"));
        QCOMPARE(w.host->Sounds(), std::vector<Beep>{Beep::Default});
    }

    // Only the last ending decides, so ".vexa" in the middle of the name does not make this file
    // an input, and the input path stays as it was.
    void dropsBackupAsOutput() {
        Window w;
        const std::string input = w.dialog.InputPath();
        Drop(w.dialog, {"/w/notes.vexa.bak"});
        QCOMPARE(w.dialog.InputPath(), input);
        QCOMPARE(w.dialog.OutputPath(), std::string("/w/notes.vexa.bak"));
        QCOMPARE(w.Text(), QByteArray("Out: /w/notes.vexa.bak\r\n"));
    }

    // The path is cut to 259 bytes before it is classified.
    void cutsLongDroppedPath() {
        Window w;
        // The name has 3 + 290 + 5 = 298 characters. The first 259 are "/w/" and 256 times "a", so
        // the ".vexa" ending is lost and the file becomes the output.
        const QString name = "/w/" + QString(290, 'a') + ".vexa";
        Drop(w.dialog, {name});
        QCOMPARE(w.dialog.OutputPath(), name.left(259).toStdString());
        QCOMPARE(w.Text(), "Out: " + name.left(259).toLatin1() + "\r\n");
    }

    void choosesFilesWithFilters() {
        Window w;
        std::vector<FileRequest> requests;
        QString answer;
        // Replaces the real file dialog, which would wait for a user. The function records each
        // request and returns whatever "answer" holds at the time of the click, as both are
        // captured by reference.
        w.dialog.SetFileChooser([&](const FileRequest& request) {
            requests.push_back(request);
            return answer;
        });
        // Saved before the clicks, which change the paths: each request is expected to carry the
        // path that was current when its dialog opened.
        const QString startInput = QString::fromStdString(w.dialog.InputPath());
        const QString startOutput = QString::fromStdString(w.dialog.OutputPath());
        answer = "/w/list.pkt";
        w.dialog.InButton()->click();
        answer = "/w/out.bin";
        w.dialog.OutButton()->click();

        QCOMPARE(requests.size(), size_t{2});
        QCOMPARE(requests[0].kind, FileDialogKind::Open);
        QCOMPARE(requests[0].currentPath, startInput);
        QCOMPARE(requests[0].nameFilters, QStringList({"VEXA(*.vexa)", "Project(*.prj)", "Text file(*.txt)",
                                                       "Assembler(*.asm)", "All files(*.*)"}));
        QCOMPARE(requests[1].kind, FileDialogKind::Save);
        QCOMPARE(requests[1].currentPath, startOutput);
        QCOMPARE(requests[1].nameFilters, QStringList({"PSX(*.psx)", "All files(*.*)"}));
        QCOMPARE(w.dialog.InputPath(), std::string("/w/list.pkt"));
        QCOMPARE(w.dialog.OutputPath(), std::string("/w/out.bin"));
        QCOMPARE(w.Text(), QByteArray("In: /w/list.pkt\r\nOut: /w/out.bin\r\n"));
        QCOMPARE(w.host->Sounds(), std::vector<Beep>({Beep::Default, Beep::Default}));

        // A cancelled dialog, or a name longer than a path may be, changes
        // nothing and prints nothing.
        for (const QString& refused : {QString(), "/w/" + QString(300, 'b') + ".vexa"}) {
            // The long name has 308 characters. A chosen name of that length is refused as a
            // whole, unlike a dropped one, which is cut.
            answer = refused;
            w.dialog.InButton()->click();
            w.dialog.OutButton()->click();
        }
        QCOMPARE(w.dialog.InputPath(), std::string("/w/list.pkt"));
        QCOMPARE(w.dialog.OutputPath(), std::string("/w/out.bin"));
        QCOMPARE(w.Text(), QByteArray("In: /w/list.pkt\r\nOut: /w/out.bin\r\n"));
        // Still the two beeps of the accepted choices; the four refused ones added none.
        QCOMPARE(w.host->Sounds().size(), size_t{2});
    }

    // A Generate without an instruction warns but leaves the "Copy" button and the text to copy
    // untouched. This is checked twice, before the first success, when there is nothing to copy,
    // and after one, when the earlier result must survive.
    void emptyGenerateKeepsCopyState() {
        Window w;
        w.dialog.ForwardButton()->click();
        QCOMPARE(w.Text(), QByteArray(kNotEntered));
        QVERIFY(!w.dialog.CopyButton()->isEnabled());
        QVERIFY(w.dialog.Console().CopyText().empty());
        QCOMPARE(w.host->Sounds(), std::vector<Beep>{Beep::Warning});

        GenerateOk(w, kAddu, false);
        QVERIFY(w.dialog.CopyButton()->isEnabled());
        // The text kept for "Copy" is the generated line with a mark put before its line end.
        const std::string copied = "21106400 [R] ADDU v0, v1, a0 [COPIED]\r\n";
        QCOMPARE(w.dialog.Console().CopyText(), copied);
        // "Clear" empties the instruction field only; the console keeps its lines, as the
        // comparison below shows.
        w.dialog.ClearButton()->click();
        QVERIFY(w.dialog.InstructionField()->text().isEmpty());
        w.dialog.ReverseButton()->click();
        QCOMPARE(w.Text(), QByteArray(kNotEntered) + kAdduReverse + kNotEntered);
        QVERIFY(w.dialog.CopyButton()->isEnabled());
        QCOMPARE(w.dialog.Console().CopyText(), copied);
    }

    void copyPutsDigitsOnClipboard() {
        Window w;
        GenerateOk(w, kAddu, true);
        QCOMPARE(w.Text(), QByteArray(kAdduForward));
        QCOMPARE(w.host->Sounds(), std::vector<Beep>{Beep::Information});
        // Emptied first, so that digits left by an earlier copy cannot satisfy the check.
        QGuiApplication::clipboard()->clear();
        // The line goes to the end wherever the caret is.
        w.dialog.ConsoleView()->moveCursor(QTextCursor::Start);
        w.dialog.CopyButton()->click();
        // The clipboard gets the eight digits alone, while the console gets the whole marked line.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("00641021"));
        const QByteArray copiedLine = "00641021 [F] ADDU v0, v1, a0 [COPIED]\r\n";
        QCOMPARE(w.Text(), kAdduForward + copiedLine);
        // The menu entry does the same as the button, so a second marked line follows the first.
        std::unique_ptr<QMenu> menu = w.dialog.Console().BuildMenu();
        QVERIFY(TriggerEntry(*menu, "Copy Instruction"));
        QCOMPARE(w.Text(), kAdduForward + copiedLine + copiedLine);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("00641021"));
    }

    // The menu's "Clear" empties the console and disables "Copy", yet the stored copy text stays;
    // the button's state, not that text, decides whether "Copy Instruction" is grey.
    void consoleClearDisablesCopy() {
        Window w;
        GenerateOk(w, kAddu, true);
        const std::string copyText = w.dialog.Console().CopyText();
        std::unique_ptr<QMenu> menu = w.dialog.Console().BuildMenu();
        QVERIFY(TriggerEntry(*menu, "Clear"));
        QVERIFY(w.Text().isEmpty());
        QVERIFY(!w.dialog.CopyButton()->isEnabled());
        QCOMPARE(w.dialog.Console().CopyText(), copyText);

        // Puts some text in the console. An empty console would grey the whole menu and hide that
        // "Copy Instruction" is grey for a reason of its own.
        w.dialog.FilesInfo();
        QCOMPARE(ConsoleMenu(w.dialog), ConsoleMenuWith(false, false, true));
        GenerateOk(w, kAddu, false);
        QCOMPARE(ConsoleMenu(w.dialog), ConsoleMenuWith(true, false, true));
    }

    void consoleMenuGreying() {
        Window w;
        QCOMPARE(ConsoleMenu(w.dialog), ConsoleMenuWith(false, false, false));
        GenerateOk(w, kAddu, true);
        QCOMPARE(ConsoleMenu(w.dialog), ConsoleMenuWith(true, false, true));
        // An empty console greys everything, even with "Copy" enabled.
        w.dialog.Console().ClearText();
        QCOMPARE(ConsoleMenu(w.dialog), ConsoleMenuWith(false, false, false));

        // ClearText() has emptied the console without disabling "Copy", unlike the menu's "Clear".
        // Once there is text again, "Copy Instruction" is therefore enabled with no new Generate.
        w.dialog.Console().Print("abc\r\ndef\r\n");
        std::unique_ptr<QMenu> menu = w.dialog.Console().BuildMenu();
        QVERIFY(TriggerEntry(*menu, "Select All"));
        QCOMPARE(ConsoleMenu(w.dialog), ConsoleMenuWith(true, true, true));
        // Built anew because the first menu dates from before the selection.
        menu = w.dialog.Console().BuildMenu();
        QVERIFY(TriggerEntry(*menu, "Copy Selection"));
        // Each "\r\n" that was printed is a single line break in the view and reaches the
        // clipboard as "\n".
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abc\ndef\n"));
    }

    void consoleMenuOpensFromKeyAndMouse_data() {
        QTest::addColumn<bool>("key");
        QTest::newRow("Shift+F10") << true;
        QTest::newRow("right click") << false;
    }

    // The console's menu opens the same way from Shift+F10 and from a right
    // click that passes through the window system, with its entries greyed
    // for the console's state. (The menu key is turned into a context menu
    // request by the window system's own plugin.)
    void consoleMenuOpensFromKeyAndMouse() {
        QFETCH(bool, key);
        Window w;
        QVERIFY(w.ShowActive());
        QPlainTextEdit* view = w.dialog.ConsoleView();
        view->setFocus();
        w.dialog.Console().Print("abc\r\n");
        const Entries entries = MenuOpenedBy([&] {
            if (key) {
                QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
            } else {
                // The click is sent to the native window, so the point is translated from the
                // viewport to the dialog. Qt then finds the widget under it, as it would for a
                // real mouse.
                const QPoint inView = view->viewport()->mapTo(&w.dialog, QPoint(20, 10));
                QTest::mouseClick(w.dialog.windowHandle(), Qt::RightButton, Qt::NoModifier, inView);
            }
        });
        QCOMPARE(entries, ConsoleMenuWith(false, false, true));
    }

    void keyboardOpensDialogMenuOverControls_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Shift+F10") << 0;
        QTest::newRow("menu key") << 1;
        QTest::newRow("context menu request from the keyboard") << 2;
    }

    // Over every control but the console, Shift+F10, the menu key and the
    // keyboard's context menu request open the dialog's menu; the console
    // keeps its own.
    void keyboardOpensDialogMenuOverControls() {
        QFETCH(int, way);
        Window w;
        QVERIFY(w.ShowActive());
        MainDialog& d = w.dialog;
        // Enables the "Copy" button, since a disabled control cannot take the focus and the loop
        // below visits it too. It also gives the console the text and the state expected at the
        // end.
        GenerateOk(w, kAddu, true);
        // The expected entries are taken from a menu that is gone again before the first key
        // press.
        const Entries dialogMenu = [&] {
            std::unique_ptr<QMenu> menu = d.BuildDialogMenu();
            return MenuEntries(*menu);
        }();
        const auto press = [way](QWidget* control) {
            if (way == 0) {
                QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
            } else if (way == 1) {
                QTest::keyClick(control, Qt::Key_Menu);
            } else {
                // Built by hand with the keyboard as its reason, with the same point given once
                // relative to the control and once relative to the screen.
                QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
                QCoreApplication::sendEvent(control, &request);
            }
        };
        for (QWidget* control : std::initializer_list<QWidget*>{
                 d.InsertCodeBox(), d.ShowUserInfoBox(), d.InstructionField(), d.ReverseButton(), d.ForwardButton(),
                 d.CopyButton(), d.ClearButton(), d.InButton(), d.OutButton(), d.CompileButton(),
                 d.ClearInfoButton()}) {
            // A closed menu may leave the window inactive for a while on a busy
            // machine, and a control of an inactive window has no focus.
            QVERIFY(w.ShowActive());
            control->setFocus();
            // Focus may arrive only after further events, so this check is repeated while events
            // are processed.
            QTRY_VERIFY(control->hasFocus());
            QCOMPARE(MenuOpenedBy([&] { press(control); }), dialogMenu);
        }
        // The menu key reaches the console only as a context menu request,
        // which the window system makes of it.
        if (way == 1) return;
        d.ConsoleView()->setFocus();
        QCOMPARE(MenuOpenedBy([&] { press(d.ConsoleView()); }), ConsoleMenuWith(true, false, true));
    }

    // The icon comes from the program's own resources, in every size a desktop
    // asks for.
    void windowHasItsIcon() {
        Window w;
        const QIcon icon = w.dialog.windowIcon();
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = {{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
        QList<QSize> available = icon.availableSizes();
        // Sorted by width, so that the comparison does not depend on the order in which the icon
        // reports its sizes.
        std::sort(available.begin(), available.end(),
                  [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
        QCOMPARE(available, sizes);
        for (const QSize& size : sizes) {
            const QImage drawn(QStringLiteral(":/icons/vexa-gui-%1.png").arg(size.width()));
            QCOMPARE(drawn.size(), size);
            // Both images are brought to one pixel format, so that a mere difference in storage
            // does not count as a difference in the picture.
            QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }

    void pagesAndSelectsInTheConsole() {
        Window w;
        QVERIFY(w.ShowActive());
        // The focus starts outside the console; the check after "Select All" then shows that the
        // entry moved it there.
        w.dialog.InstructionField()->setFocus();
        // 200 lines are meant to overfill the view, as paging by a full step needs enough text to
        // scroll.
        for (int i = 0; i < 200; ++i) w.dialog.Console().Print("line " + std::to_string(i) + "\r\n");
        QScrollBar* bar = w.dialog.ConsoleView()->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        const int bottom = bar->value();
        std::unique_ptr<QMenu> menu = w.dialog.Console().BuildMenu();
        QVERIFY(TriggerEntry(*menu, "Page Up"));
        QCOMPARE(bar->value(), bottom - bar->pageStep());
        QVERIFY(TriggerEntry(*menu, "Page Down"));
        QCOMPARE(bar->value(), bottom);
        QVERIFY(TriggerEntry(*menu, "Select All"));
        QVERIFY(w.dialog.ConsoleView()->hasFocus());
        // The character count of a document includes a final paragraph separator that cannot be
        // selected. An empty document, for instance, counts 1.
        QCOMPARE(w.dialog.ConsoleView()->textCursor().selectedText().size(),
                 w.dialog.ConsoleView()->document()->characterCount() - 1);
    }

    void dialogMenuEntries() {
        Window w;
        std::unique_ptr<QMenu> menu = w.dialog.BuildDialogMenu();
        // The caption for the pseudo instructions ends in a space, and lookups by caption have to
        // include it. The two entries for errors and warnings are grey in a window that has not
        // built anything.
        const Entries expected = {{"Files Info", true},       {"Show error file", false},
                                  {"Show warnings", false},   {"Print pseudo instructions ", true},
                                  {"-", true},                {"Compile", true},
                                  {"Generate Reverse", true}, {"Generate Forward", true},
                                  {"-", true},                {"Exit", true},
                                  {"-", true},                {"About", true}};
        QCOMPARE(MenuEntries(*menu), expected);

        w.dialog.InstructionField()->setText(kAddu);
        QVERIFY(TriggerEntry(*menu, "Generate Reverse"));
        QVERIFY(TriggerEntry(*menu, "Generate Forward"));
        QCOMPARE(w.Text(), QByteArray(kAdduReverse) + kAdduForward);
        QVERIFY(TriggerEntry(*menu, "About"));
        // About replaces the console text: the two generated lines are gone, and only the indented
        // title with its four line ends is left.
        QCOMPARE(w.Text(), QByteArray(36, ' ') + "VEXA v2.3\r\n\r\n\r\n\r\n");
    }

    void filesInfoPrintsFourLines() {
        Window w;
        Drop(w.dialog, {"/w/src/main.vexa", "/w/img/game.psx"});
        std::unique_ptr<QMenu> menu = w.dialog.BuildDialogMenu();
        QVERIFY(TriggerEntry(*menu, "Files Info"));
        // The two lines printed by the drop are gone, so this entry also starts with an empty
        // console. Each path is split into its file name and its folder, which keeps the final
        // slash.
        QCOMPARE(w.Text(), QByteArray("In: main.vexa\r\n/w/src/\r\nOut: game.psx\r\n/w/img/\r\n"));
        // One beep comes from the drop and one from "Files Info".
        QCOMPARE(w.host->Sounds(), std::vector<Beep>({Beep::Default, Beep::Default}));
    }

    void pseudoListEndsWithEmptyLine() {
        Window w;
        w.dialog.Console().Print("earlier\r\n");
        std::unique_ptr<QMenu> menu = w.dialog.BuildDialogMenu();
        QVERIFY(TriggerEntry(*menu, "Print pseudo instructions "));
        const QByteArray text = w.Text();
        QVERIFY(text.startsWith("LI v0, 800a8550 - load immediate\r\nLA v0, v1, myVar - load address\r\n"));
        QVERIFY(text.endsWith("\r\nNOOP - instruction takes no action\r\n\r\n"));
        // The count includes the empty line at the end. The line printed before the list is not
        // part of it, since the list replaces the console text.
        QCOMPARE(text.count("\r\n"), 46);
        QCOMPARE(w.host->Sounds(), std::vector<Beep>{Beep::Default});
    }

    void aboutOnF1() {
        Window w;
        QVERIFY(w.ShowActive());
        w.dialog.InstructionField()->setFocus();
        w.dialog.Console().Print("earlier\r\n");
        // The key goes to the field that has the focus, and the dialog must still act on it, with
        // the same text as the menu entry.
        QTest::keyClick(w.dialog.InstructionField(), Qt::Key_F1);
        QCOMPARE(w.Text(), QByteArray(36, ' ') + "VEXA v2.3\r\n\r\n\r\n\r\n");
    }

    // Enter in the instruction field generates forward; there is no default
    // button, and Enter on a focused button presses that button.
    void enterGeneratesOrPressesTheFocusedButton() {
        Window w;
        QVERIFY(w.ShowActive());
        w.dialog.InstructionField()->setFocus();
        QTest::keyClicks(w.dialog.InstructionField(), kAddu);
        QTest::keyClick(w.dialog.InstructionField(), Qt::Key_Return);
        QCOMPARE(w.Text(), QByteArray(kAdduForward));
        QVERIFY(w.dialog.CopyButton()->isEnabled());
        QVERIFY(w.dialog.InstructionField()->hasFocus());
        // Empties the console, so that the next comparison sees only what the focused button
        // prints.
        w.dialog.ClearInfoButton()->click();
        w.dialog.ForwardButton()->setFocus();
        QTest::keyClick(w.dialog.ForwardButton(), Qt::Key_Return);
        QCOMPARE(w.Text(), QByteArray(kAdduForward));
        w.dialog.ReverseButton()->setFocus();
        // Key_Enter is the key of the numeric pad and Key_Return the main one; both have to press
        // the button.
        QTest::keyClick(w.dialog.ReverseButton(), Qt::Key_Enter);
        QCOMPARE(w.Text(), QByteArray(kAdduForward) + kAdduReverse);
    }

    // A selection in the console is replaced by the next print.
    void printReplacesSelection() {
        Window w;
        w.dialog.Console().Print("first line\r\nsecond\r\n");
        QTextCursor cursor = w.dialog.ConsoleView()->textCursor();
        cursor.setPosition(0);
        // Positions 0 to 5 select "first". The print puts "1st" and a line end in its place, so
        // the remaining " line" moves to a line of its own.
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        w.dialog.ConsoleView()->setTextCursor(cursor);
        w.dialog.Console().Print("1st\r\n");
        QCOMPARE(w.Text(), QByteArray("1st\r\n line\r\nsecond\r\n"));
    }

    // Each row gives the printed bytes and the text shown for them, where a printed "\r\n" counts
    // as one "\n". Where a sequence is invalid, each of its bytes becomes one character, and none
    // is dropped or merged.
    void showsUtf8AndOtherBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two-byte sequences") << QByteArray("M\xC3\xBAsica/caf\xC3\xA9.vexa\r\n")
                                            << QString::fromUtf8("Música/café.vexa\n");
        QTest::newRow("three and four bytes") << QByteArray("\xE2\x82\xAC \xF0\x9F\x98\x80")
                                              << QString::fromUtf8("€ 😀");
        // A byte that starts no valid sequence is its Latin-1 character.
        QTest::newRow("Latin-1 text") << QByteArray("\xE9t\xE9 \xFF") << QString::fromUtf8("été ÿ");
        // The literal is split because "\xA9b" would be read as a single, longer hexadecimal
        // escape.
        QTest::newRow("stray continuation") << QByteArray("a\xA9" "b") << QString::fromUtf8("a©b");
        // C0 AF and E0 80 AF would both decode to 2F, a slash, in more bytes than it needs, which
        // UTF-8 forbids.
        QTest::newRow("overlong") << QByteArray("\xC0\xAF\xE0\x80\xAF") << QString::fromUtf8("À¯à\u0080¯");
        // These bytes would decode to U+DC00, a surrogate, which is not valid in UTF-8.
        QTest::newRow("surrogate") << QByteArray("\xED\xB0\x80") << QString::fromUtf8("í°\u0080");
        // Decoded, this would be U+110000, one past the last code point.
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80")
                                       << QString::fromUtf8("ô\u0090\u0080\u0080");
        // C3 calls for a second byte. None follows, so it is shown as its own character.
        QTest::newRow("cut at the end") << QByteArray("caf\xC3") << QString::fromUtf8("cafÃ");
        QTest::newRow("cut by another byte") << QByteArray("\xE2\x82" "x") << QString::fromUtf8("â\u0082x");
    }

    // Paths and sources are UTF-8; other bytes stay readable one by one.
    void showsUtf8AndOtherBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        Window w;
        w.dialog.Console().Print(bytes.toStdString());
        QCOMPARE(w.dialog.ConsoleView()->toPlainText(), shown);
    }

    // Calls from another thread arrive whole and in order, the clearing
    // before the lines that follow it.
    void workerPrintsArriveWholeAndInOrder() {
        Window w;
        w.dialog.Console().Print("old text\r\n");
        // Written by the worker and read by this thread, hence atomic. It is set after the last
        // print call has returned.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            w.dialog.Console().ClearText();
            for (int i = 0; i < 300; ++i) w.dialog.Console().Print("line " + std::to_string(i) + "\r\n");
            done = true;
        });
        // Waits with the event loop running, so this thread goes on handling events while the
        // worker prints. Joining straight away would block it until the worker had finished.
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        worker.join();
        QByteArray expected;
        for (int i = 0; i < 300; ++i) expected += "line " + QByteArray::number(i) + "\r\n";
        // "old text" must be missing, and no line may be split, lost or out of turn.
        QCOMPARE(w.Text(), expected);
    }

    void endsDialog_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Esc") << 0;
        QTest::newRow("Exit entry") << 1;
        QTest::newRow("close box") << 2;
    }

    void endsDialog() {
        QFETCH(int, way);
        Window w;
        // exec() does not return until the dialog ends, so the action is queued beforehand and
        // runs inside its event loop. With the dialog as context object, a timer still pending
        // when the window is destroyed does not fire.
        QTimer::singleShot(0, &w.dialog, [&] {
            if (way == 0) {
                QTest::keyClick(w.dialog.InstructionField(), Qt::Key_Escape);
            } else if (way == 1) {
                std::unique_ptr<QMenu> menu = w.dialog.BuildDialogMenu();
                TriggerEntry(*menu, "Exit");
            } else {
                w.dialog.close();
            }
        });
        // Should the dialog not end, this ends it with another result.
        QTimer::singleShot(10000, &w.dialog, [&] { w.dialog.done(99); });
        // All three ways must give the same result. The fallback ends the dialog with 99, so a
        // dialog that ignored the action fails here instead of hanging the test.
        QCOMPARE(w.dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!w.dialog.isVisible());
    }
};

}  // namespace vexa::gui::test

// Supplies main() with an application object and runs the private slots as tests. The class is
// declared in this source file, so its moc output has to be included after it; otherwise the code
// that Q_OBJECT declares would have no definition.
QTEST_MAIN(vexa::gui::test::DialogTest)
#include "dialog_test.moc"
