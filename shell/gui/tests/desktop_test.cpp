// Tests of the file-manager call: the D-Bus request a file manager receives,
// the folder opened when none answers, and what "Show error file" does when
// neither can be done.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <mutex>

#include "gui_test_support.h"
#include "shell/gui/desktop_services.h"

namespace vexa::gui::test {

// Stands in for the desktop's file manager on the session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList Shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        static_cast<void>(startupId);
        std::lock_guard lock(mutex_);
        shown_ += uris;
    }

private:
    mutable std::mutex mutex_;
    QStringList shown_;
};

// A thread that runs for the life of the object.
struct RunningThread {
    RunningThread() { thread.start(); }
    ~RunningThread() {
        thread.quit();
        thread.wait();
    }
    QThread thread;
};

// A file manager on the session bus, answering on its own connection and
// thread as a separate program would, for the life of the object.
class FileManagerOnBus {
public:
    FileManagerOnBus() {
        manager.moveToThread(&serviceThread_.thread);
        service_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stand-in file manager");
        registered = service_.registerObject("/org/freedesktop/FileManager1", &manager,
                                             QDBusConnection::ExportAllSlots) &&
                     service_.registerService("org.freedesktop.FileManager1");
    }
    ~FileManagerOnBus() {
        service_.unregisterService("org.freedesktop.FileManager1");
        service_.unregisterObject("/org/freedesktop/FileManager1");
        QDBusConnection::disconnectFromBus("stand-in file manager");
    }

    FakeFileManager manager;
    bool registered = false;

private:
    RunningThread serviceThread_;
    QDBusConnection service_{QString()};
};

bool FileManagerRuns() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered("org.freedesktop.FileManager1");
}

// Runs "Show error file" from the dialog's menu for an error in the file.
void ShowErrorFileOf(Window& w, const std::string& path) {
    w.dialog.App().State().SetErrorFilePath("/select," + path);
    std::unique_ptr<QMenu> menu = w.dialog.BuildDialogMenu();
    QVERIFY(TriggerEntry(*menu, "Show error file"));
}

