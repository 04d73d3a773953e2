// Tests of real builds started from the window: the default paths, a build
// error and "Show error file", and what stays available while a build runs.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "files/project_list.h"
#include "gui_test_support.h"

namespace vexa::gui::test {
namespace {

// Each test writes small sources into its own temporary directory, sets paths by dropping files or
// by changing the current directory, and starts a build through the window's Compile button. The
// build goes on after the click returns, so a test waits until the driver is no longer busy before
// it reads results. It then compares the console text exactly, and in some tests also the output
// file, the last beep or the path given to the file browser. The last test uses a window whose
// host holds the build midway, to check the locked state without racing it.
constexpr int kBuildTimeoutMs = 30000;

// LUI and ORI of the LI, then ADDU: 12 bytes, least significant byte first.
const std::string kSource = "LI v0, 800a8550\r\nADDU v0, v1, a0\r\n";
// The length is given because the last byte is zero, and a string built from the bare literal
// would stop before it. As an example of the byte order, 0a 80 02 3c is the word 3c02800a, whose
// low half 800a is the upper half of the LI constant.
const std::string kCode("\x0a\x80\x02\x3c\x50\x85\x42\x34\x21\x10\x64\x00", 12);
constexpr char kSummary[] = "Generation is over!\r\n12 bytes was generated\r\n";

// Makes a directory the current one for the life of the object.
class CurrentDirectory {
public:
    // The old directory is read in the initializer, before the body changes it.
    explicit CurrentDirectory(const QString& path) : saved_(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentDirectory() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

}  // namespace

// Qt Test runs each private slot as a separate test; every one builds its own directory and
// window, so no state passes between them.
class BuildTest : public QObject {
    Q_OBJECT

private slots:
    // With nothing chosen, Compile builds asm.vexa of the start-up directory
    // into its code.psx; the console is emptied before the build prints.
    void compileUsesStartDirectory() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteFile(dir.filePath("asm.vexa"), kSource);
        // Must come before the window, which takes its default paths from the start-up directory.
        // Being declared after dir, it also restores the old directory before the temporary one is
        // deleted.
        CurrentDirectory current(dir.path());
        Window w;
        // The option starts switched on, so a single click turns it off.
        w.dialog.InsertCodeBox()->click();
        QVERIFY(!w.dialog.InsertCode());
        w.dialog.Console().Print("earlier text\r\n");
        w.dialog.CompileButton()->click();
        // The macro keeps processing events while it polls, so work the build needs done on this
        // thread can proceed.
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialog.App().Driver().Busy(), kBuildTimeoutMs);
        QCOMPARE(w.Text(), QByteArray(kSummary));
        QCOMPARE(ReadFile(dir.filePath("code.psx")), kCode);
        QCOMPARE(w.host->Sounds().back(), Beep::Information);
    }

    void buildErrorOffersErrorFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source = dir.filePath("bad.vexa");
        WriteFile(source, "FOO v0\r\n");
        Window w;
        std::vector<QString> shown;
        w.dialog.SetFileBrowser([&](const QString& path) { shown.push_back(path); });
        // The extension decides each role: "vexa" is an input extension and "psx" is not, so the
        // second file becomes the output.
        w.dialog.DropFiles({source, dir.filePath("out.psx")});
        w.dialog.InsertCodeBox()->click();
        w.dialog.InstructionField()->setText("NOOP");
        w.dialog.ForwardButton()->click();
        QVERIFY(w.dialog.CopyButton()->isEnabled());
        // Kept to show later that clearing the console disables the Copy button without losing the
        // text to be copied.
        const std::string copyText = w.dialog.Console().CopyText();

        w.dialog.CompileButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialog.App().Driver().Busy(), kBuildTimeoutMs);
        QCOMPARE(w.Text(), QByteArray("Line 1 error\r\nInstruction name syntax error\r\n"));
        QCOMPARE(w.host->Sounds().back(), Beep::Warning);
        std::unique_ptr<QMenu> menu = w.dialog.BuildDialogMenu();
        QVERIFY(TriggerEntry(*menu, "Show error file"));
        QCOMPARE(shown, std::vector<QString>{source});
        // Showing the file does not use up the recorded error; the entry stays enabled until the
        // console is cleared.
        QCOMPARE(MenuEntries(*menu)[1], std::make_pair(QStringLiteral("Show error file"), true));

