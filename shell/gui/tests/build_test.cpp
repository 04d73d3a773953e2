// Tests of real builds started from the window: the default paths, a build
// error and "Show error file", names outside ASCII, the warnings entry,
// inserts into PS-X EXEs and disc images, outputs that cannot take the
// image, where the focus goes, and what stays available while a build runs.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "files/disc/disc_image.h"
#include "files/disc/raw_image.h"
#include "files/project_list.h"
#include "files/psx_exe.h"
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
const std::string kCode("\x0a\x80\x02\x3c\x50\x85\x42\x34\x21\x10\x64\x00", 12);
constexpr char kSummary[] = "Generation is over!\r\n12 bytes was generated\r\n";

#ifdef VEXA_GENISOIMAGE
constexpr const char* kGenisoimage = VEXA_GENISOIMAGE;
#else
constexpr const char* kGenisoimage = nullptr;
#endif

// A PS-X EXE that loads one page at 80020000 and starts there.
std::string OnePageExe() {
    PsxExeHeader header;
    header.pc0 = header.tAddr = 0x80020000;
    header.tSize = kPsxExePageSize;
    header.sAddr = kPsxExeDefaultStack;
    header.region = std::string(kPsxExeDefaultRegion);
    return EncodePsxExeHeader(header) + std::string(kPsxExePageSize, '\0');
}

// The contents of a file inside a disc image; empty when it cannot be read.
std::string FileOnDisc(const QString& image, std::string_view path) {
    disc::DiscImage disc;
    std::string reason;
    std::string bytes;
    const disc::DiscEntry* entry = disc.Open(image.toStdString(), false, reason) ? disc.Find(path) : nullptr;
    if (!entry || !disc.ReadFile(*entry, bytes, reason)) return {};
    return bytes;
}

