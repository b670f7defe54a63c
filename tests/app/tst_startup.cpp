// What the program sets up before its first window: its command line, the
// character type Xlib converts titles with, Qt's Chinese translations, and
// message boxes that leave their text room.

#include "ui/app/Application.h"
#include "ui/services/Messages.h"
#include "core/printing/PrintFonts.h"
#include "core/util/CharacterLocale.h"
#include "core/util/ProgramFolder.h"
#include "core/util/ProgramOptions.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <langinfo.h>

using namespace kdd;

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // By default help is off and both the folder check and splash are on. A flag given with
    // =value, a --data-dir with nothing after it, and a bare argument all land in unknown. Qt's
    // own options are passed over together with their separate values, such as offscreen and :3.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("checkFolder");
        QTest::addColumn<bool>("splash");
        QTest::addColumn<QStringList>("unknown");
        QTest::newRow("nothing") << QStringList() << false << true << true << QStringList();
        QTest::newRow("--help") << QStringList{"--help"} << true << true << true << QStringList();
        QTest::newRow("-h among others") << QStringList{"--no-splash", "-h"} << true << true << false << QStringList();
        QTest::newRow("own options") << QStringList{"--no-folder-check", "--no-splash"} << false << false << false
                                     << QStringList();
        QTest::newRow("Qt's options with values")
            << QStringList{"-platform", "offscreen", "--display", ":3", "-style=Fusion", "-reverse"} << false << true
            << true << QStringList();
        QTest::newRow("--data-dir DIR") << QStringList{"--data-dir", "/srv/kdd", "--no-splash"} << false << true
                                        << false << QStringList();
        QTest::newRow("--data-dir=DIR") << QStringList{"--data-dir=/srv/kdd"} << false << true << true
                                        << QStringList();
        QTest::newRow("--data-dir without a folder") << QStringList{"--data-dir"} << false << true << true
                                                     << QStringList{"--data-dir"};
        QTest::newRow("unknown option") << QStringList{"--verbose", "--no-splash"} << false << true << false
                                        << QStringList{"--verbose"};
        QTest::newRow("a value to a flag") << QStringList{"--no-splash=1", "-reverse=1"} << false << true << true
                                           << QStringList{"--no-splash=1", "-reverse=1"};
        QTest::newRow("stray argument") << QStringList{"waybill.txt"} << false << true << true
                                        << QStringList{"waybill.txt"};
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, help);
        QFETCH(bool, checkFolder);
        QFETCH(bool, splash);
        QFETCH(QStringList, unknown);
        const ProgramOptions o = parseProgramOptions(args);
        QCOMPARE(o.help, help);
        QCOMPARE(o.checkFolder, checkFolder);
        QCOMPARE(o.splash, splash);
        QCOMPARE(o.unknown, unknown);
        // dataDir is compared with ProgramFolder::dataDirArgument, so both readers of --data-dir
        // agree on the spaced form, the = form and the form with no folder.
        QCOMPARE(o.dataDir, ProgramFolder::dataDirArgument(args));
    }

    void characterTypeBecomesUtf8()
    {
        // The plain C locale, as a missing zh_CN.UTF-8 leaves it.
        QVERIFY(std::setlocale(LC_ALL, "C"));
        QVERIFY(QByteArray(nl_langinfo(CODESET)) != "UTF-8");
        const QByteArray time = std::setlocale(LC_TIME, nullptr);
        // Only the character category changes: LC_TIME, saved beforehand, stays the same, and a
        // second call on an already UTF-8 type still returns true.
        QVERIFY(ensureUtf8CharacterType());
        QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("UTF-8"));
        QCOMPARE(QByteArray(std::setlocale(LC_TIME, nullptr)), time);   // only the character type
        QVERIFY(ensureUtf8CharacterType());                               // and again: nothing to do
    }

    void qtDialogsSpeakChinese()
    {
        QVERIFY(ui::installQtTranslations());
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("打印"));
        QFileDialog dialog(nullptr, QStringLiteral("导出"));
        // A Qt-drawn dialog, unlike a native one, has a QDialogButtonBox that findChild can reach,
        // so the translated button texts can be read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("保存(&S)"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    void messageBoxLeavesItsTextRoom()
    {
        installFontSubstitutions();
        // Substitutions and a fixed application font keep the measured widths from depending on
        // the desktop's font.
        QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
        const QString text = QStringLiteral("对不起，你已经连续3次输入错误密码，请核实密码再试:(");
        int rightGap = -1, leftGap = -1;
        QString caption;
        // The zero-delay timer fires inside the modal box's own event loop, after inform has shown
        // it. It measures and then accepts the box so that inform returns. If no modal box is
        // found, both gaps stay -1 and the checks below fail.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            caption = box->windowTitle();
            if (label) {
                const QRect r = label->geometry();
                const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
                // The label's right edge uses the wider of its geometry and its text's advance.
                // For a 420-pixel box with the label at x 60 and the text 300 wide, the gap is 60.
                rightGap = box->width() - (r.left() + qMax(textWidth, r.width()));
                leftGap = r.left();
            }
            box->accept();
        });
        ui::Messages::inform(text, QStringLiteral("提示"));
        QCOMPARE(caption, QStringLiteral("提示"));
        QVERIFY2(rightGap >= 20, qPrintable(QString::number(rightGap)));
        QVERIFY(leftGap > 0);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
