// Tests of the file-manager call: the D-Bus request a file manager receives,
// and the folder opened when none answers.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <mutex>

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

    void opensTheFolderWhenNoFileManagerAnswers() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected() && bus.interface()->isServiceRegistered("org.freedesktop.FileManager1")) {
            QSKIP("a file manager runs on this session bus");
        }
        ShowFileInBrowser("/w/src/bad.vexa");
        QCOMPARE(catcher_.opened, QList<QUrl>{QUrl("file:///w/src")});
    }

private:
    UrlCatcher catcher_;
};

}  // namespace vexa::gui::test

QTEST_MAIN(vexa::gui::test::DesktopTest)
#include "desktop_test.moc"
