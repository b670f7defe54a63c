// Jobs handed to a real CUPS scheduler by the program itself: accepted,
// refused, lost, paused, cancelled before and after they were sent, and
// pages of a logged job printed again. Uses queues of its own (KDDJOBS,
// KDDJOBSGONE) beside the cups_queue fixture's, so it can pause, reject and
// delete them without disturbing other tests.
#include "PdfTools.h"
#include "TestSupport.h"
#include "core/batch/BatchPrinter.h"
#include "core/batch/StandaloneDraft.h"
#include "core/printing/DraftPrintSource.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintFonts.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/PrintLog.h"
#include "core/printing/PrinterSetupHost.h"
#include "core/printing/Reprint.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/templates/VisibleControls.h"
#include "printer/CupsScheduler.h"
#include "printer/QPrinterDevice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace kdd;

namespace {

const QString kQueue = QStringLiteral("KDDJOBS");
const QString kGone = QStringLiteral("KDDJOBSGONE");
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The scheduler's jobs on a queue that are not finished (lpstat -o).
QStringList waitingJobs(const QString &queue)
{
    QStringList jobs;
    for (const QString &line : tool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}).split('\n'))
        if (line.startsWith(queue + QLatin1Char('-')))
            jobs << line.section(QLatin1Char(' '), 0, 0);
    return jobs;
}

class Queues : public PrinterSetupHost
{
public:
    QStringList installedPrinters() const override { return {kQueue}; }
    Outcome runPrinterSetup() override { return Outcome::Accepted; }
};

// A batch of receivers printed through the QPrinter device on a queue,
// with the database upgraded so the print log exists.
struct Rig
{
    test::TempProgramFolder tmp;
    QTemporaryDir spool;
    std::shared_ptr<CupsScheduler> scheduler = std::make_shared<CupsScheduler>();
    QPrinterDevice device{scheduler};
    Database db{tmp.folder(), QStringLiteral("jobs")};
    QStringList messages;
    PrintJobState state;
    Queues queues;
    ItemPrinter items{db, device, [this](const QString &t, const QString &) { messages << t; }};
    WaybillDraft base;
    VisibleControls visible;
    QList<Receiver> receivers;

    explicit Rig(const QString &queue, int pages = 3)
    {
        SchemaUpgrade::run(tmp.folder().dataFile());
        device.setSpoolFolder(spool.path());
        device.selectPrinter(queue);
        PartyRow sender;
        sender.name = QStringLiteral("砚舟文具");
        base = StandaloneDraft::forTemplate(db, tmp.folder(), 1401, sender, QDate::currentDate());
        visible = VisibleControls::ofTemplate(db, tmp.folder(), 1401);
        for (int i = 1; i <= pages; ++i) {
            Receiver r;
            r.name = QStringLiteral("收件单位%1").arg(i);
            r.contact = QStringLiteral("联系人%1").arg(i);
            r.mobile = QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'));
            receivers << r;
        }
    }

    BatchResult print(const QString &title, BatchPrinter::Progress progress = {})
    {
        ReceiverPages pages(base, visible, receivers, {});
        DraftPrintSource source(base, visible);
        PrintJob job(state, db, items, queues, source, [this](const JobMessage &m) { messages << m.text; });
        job.setDocumentName(title);
        BatchPrinter batch(job, source, state);
        batch.setProgress(std::move(progress));
        return batch.print(pages.count(), pages.pages());
    }

    QList<PrintLogEntry> log() { return PrintLog(db).recent(); }
    QStringList spoolFiles() const { return QDir(spool.path()).entryList(QDir::Files); }
};

QString title(const char *what)
{
    return QStringLiteral("kddjobs_%1_%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
}

} // namespace