        w.dialog.ClearInfoButton()->click();
        QVERIFY(w.Text().isEmpty());
        QVERIFY(!w.dialog.CopyButton()->isEnabled());
        QCOMPARE(w.dialog.Console().CopyText(), copyText);
        menu = w.dialog.BuildDialogMenu();
        QCOMPARE(MenuEntries(*menu)[1], std::make_pair(QStringLiteral("Show error file"), false));
        // Calls the slot directly, past the greyed menu entry: with the error cleared it must not
        // reach the browser, so the count stays at 1.
        w.dialog.ShowErrorFile();
        QCOMPARE(shown.size(), size_t{1});
    }

    // A module listed as mods\p1.vexa is opened as mods/p1.vexa here; the
    // window names its folder that way, and "Show error file" finds it.
    void projectModuleWithBackslashShowsOpenedFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid() && QDir(dir.path()).mkdir("mods"));
        WriteFile(dir.filePath("game.prj"), "mods\\p1.vexa\r\n");
        WriteFile(dir.filePath("mods/p1.vexa"), "NOOP\r\nFOO v0\r\n");
        Window w;
        std::vector<QString> shown;
        w.dialog.SetFileBrowser([&](const QString& path) { shown.push_back(path); });
        w.dialog.DropFiles({dir.filePath("game.prj"), dir.filePath("code.psx")});
        w.dialog.InsertCodeBox()->click();
        w.dialog.ClearInfoButton()->click();
        w.dialog.CompileButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialog.App().Driver().Busy(), kBuildTimeoutMs);
        QCOMPARE(w.Text(), "p1.vexa\r\n" + QByteArray::fromStdString(Bytes(dir.path())) +
                               "/mods/\r\nLine 2 error\r\nInstruction name syntax error\r\n");
        w.dialog.ShowErrorFile();
        QCOMPARE(shown, std::vector<QString>{dir.filePath("mods/p1.vexa")});
    }

    // A packet module's reversed path, and the folder under its user
    // information, follow the same rule; a path without a backslash is shown
    // as the list has it.
    void packetModulesWithBackslashShowOpenedPaths() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid() && QDir(dir.path()).mkdir("mods"));
        const std::string root = Bytes(dir.path());
        // One entry is relative with a backslash and the other absolute with slashes; both must
        // print the same folder form.
        WriteFile(dir.filePath("list.pkt"), "mods\\p1.vexa\r\n" + root + "/mods/p2.vexa\r\n");
        WriteFile(dir.filePath("mods/p1.vexa"), "code_start 80010000\r\nuser_info \"one\\two\";\r\nNOOP\r\n");
        WriteFile(dir.filePath("mods/p2.vexa"), "code_start 80010010\r\nNOOP\r\n");
        // The output exists before this build, with 64 zero bytes, and the insert option is left
        // on, unlike in the other tests.
        WriteFile(dir.filePath("code.psx"), std::string(0x40, '\0'));
        Window w;
        w.dialog.DropFiles({dir.filePath("list.pkt"), dir.filePath("code.psx")});
        w.dialog.ShowUserInfoBox()->click();
        w.dialog.CompileButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialog.App().Driver().Busy(), kBuildTimeoutMs);
        const QByteArray reversedRoot = QByteArray::fromStdString(ReversedPathText(root));
        // A reversed path runs from the file name up to the root, so mods/p1.vexa gives
        // "p1.vexa/mods/" and then the reversed root. Each module holds one NOOP, hence 4 bytes.
        // The backslash in "one\two" survives, because only paths are converted, not user text.
        QCOMPARE(w.Text(), "p1.vexa/mods/" + reversedRoot + "\r\n4 bytes was generated\r\n" +
                               "p2.vexa/mods/" + reversedRoot + "\r\n4 bytes was generated\r\n\r\n" +
                               "one\\two\r\np1.vexa\r\n" + QByteArray::fromStdString(root) +
                               "/mods/\r\nLine 2\r\n\r\nGeneration is over!\r\n");
    }

    // The build is held inside its control lock, so it is running for every
    // check below, whatever the speed of the machine.
    void runningBuildLocksControls() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteFile(dir.filePath("main.vexa"), kSource);
        Window w(true);
        // A failed check returns from the test at once. This object, declared after the window, is
        // destroyed first and releases the held build, so the window does not wait on it forever.
        ReleaseOnExit release(w.host);
        MainDialog& d = w.dialog;
        d.DropFiles({dir.filePath("main.vexa"), dir.filePath("code.psx")});
        d.InsertCodeBox()->click();
        d.InstructionField()->setText("NOOP");
        d.ForwardButton()->click();

        d.CompileButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.host->Holding(), kBuildTimeoutMs);
        QVERIFY(d.App().Driver().Busy());
        for (QWidget* locked : std::initializer_list<QWidget*>{d.InButton(), d.OutButton(), d.ReverseButton(),
                                                                d.ForwardButton(), d.CompileButton(),
                                                                d.InsertCodeBox()}) {
            QVERIFY2(!locked->isEnabled(), qPrintable(locked->objectName()));
        }
        for (QWidget* free : std::initializer_list<QWidget*>{d.ShowUserInfoBox(), d.ClearButton(), d.CopyButton(),
                                                              d.ClearInfoButton(), d.InstructionField(),
                                                              d.ConsoleView()}) {
            QVERIFY(free->isEnabled());
        }
        std::unique_ptr<QMenu> menu = d.BuildDialogMenu();
        // Names are compared exactly, including the trailing space in the pseudo instruction
        // entry. Separators appear as "-" and count as enabled.
        const std::vector<std::pair<QString, bool>> busyMenu = {
            {"Files Info", false},       {"Show error file", false}, {"Print pseudo instructions ", true},
            {"-", true},                 {"Compile", false},         {"Generate Reverse", false},
            {"Generate Forward", false}, {"-", true},                {"Exit", true},
            {"-", true},                 {"About", true}};
        QCOMPARE(MenuEntries(*menu), busyMenu);

        // This option stays live during a build, and the click reaches the assembler's flag at
        // once.
        d.ShowUserInfoBox()->click();
        QVERIFY(d.App().GetAssembler().showUserInfo);
        d.ClearInfoButton()->click();
        QVERIFY(w.Text().isEmpty());
        QVERIFY(!d.CopyButton()->isEnabled());

        // A second Compile would empty the console; it is ignored.
        d.Console().Print("marker\r\n");
        // The slot, the menu entry and a generate command are all tried against the running build;
        // none may clear the console or add to it.
        d.Compile();
        TriggerEntry(*menu, "Compile");
        d.GenerateForward();
        QCOMPARE(w.Text(), QByteArray("marker\r\n"));

        w.host->Release();
        QTRY_VERIFY_WITH_TIMEOUT(!d.App().Driver().Busy(), kBuildTimeoutMs);
        // The console is emptied when a build starts, not when it ends, so the marker printed
        // midway stays ahead of the summary.
        QCOMPARE(w.Text(), QByteArray("marker\r\n") + kSummary);
        QCOMPARE(ReadFile(dir.filePath("code.psx")), kCode);
        // Checked without a further wait: the controls must already be unlocked when the driver
        // stops being busy.
        for (QWidget* unlocked : std::initializer_list<QWidget*>{d.InButton(), d.OutButton(), d.ReverseButton(),
                                                                  d.ForwardButton(), d.CompileButton(),
                                                                  d.InsertCodeBox()}) {
            QVERIFY(unlocked->isEnabled());
        }
    }
};

}  // namespace vexa::gui::test

QTEST_MAIN(vexa::gui::test::BuildTest)
#include "build_test.moc"