// Makes a directory the current one for the life of the object.
class CurrentDirectory {
public:
    // The old directory is read in the initializer, before the body changes it.
    explicit CurrentDirectory(const QString& path) : saved_(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentDirectory() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

// Starts the build with the Compile button and waits for its end.
void CompileAndWait(MainDialog& dialog) {
    dialog.CompileButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.App().Driver().Busy(), kBuildTimeoutMs);
}

// Lowers the soft limit on file sizes for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// Opens the FIFO for reading before the build opens it for writing; once
// the build's first bytes arrive, reads a few and closes, with most of the
// output still to come.
class ReaderThatLeaves {
public:
    explicit ReaderThatLeaves(const QString& fifo)
        : file_(::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        if (file_ < 0) return;
        thread_ = std::thread([this] {
            pollfd ready{file_, POLLIN, 0};
            if (::poll(&ready, 1, kBuildTimeoutMs) == 1) {
                char bytes[16];
                got_ = ::read(file_, bytes, sizeof bytes);
            }
            ::close(file_);
        });
    }
    ~ReaderThatLeaves() {
        if (thread_.joinable()) thread_.join();
    }
    bool Opened() const { return file_ >= 0; }
    // What the reader took, once it has left.
    ssize_t Got() {
        if (thread_.joinable()) thread_.join();
        return got_;
    }

private:
    int file_;
    ssize_t got_ = -1;
    std::thread thread_;
};

}  // namespace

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

    // Names outside ASCII, in UTF-8 as the file system has them, show as
    // typed in every line that names a file, and in the user information.
    void namesOutsideAsciiShowAsTyped() {
        QTemporaryDir root;
        QVERIFY(root.isValid() && QDir(root.path()).mkdir(QString::fromUtf8("Música")));
        const QString dir = root.filePath(QString::fromUtf8("Música"));
        const QString source = dir + QString::fromUtf8("/café.vexa");
        const QString output = dir + QString::fromUtf8("/saída.psx");
        WriteFile(source, "code_start default\r\nuser_info \"Olá, mundo\";\r\nNOOP\r\n");
        Window w;
        MainDialog& d = w.dialog;
        QPlainTextEdit* view = d.ConsoleView();
        d.DropFiles({source, output});
        QCOMPARE(view->toPlainText(), "In: " + source + "\nOut: " + output + "\n");
        d.FilesInfo();
        QCOMPARE(view->toPlainText(), QString::fromUtf8("In: café.vexa\n") + dir + QString::fromUtf8("/\nOut: saída.psx\n") +
                                          dir + "/\n");

        d.InsertCodeBox()->click();
        d.ShowUserInfoBox()->click();
        CompileAndWait(d);
        QCOMPARE(view->toPlainText(), QString::fromUtf8("Olá, mundo\nLine 2\n\nGeneration is over!\n4 bytes was generated\n"));

        // The header of a project's module with an error.
        WriteFile(dir + QString::fromUtf8("/pé.vexa"), "FOO v0\r\n");
        WriteFile(dir + "/jogo.prj", "p\xC3\xA9.vexa\r\n");
        d.DropFiles({dir + "/jogo.prj"});
        CompileAndWait(d);
        QCOMPARE(view->toPlainText(), QString::fromUtf8("pé.vexa\n") + dir + "/\nLine 1 error\nInstruction name syntax error\n");

        // A packet's module line, its path reversed by folders.
        WriteFile(dir + "/lista.pkt", "caf\xC3\xA9.vexa\r\n");
        d.DropFiles({dir + "/lista.pkt"});
        d.InsertCodeBox()->click();
        d.ShowUserInfoBox()->click();
        CompileAndWait(d);
        const QString reversedRoot = QString::fromStdString(ReversedPathText(root.path().toStdString()));
        QCOMPARE(view->toPlainText(), QString::fromUtf8("café.vexa/Música/") + reversedRoot +
                                          "\n4 bytes was generated\n\nGeneration is over!\n");
    }

    // "Show warnings" prints the last build's warnings, and its error with
    // its place, the system's reason and the notes on it, none of which the
    // build's own console text shows.
    void showWarningsOfTheLastBuild() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string source = Bytes(dir.filePath("main.vexa"));
        const std::string output = Bytes(dir.filePath("code.psx"));
        WriteFile(dir.filePath("main.vexa"), "code_start default\r\nconst beef 5;\r\nNOOP\r\nNOP\r\n");
        Window w;
        MainDialog& d = w.dialog;
        d.DropFiles({dir.filePath("main.vexa"), dir.filePath("code.psx")});
        const auto warningsEntry = [&] {
            std::unique_ptr<QMenu> menu = d.BuildDialogMenu();
            return MenuEntries(*menu)[2];
        };
        QCOMPARE(warningsEntry(), std::make_pair(QStringLiteral("Show warnings"), false));
        CompileAndWait(d);
        const QByteArray error = "Line 4 error\r\nInstruction name syntax error\r\n";
        QCOMPARE(w.Text(), error);
        QCOMPARE(warningsEntry(), std::make_pair(QStringLiteral("Show warnings"), true));
        const QByteArray warning = QByteArray::fromStdString(source) +
                                   ":2:7: warning: constant name 'beef' reads as the hexadecimal number 0xbeef "
                                   "(48879), so it can never be used: every 'beef' in an operand is that number\r\n";
        const QByteArray note = QByteArray::fromStdString(source) + ":4:1: error: Instruction name syntax error\r\n" +
                                QByteArray::fromStdString(source) +
                                ":4: note: 'NOP' is not an instruction here; write NOOP\r\n";
        d.ConsoleView()->moveCursor(QTextCursor::Start);
        std::unique_ptr<QMenu> menu = d.BuildDialogMenu();
        QVERIFY(TriggerEntry(*menu, "Show warnings"));
        QCOMPARE(w.Text(), error + warning + note);

        // Inserting into a file that is not there.
        WriteFile(dir.filePath("main.vexa"), "code_start default\r\nNOOP\r\n");
        CompileAndWait(d);
        menu = d.BuildDialogMenu();
        QVERIFY(TriggerEntry(*menu, "Show warnings"));
        const QByteArray shownOutput = QByteArray::fromStdString(output);
        QCOMPARE(w.Text(), "Output file is not exist\r\n" + shownOutput + ": error: Output file is not exist\r\n" +
                               "vexa-gui: " + shownOutput + ": No such file or directory\r\n" + shownOutput +
                               ": note: there is no file " + QByteArray::fromStdString(output) +
                               " to insert into; with Insert code off a new file is written\r\n");

        // The notes that the build gives with its error.
        d.InsertCodeBox()->click();
        WriteFile(dir.filePath("main.vexa"), "code_start default\r\nconst length 5;\r\nLI v0, lenght\r\n");
        CompileAndWait(d);
        menu = d.BuildDialogMenu();
        QVERIFY(TriggerEntry(*menu, "Show warnings"));
        QCOMPARE(w.Text(), "Line 3 error\r\nConstant name is not define\r\n" + QByteArray::fromStdString(source) +
                               ":3:8: error: Constant name is not define\r\n" + QByteArray::fromStdString(source) +
                               ":3:8: note: 'lenght' is not defined; did you mean 'length'?\r\n");

        // A clean build forgets them; one with a warning only shows it.
        WriteFile(dir.filePath("main.vexa"), "code_start default\r\nNOOP\r\n");
        CompileAndWait(d);
        QCOMPARE(warningsEntry(), std::make_pair(QStringLiteral("Show warnings"), false));
        WriteFile(dir.filePath("main.vexa"), "code_start default\r\nconst beef 5;\r\nNOOP\r\n");
        CompileAndWait(d);
        QCOMPARE(w.Text(), QByteArray("Generation is over!\r\n4 bytes was generated\r\n"));
        menu = d.BuildDialogMenu();
        QVERIFY(TriggerEntry(*menu, "Show warnings"));
        QCOMPARE(w.Text(), "Generation is over!\r\n4 bytes was generated\r\n" + warning);
    }

    void insertsIntoTheKindOfOutputFound_data() {
        QTest::addColumn<bool>("exe");
        QTest::newRow("PS-X EXE") << true;
        QTest::newRow("raw image") << false;
    }

    // With "Insert code" on, an output that starts with the PS-X EXE header
    // takes the code where its header loads it; a raw image takes it at
    // the file index, as always. The Out line says what was found.
    void insertsIntoTheKindOfOutputFound() {
        QFETCH(bool, exe);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteFile(dir.filePath("main.vexa"), "code_start 80020000\r\nADDU v0, v1, a0\r\n");
        const std::string addu("\x21\x10\x64\x00", 4);
        // The raw image's default file index F800 puts 80020000 at 10800.
        const std::string before = exe ? OnePageExe() : std::string(0x10804, '\0');
        std::string after = before;
        after.replace(exe ? kPsxExeHeaderSize : 0x10800, addu.size(), addu);
        const QString output = dir.filePath(exe ? "game.exe" : "image.bin");
        WriteFile(output, before);
        Window w;
        MainDialog& d = w.dialog;
        d.DropFiles({dir.filePath("main.vexa"), output});
        const QByteArray outLine = "Out: " + QByteArray::fromStdString(Bytes(output)) + (exe ? " (PS-X EXE)" : "");
        QVERIFY2(w.Text().endsWith(outLine + "\r\n"), w.Text().constData());
        d.ClearInfoButton()->click();
        CompileAndWait(d);
        QCOMPARE(w.Text(), QByteArray("Generation is over!\r\n4 bytes was generated\r\n"));
        QCOMPARE(ReadFile(output), after);
    }

    void insertsIntoTheBootFileOfADisc_data() {
        QTest::addColumn<QString>("image");
        QTest::newRow("ISO") << "game.iso";
        QTest::newRow("BIN with its CUE sheet") << "game.cue";
        QTest::newRow("raw BIN") << "game.bin";
    }

    // An image's boot EXE takes the code where its header loads it, as
    // with --disc --exe; the file beside it and the Out line say the rest.
    void insertsIntoTheBootFileOfADisc() {
        QFETCH(QString, image);
        if (!kGenisoimage || !disc::DiscSupportBuilt()) QSKIP("no genisoimage, or no disc support in this build");
        QTemporaryDir dir;
        QVERIFY(dir.isValid() && QDir(dir.path()).mkdir("root"));
        WriteFile(dir.filePath("root/SYSTEM.CNF"), "BOOT = cdrom:\\MAIN.EXE;1\r\nTCB = 4\r\n");
        WriteFile(dir.filePath("root/MAIN.EXE"), OnePageExe());
        WriteFile(dir.filePath("root/NEXT.DAT"), std::string(100, '\x33'));
        const std::string make = std::string(kGenisoimage) + " -quiet -o '" + Bytes(dir.filePath("game.iso")) + "' '" +
                                 Bytes(dir.filePath("root")) + "'";
        QCOMPARE(std::system(make.c_str()), 0);
        std::string bin, cue, reason;
        {
            disc::DiscImage iso;  // holds the image's lock while it is open
            QVERIFY2(iso.Open(Bytes(dir.filePath("game.iso")), false, reason), reason.c_str());
            QVERIFY2(disc::MakeRawImage(iso, bin, reason), reason.c_str());
            cue = disc::RawCueSheet("game.bin");
        }
        WriteFile(dir.filePath("game.bin"), bin);
        WriteFile(dir.filePath("game.cue"), cue);
        WriteFile(dir.filePath("main.vexa"), "code_start 80020000\r\nADDU v0, v1, a0\r\n");

        const QString output = dir.filePath(image);
        Window w;
        MainDialog& d = w.dialog;
        d.DropFiles({dir.filePath("main.vexa"), output});
        QVERIFY2(w.Text().endsWith(" (disc image)\r\n"), w.Text().constData());
        d.ClearInfoButton()->click();
        CompileAndWait(d);
        QCOMPARE(w.Text(), QByteArray("Generation is over!\r\n4 bytes was generated\r\n"));
        std::string patched = OnePageExe();
        patched.replace(kPsxExeHeaderSize, 4, std::string("\x21\x10\x64\x00", 4));
        QCOMPARE(FileOnDisc(output, "MAIN.EXE"), patched);
        QCOMPARE(FileOnDisc(output, "NEXT.DAT"), std::string(100, '\x33'));
    }

    void focusStaysOnCompile_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("console");
        QTest::newRow("build") << QByteArray::fromStdString(kSource) << QByteArray(kSummary);
        QTest::newRow("error") << QByteArray("FOO v0\r\n")
                               << QByteArray("Line 1 error\r\nInstruction name syntax error\r\n");
    }

    // A build locks Compile, which moves the focus on; the focus comes back,
    // so that Enter builds again instead of pressing "Clear info".
    void focusStaysOnCompile() {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, console);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteFile(dir.filePath("main.vexa"), source.toStdString());
        Window w;
        MainDialog& d = w.dialog;
        d.DropFiles({dir.filePath("main.vexa"), dir.filePath("code.psx")});
        d.InsertCodeBox()->click();
        QVERIFY(w.ShowActive());
        for (int press = 0; press < 2; ++press) {
            d.CompileButton()->setFocus();
            if (press == 1) d.Console().Print("earlier\r\n");
            QTest::keyClick(d.CompileButton(), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!d.App().Driver().Busy(), kBuildTimeoutMs);
            QCOMPARE(w.Text(), console);
            QCOMPARE(QApplication::focusWidget(), d.CompileButton());
        }
    }

    // Focus that the user puts elsewhere during the build stays there.
    void focusMovedDuringBuildStays() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteFile(dir.filePath("main.vexa"), kSource);
        Window w(true);
        ReleaseOnExit release(w.host);
        MainDialog& d = w.dialog;
        d.DropFiles({dir.filePath("main.vexa"), dir.filePath("code.psx")});
        d.InsertCodeBox()->click();
        QVERIFY(w.ShowActive());
        d.CompileButton()->setFocus();
        QTest::keyClick(d.CompileButton(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(w.host->Holding(), kBuildTimeoutMs);
        QVERIFY(!d.CompileButton()->hasFocus());
        d.InstructionField()->setFocus();
        w.host->Release();
        QTRY_VERIFY_WITH_TIMEOUT(!d.App().Driver().Busy(), kBuildTimeoutMs);
        QCOMPARE(w.Text(), QByteArray(kSummary));
        QCOMPARE(QApplication::focusWidget(), d.InstructionField());
    }

    void outputThatCannotTakeTheImage_data() {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("FIFO whose reader leaves") << true;
        QTest::newRow("past the file size limit") << false;
    }

    // The write fails as any other write does: the window says so and goes
    // on, instead of ending without a word.
    void outputThatCannotTakeTheImage() {
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString output = dir.filePath("out.psx");
        WriteFile(dir.filePath("big.bin"), std::string(1 << 20, '\x5A'));
        WriteFile(dir.filePath("main.vexa"), "code_start default\r\nNOOP\r\nbinc big \"big.bin\";\r\n");
        if (fifo) QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);
        Window w;
        MainDialog& d = w.dialog;
        d.DropFiles({dir.filePath("main.vexa"), output});
        d.InsertCodeBox()->click();
        d.ClearInfoButton()->click();
        if (fifo) {
            ReaderThatLeaves reader(output);
            QVERIFY(reader.Opened());
            CompileAndWait(d);
            QVERIFY(reader.Got() > 0);
        } else {
            FileSizeLimit limit(4096);
            CompileAndWait(d);
        }
        QCOMPARE(w.Text(), QByteArray("Output file can't be written\r\n"));
        QCOMPARE(w.host->Sounds().back(), Beep::Warning);
        d.InstructionField()->setText("NOOP");
        d.ForwardButton()->click();
        QVERIFY(w.Text().endsWith("00000000 [F] NOOP\r\n"));
    }

    // The build is held inside its control lock, so it is running for every
    // check below, whatever the speed of the machine.
    void runningBuildLocksControls() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteFile(dir.filePath("main.vexa"), kSource);
        Window w(true);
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
        const std::vector<std::pair<QString, bool>> busyMenu = {
            {"Files Info", false},       {"Show error file", false}, {"Show warnings", false},
            {"Print pseudo instructions ", true},
            {"-", true},                 {"Compile", false},         {"Generate Reverse", false},
            {"Generate Forward", false}, {"-", true},                {"Exit", true},
            {"-", true},                 {"About", true}};
        QCOMPARE(MenuEntries(*menu), busyMenu);

        d.ShowUserInfoBox()->click();
        QVERIFY(d.App().State().showUserInfo);
        d.ClearInfoButton()->click();
        QVERIFY(w.Text().isEmpty());
        QVERIFY(!d.CopyButton()->isEnabled());

        // A second Compile would empty the console; it is ignored.
        d.Console().Print("marker\r\n");
        d.Compile();
        TriggerEntry(*menu, "Compile");
        d.GenerateForward();
        QCOMPARE(w.Text(), QByteArray("marker\r\n"));

        w.host->Release();
        QTRY_VERIFY_WITH_TIMEOUT(!d.App().Driver().Busy(), kBuildTimeoutMs);
        QCOMPARE(w.Text(), QByteArray("marker\r\n") + kSummary);
        QCOMPARE(ReadFile(dir.filePath("code.psx")), kCode);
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
