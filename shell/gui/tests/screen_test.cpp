// The window on a small screen: at large text sizes it is scaled down until
// it and every control are on the screen. The tests run on a 1024 x 768
// screen of the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <initializer_list>

#include "gui_test_support.h"

namespace vexa::gui::test {

class ScreenTest : public QObject {
    Q_OBJECT

private slots:
    void fitsTheScreen_data() {
        QTest::addColumn<double>("textScale");
        QTest::addColumn<bool>("scaledDown");
        QTest::newRow("100% text") << 1.0 << false;
        QTest::newRow("150% text") << 1.5 << false;
        QTest::newRow("200% text") << 2.0 << true;
        QTest::newRow("300% text") << 3.0 << true;
    }

    void fitsTheScreen() {
        QFETCH(double, textScale);
        QFETCH(bool, scaledDown);
        const QFont saved = QApplication::font();
        QFont font = saved;
        font.setPointSizeF(saved.pointSizeF() * textScale);
        QApplication::setFont(font);
        Window w;
        QApplication::setFont(saved);
        MainDialog& d = w.dialog;
        QVERIFY(w.ShowActive());
        const QRect screen = d.screen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(1024, 768));
        QVERIFY2(screen.contains(d.frameGeometry()), qPrintable(QStringLiteral("window %1x%2 at %3,%4")
                                                                    .arg(d.frameGeometry().width())
                                                                    .arg(d.frameGeometry().height())
                                                                    .arg(d.frameGeometry().x())
                                                                    .arg(d.frameGeometry().y())));
        for (QWidget* control : std::initializer_list<QWidget*>{
                 d.OptionsGroup(), d.InfoGroup(), d.GenerateGroup(), d.ActionGroup(), d.InsertCodeBox(),
                 d.ShowUserInfoBox(), d.ConsoleView(), d.InstructionField(), d.ReverseButton(), d.ForwardButton(),
                 d.CopyButton(), d.ClearButton(), d.InButton(), d.OutButton(), d.CompileButton(),
                 d.ClearInfoButton()}) {
            const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(screen.contains(onScreen), qPrintable(control->objectName()));
            QVERIFY2(d.rect().contains(control->geometry()), qPrintable(control->objectName()));
        }
        const double used = std::max(double(d.frameGeometry().width()) / screen.width(),
                                     double(d.frameGeometry().height()) / screen.height());
        // A window that fits keeps the text size it was given; one that does
        // not is scaled just enough, not to a small part of the screen.
        QCOMPARE(d.font().pointSizeF() < font.pointSizeF(), scaledDown);
        if (scaledDown) QVERIFY2(used > 0.85, qPrintable(QString::number(used)));
    }
};

}  // namespace vexa::gui::test

// The offscreen platform with one screen of 1024 x 768 pixels.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath("screens.json");
    QFile file(config);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly)) qFatal("cannot write the screen configuration");
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication application(argc, argv);
    vexa::gui::test::ScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screen_test.moc"
