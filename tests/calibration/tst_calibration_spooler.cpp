// Locking the bill printer among two real CUPS PDF queues (set up by
// tests/printing/cups-queue.sh as a ctest fixture): the next print goes to
// the locked queue, and a new start of the program selects it again.

#include "AppFixture.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "WidgetLookup.h"
#include "ui/app/MainMDI.h"
#include "core/entry/WaybillDraft.h"
#include "core/printing/DraftPrintSource.h"
#include "ui/printing/PrintEngine.h"
#include "core/printing/PrintFonts.h"
#include "core/storage/Database.h"
#include "ui/templates/LockPrinter.h"
#include "core/templates/VisibleControls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

using namespace kdd;
using namespace kdd::ui;

namespace {

const QString kQueue = QStringLiteral("KDDTEST");
const QString kMarginQueue = QStringLiteral("KDDTESTM");

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The numbers of the finished jobs of a queue ("KDDTEST-12 root …").
QStringList completedJobs(const QString &queue)
{
    QStringList ids;
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(queue) + QStringLiteral("-(\\d+)\\s"),
                                  QRegularExpression::MultilineOption);
    auto it = line.globalMatch(run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"),
                                                            QStringLiteral("-o"), queue}));
    while (it.hasNext())
        ids << it.next().captured(1);
    return ids;
}

// cups-pdf writes <HOME>/PDF/<title>…-job_<n>.pdf once the job is done;
// the job number, or empty when none came.
QString jobOfDocument(const QString &title)
{
    const QDir dir(QDir::homePath() + QStringLiteral("/PDF"));
    const QRegularExpression number(QStringLiteral("-job_(\\d+)\\.pdf$"));
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const QStringList found = dir.entryList({title + QStringLiteral("*-job_*.pdf")}, QDir::Files);
        if (!found.isEmpty()) {
            QFile::remove(dir.filePath(found.first()));
            return number.match(found.first()).captured(1);
        }
        QThread::msleep(250);
    }
    return {};
}

} // namespace

class TestCalibrationSpooler : public QObject
{
    Q_OBJECT

    // Prints one waybill through the main window's print engine, the path
    // every print of the entry window takes; returns the CUPS job number.
    QString printWaybill(Tfm_Main &main, const QString &title)
    {
        Database db(main.programFolder(), QStringLiteral("spool"));
        WaybillDraft draft;
        draft.setTemplateId(1401);
        draft.setTemplateTitle(QStringLiteral("顺丰速运"));
        draft.setText(QStringLiteral("zdHKR"), QStringLiteral("砚舟文具"));
        draft.setText(QStringLiteral("zdSKR"), QStringLiteral("东方书店"));
        DraftPrintSource source(draft, VisibleControls::ofTemplate(db, main.programFolder(), 1401));
        std::unique_ptr<PrintJob> job = main.printEngine().makeJob(db, source);
        job->setDocumentName(title);
        job->PrintPrepare();
        job->PrinterTransBegin();
        job->SendCheckToPrinter();
        job->PrinterTransEnd();
        return jobOfDocument(title);
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        const QStringList installed = QPrinterInfo::availablePrinterNames();
        if (!installed.contains(kQueue) || !installed.contains(kMarginQueue))
            QFAIL("print queues missing: the cups_queue fixture (cups-queue.sh start) did not run");
    }

    void lockedPrinterTakesTheNextPrint()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        Tfm_Main main(tmp.folder(), test::offlineServices(), false);
        QVERIFY(main.FormCreate());
        main.show();
        main.FormShow();
        // A fresh program knows its (empty) bill printer setting, and with
        // several printers asks the user to lock one.
        QCOMPARE(main.statusText(0), QStringLiteral("系统已就绪"));
        QVERIFY(messages.last().startsWith(QStringLiteral("没有设置默认的票据打印机！")));

        int n = 0;
        for (const QString &queue : {kMarginQueue, kQueue}) {
            const QString other = queue == kQueue ? kMarginQueue : kQueue;
            TfmLockPrinter lock(main);
            test::child<QComboBox>(lock, "cbPrinters")->setCurrentText(queue);
            QTest::mouseClick(test::child<QPushButton>(lock, "btLock"), Qt::LeftButton);
            QCOMPARE(messages.last(), QStringLiteral("默认票据打印机设置成功！"));
            QCOMPARE(main.currentPrinterName(), queue);

            const QString title = QStringLiteral("kddlock_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
            const QString job = printWaybill(main, title);
            QVERIFY2(!job.isEmpty(), "no PDF from the queue");
            QTRY_VERIFY2_WITH_TIMEOUT(completedJobs(queue).contains(job), qPrintable(queue + "-" + job), 20000);
            QVERIFY(!completedJobs(other).contains(job));
        }

        // Started anew, the program selects the locked printer by itself.
        messages.clear();
        Tfm_Main again(tmp.folder(), test::offlineServices(), false);
        QVERIFY(again.FormCreate());
        again.show();
        again.FormShow();
        QCOMPARE(again.currentPrinterName(), kQueue);
        QVERIFY(messages.messages.isEmpty());
        const QString title = QStringLiteral("kddlock_%1_restart").arg(QCoreApplication::applicationPid());
        const QString job = printWaybill(again, title);
        QVERIFY2(!job.isEmpty(), "no PDF from the queue");
        QTRY_VERIFY_WITH_TIMEOUT(completedJobs(kQueue).contains(job), 20000);
    }
};

QTEST_MAIN(TestCalibrationSpooler)
#include "tst_calibration_spooler.moc"