// Receives the URLs the desktop services are asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QDesktopServices::setUrlHandler("file", &catcher_, "Open"); }

    void cleanup() {
        QDesktopServices::unsetUrlHandler("file");
        catcher_.opened.clear();
    }

    void asksTheFileManagerToShowTheFile() {
        if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
        // The file manager answers on its own connection and thread, as a
        // separate program would.
        FakeFileManager manager;
        RunningThread serviceThread;
        manager.moveToThread(&serviceThread.thread);
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "file-manager");
        QVERIFY(service.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService("org.freedesktop.FileManager1"));

        ShowFileInBrowser("/w/src/bad.vexa");
        QCOMPARE(manager.Shown(), QStringList{"file:///w/src/bad.vexa"});
        QVERIFY(catcher_.opened.isEmpty());

        service.unregisterService("org.freedesktop.FileManager1");
        service.unregisterObject("/org/freedesktop/FileManager1");
        QDBusConnection::disconnectFromBus("file-manager");
    }

    // An image taken from a disc often has no extension: "All files" shows it.
    void allFilesMatchNamesWithoutADot() {
        const QStringList shown = DialogNameFilters({"PSX(*.psx)", "All files(*.*)"});
        QCOMPARE(shown, QStringList({"PSX(*.psx)", "All files(*)"}));
        QTemporaryDir dir;
        for (const char* name : {"image", "code.psx"}) QVERIFY(QFile(dir.filePath(name)).open(QIODevice::WriteOnly));
        const QString all = shown.back();
        const QString pattern = all.mid(all.indexOf('(') + 1).chopped(1);
        QCOMPARE(QDir(dir.path()).entryList({pattern}, QDir::Files), QStringList({"code.psx", "image"}));
        QCOMPARE(QDir(dir.path()).entryList({"*.*"}, QDir::Files), QStringList({"code.psx"}));
    }

    // A space or a byte above 7F in the path is escaped in the URI.
    void fileManagerGetsAnEncodedUri() {
        if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
        FileManagerOnBus bus;
        QVERIFY(bus.registered);
        ShowFileInBrowser("/w/my src/b\xc3\xa4" "d.vexa");
        QCOMPARE(bus.manager.Shown(), QStringList{"file:///w/my%20src/b%C3%A4d.vexa"});
    }

    void opensTheFolderWhenNoFileManagerAnswers() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected() && bus.interface()->isServiceRegistered("org.freedesktop.FileManager1")) {
            QSKIP("a file manager runs on this session bus");
        }
        ShowFileInBrowser("/w/src/bad.vexa");
        QCOMPARE(catcher_.opened, QList<QUrl>{QUrl("file:///w/src")});
    }

    // The window's "Show error file" with a file manager: it shows the file,
    // with no beep and nothing on standard error.
    void errorFileShownByTheFileManager() {
        if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
        FileManagerOnBus bus;
        QVERIFY(bus.registered);
        Window w;
        StandardErrorCapture standardError;
        ShowErrorFileOf(w, "/w/src/bad.vexa");
        QCOMPARE(bus.manager.Shown(), QStringList{"file:///w/src/bad.vexa"});
        QVERIFY(catcher_.opened.isEmpty());
        QVERIFY(w.host->Sounds().empty());
        QCOMPARE(standardError.Text(), std::string());
    }

    // Without a file manager but with a program that opens folders, the
    // folder of the file is opened, quietly.
    void errorFileFolderOpenedWithoutAFileManager() {
        if (FileManagerRuns()) QSKIP("a file manager runs on this session bus");
        Window w;
        StandardErrorCapture standardError;
        ShowErrorFileOf(w, "/w/src/bad.vexa");
        QCOMPARE(catcher_.opened, QList<QUrl>{QUrl("file:///w/src")});
        QVERIFY(w.host->Sounds().empty());
        QCOMPARE(standardError.Text(), std::string());
    }

    // With neither, the window beeps a warning and says why in the console
    // and on standard error.
    void errorFileWithNeitherBeepsAndSaysWhy() {
        if (FileManagerRuns()) QSKIP("a file manager runs on this session bus");
        // No handler of file URLs, and no program on the search path that
        // could open a folder (the offscreen platform of the tests opens
        // none anyway; a desktop platform looks for one on the path).
        QDesktopServices::unsetUrlHandler("file");
        QTemporaryDir emptyDirectory;
        QVERIFY(emptyDirectory.isValid());
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyDirectory.path().toLocal8Bit());
        Window w;
        StandardErrorCapture standardError;
        ShowErrorFileOf(w, "/w/src/bad.vexa");
        qputenv("PATH", path);
        QVERIFY(catcher_.opened.isEmpty());
        QCOMPARE(w.host->Sounds(), std::vector<Beep>{Beep::Warning});
        const std::string said = standardError.Text();
        QVERIFY2(said.starts_with("vexa-gui: cannot show /w/src/bad.vexa: "), said.c_str());
        QVERIFY2(said.ends_with(", and no program opens the folder /w/src\n"), said.c_str());
        const char* managerReason = QDBusConnection::sessionBus().isConnected()
                                        ? "no file manager answered on D-Bus (org.freedesktop.DBus.Error."
                                        : "no D-Bus session bus to ask a file manager";
        QVERIFY2(said.find(managerReason) != std::string::npos, said.c_str());
        // The same line, for a user who started the window from a desktop menu.
        QByteArray line = QByteArray::fromStdString(said);
        line.replace("vexa-gui: ", "Show error file: ").replace("\n", "\r\n");
        QCOMPARE(w.Text(), line);
    }

private:
    UrlCatcher catcher_;
};

}  // namespace vexa::gui::test

QTEST_MAIN(vexa::gui::test::DesktopTest)
#include "desktop_test.moc"