class TestPrintJobs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        if (!QPrinterDevice().printerNames().contains(QStringLiteral("KDDTEST")))
            QFAIL("print queue KDDTEST missing: the cups_queue fixture (cups-queue.sh start) did not run");
        tool(QStringLiteral("lpadmin"), {"-p", kQueue, "-v", "cups-pdf:/", "-E", "-P", kPpd});
        QTRY_VERIFY_WITH_TIMEOUT(QPrinterDevice().printerNames().contains(kQueue), 20000);
    }

    void init()
    {
        tool(QStringLiteral("cupsenable"), {kQueue});
        tool(QStringLiteral("cupsaccept"), {kQueue});
    }

    void cleanup() { tool(QStringLiteral("cancel"), {QStringLiteral("-a"), kQueue}); }

    void cleanupTestCase()
    {
        tool(QStringLiteral("lpadmin"), {"-x", kQueue});
        tool(QStringLiteral("lpadmin"), {"-x", kGone});
    }

    // On a paused queue the job is accepted and waits; the log follows it
    // to done once the queue runs again.
    void pausedQueueWaitsAndTheLogFollowsItToDone()
    {
        tool(QStringLiteral("cupsdisable"), {kQueue});
        Rig rig(kQueue);
        const BatchResult result = rig.print(title("paused"));
        QVERIFY2(result.printed(), qPrintable(rig.messages.join('\n')));
        QVERIFY(result.job.isValid());
        QCOMPARE(result.job.printer, kQueue);
        QCOMPARE(result.job.pages, 3);
        QCOMPARE(result.job.submittedText(),
                 QStringLiteral("已送出打印任务 %1（3 页）").arg(result.job.name()));
        QVERIFY(waitingJobs(kQueue).contains(result.job.name()));

        QList<PrintLogEntry> log = rig.log();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().jobName(), result.job.name());
        QCOMPARE(log.first().kind, PrintKind::Batch);
        QCOMPARE(log.first().pages, 3);
        QVERIFY(QFileInfo(log.first().spoolFile).isFile());
        // It holds addresses: its owner's alone.
        const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(log.first().spoolFile).permissions() & others, QFileDevice::Permissions{});
        const QList<PrintLogPage> pages = PrintLog(rig.db).pages(log.first().id);
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages.at(1).name, QStringLiteral("收件单位2"));
        QCOMPARE(pages.at(1).contact, QStringLiteral("联系人2"));
        QCOMPARE(pages.at(1).mobile, QStringLiteral("13800000002"));

        QCOMPARE(PrintLog(rig.db).follow(*rig.scheduler), 1);
        QCOMPARE(rig.log().first().state, PrintLogEntry::State::Waiting);

        tool(QStringLiteral("cupsenable"), {kQueue});
        QTRY_VERIFY_WITH_TIMEOUT(PrintLog(rig.db).follow(*rig.scheduler) == 0, 60000);
        QCOMPARE(rig.log().first().state, PrintLogEntry::State::Done);
        const QString pdf = test::waitForCupsPdf(title("paused"));
        QVERIFY(!pdf.isEmpty());
        QFile::remove(pdf);
    }

    // A queue that refuses jobs: a failure with the scheduler's reason,
    // nothing counted as printed, no job anywhere, and the log says why.
    void rejectingQueueIsAFailureWithTheReason()
    {
        tool(QStringLiteral("cupsreject"), {kQueue});
        Rig rig(kQueue);
        const BatchResult result = rig.print(title("rejected"));
        QCOMPARE(result.outcome, BatchResult::Outcome::PrinterFailed);
        QVERIFY(!result.job.isValid());
        // The scheduler's own words (in the user's language), naming the queue.
        QVERIFY2(result.reason.contains(kQueue), qPrintable(result.reason));
        const QString text = batchOutcomeText(result);
        QVERIFY2(text.contains(QStringLiteral("没有接受")) && text.contains(result.reason), qPrintable(text));
        QVERIFY(waitingJobs(kQueue).isEmpty());
        QVERIFY(rig.spoolFiles().isEmpty());

        const QList<PrintLogEntry> log = rig.log();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().state, PrintLogEntry::State::Refused);
        QCOMPARE(log.first().jobId, 0);
        QCOMPARE(log.first().reason, result.reason);
    }

    // The queue disappears while the pages are drawn: the job is refused
    // when it is handed over, and nothing is reported as printed.
    void queueDeletedWhileDrawingIsAFailure()
    {
        tool(QStringLiteral("lpadmin"), {"-p", kGone, "-v", "cups-pdf:/", "-E", "-P", kPpd});
        QTRY_VERIFY_WITH_TIMEOUT(QPrinterDevice().printerNames().contains(kGone), 20000);
        Rig rig(kGone);
        bool deleted = false;
        const BatchResult result = rig.print(title("gone"), [&](int sent, int) {
            if (sent == 1 && !deleted) {
                tool(QStringLiteral("lpadmin"), {"-x", kGone});
                deleted = true;
            }
            return true;
        });
        QVERIFY(deleted);
        QCOMPARE(result.outcome, BatchResult::Outcome::PrinterFailed);
        QVERIFY(!result.job.isValid());
        QVERIFY(!result.reason.isEmpty());
        QVERIFY(rig.spoolFiles().isEmpty());
        const QList<PrintLogEntry> log = rig.log();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().state, PrintLogEntry::State::Refused);
        QCOMPARE(log.first().reason, result.reason);
    }

    // Cancelled while the pages are drawn: nothing reaches the scheduler
    // (no blank page, no half job) and nothing is logged or kept.
    void cancelBeforeSubmissionSendsNothing()
    {
        Rig rig(kQueue, 8);
        const QStringList before = waitingJobs(kQueue);
        const BatchResult result = rig.print(title("cancelled"), [](int sent, int) { return sent < 5; });
        QCOMPARE(result.outcome, BatchResult::Outcome::Cancelled);
        QCOMPARE(result.sent, 5);
        QVERIFY(!result.job.isValid());
        QVERIFY(batchOutcomeText(result).contains(QStringLiteral("没有送出任何打印任务")));
        QCOMPARE(waitingJobs(kQueue), before);
        QVERIFY(rig.spoolFiles().isEmpty());
        QVERIFY(rig.log().isEmpty());
    }

    // A job already handed over is cancelled in the scheduler, which says
    // how many pages the printer had taken.
    void cancelAfterSubmissionCancelsInTheScheduler()
    {
        tool(QStringLiteral("cupsdisable"), {kQueue});
        Rig rig(kQueue);
        const BatchResult result = rig.print(title("revoked"));
        QVERIFY(result.printed());
        QVERIFY(waitingJobs(kQueue).contains(result.job.name()));
        const JobStatus status = rig.scheduler->cancel(result.job);
        QCOMPARE(status.state, JobStatus::State::Cancelled);
        QCOMPARE(status.pagesCompleted, 0);
        QVERIFY(!waitingJobs(kQueue).contains(result.job.name()));
        PrintLog(rig.db).follow(*rig.scheduler);
        QCOMPARE(rig.log().size(), 1);
        QCOMPARE(rig.log().first().state, PrintLogEntry::State::Cancelled);
    }

    // "从第 N 张重打": the pages of the new job are pages N.. of the first,
    // as the printer gets them; the log names their receivers.
    void reprintFromPageNPrintsThosePagesAgain()
    {
        Rig rig(QStringLiteral("KDDTEST"), 4);
        rig.device.selectPrinter(QStringLiteral("KDDTEST"));
        const BatchResult first = rig.print(title("first"));
        QVERIFY2(first.printed(), qPrintable(rig.messages.join('\n')));
        const QString firstPdf = test::waitForCupsPdf(title("first"));
        QVERIFY(!firstPdf.isEmpty());
        QCOMPARE(test::pdfPageCount(firstPdf), 4);

        const PrintLogEntry original = rig.log().first();
        const ScheduledJob again = reprintPages(rig.db, *rig.scheduler, original, 3, 4);
        QVERIFY(again.isValid());
        QCOMPARE(again.pages, 2);
        // cups-pdf spells the Chinese title in octal escapes; the job number
        // ends the name.
        QString againPdf;
        const QDir out(QDir::homePath() + QStringLiteral("/PDF"));
        QTRY_VERIFY_WITH_TIMEOUT(!(againPdf = [&] {
                                      const QStringList f =
                                          out.entryList({QStringLiteral("*-job_%1.pdf").arg(again.id)}, QDir::Files);
                                      return f.isEmpty() || test::pdfPageCount(out.filePath(f.first())) == 0
                                          ? QString()
                                          : out.filePath(f.first());
                                  }()).isEmpty(),
                                 60000);
        QVERIFY(!againPdf.isEmpty());
        QCOMPARE(test::pdfPageCount(againPdf), 2);
        for (int p = 0; p < 2; ++p) {
            const auto raster = [](const QString &pdf, int page) {
                return tool(QStringLiteral("sh"),
                            {QStringLiteral("-c"), QStringLiteral("pdftoppm -r 40 -gray -f %1 -l %1 '%2' - | md5sum")
                                                       .arg(page)
                                                       .arg(pdf)});
            };
            QCOMPARE(raster(againPdf, p + 1), raster(firstPdf, p + 3));
        }

        const PrintLogEntry logged = rig.log().first();
        QCOMPARE(logged.kind, PrintKind::Reprint);
        QCOMPARE(logged.reprintOf, original.id);
        const QList<PrintLogPage> pages = PrintLog(rig.db).pages(logged.id);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.first().page, 1);
        QCOMPARE(pages.first().name, QStringLiteral("收件单位3"));

        QVERIFY_THROWS_EXCEPTION(PrintError, reprintPages(rig.db, *rig.scheduler, original, 0, 2));
        QVERIFY_THROWS_EXCEPTION(PrintError, reprintPages(rig.db, *rig.scheduler, original, 2, 5));
        QFile::remove(firstPdf);
        QFile::remove(againPdf);
    }
};

QTEST_MAIN(TestPrintJobs)
#include "tst_print_jobs.moc"
