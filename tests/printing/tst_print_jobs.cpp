// Jobs handed to a real CUPS scheduler by the program itself: accepted,
// refused, lost, paused, cancelled before and after they were sent, and
// pages of a logged job printed again. Uses queues of its own (KDDJOBS,
// KDDJOBSGONE) beside the cups_queue fixture's, so it can pause, reject and
// delete them without disturbing other tests.
#include "PdfTools.h"
#include "TestSupport.h"
#include "core/batch/BatchPrinter.h"
#include "core/batch/JobFormNumbers.h"
#include "core/batch/ReceiverList.h"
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
#include "core/templates/FormNumberStore.h"
#include "core/templates/VisibleControls.h"
#include "printer/CupsScheduler.h"
#include "printer/QPrinterDevice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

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

    BatchResult print(const QString &title, BatchPrinter::Progress progress = {}, JobFormNumbers *numbers = nullptr)
    {
        ReceiverPages pages(base, visible, receivers, {});
        DraftPrintSource source(base, visible);
        PrintJob job(state, db, items, queues, source, [this](const JobMessage &m) { messages << m.text; });
        job.setDocumentName(title);
        BatchPrinter batch(job, source, state);
        batch.setProgress(std::move(progress));
        return batch.print(pages.count(), numbers ? numbers->numbered(pages.pages()) : pages.pages());
    }

    QList<PrintLogEntry> log() { return PrintLog(db).recent(); }
    QStringList spoolFiles() const { return QDir(spool.path()).entryList(QDir::Files); }
};

struct Run
{
    int code = -1;
    QString out, err;
};

// kddprint-batch on a program folder; interruptAfterMs > 0 sends SIGINT
// that long after the start, as Ctrl+C would.
Run batchCli(const QStringList &args, int interruptAfterMs = 0)
{
    QProcess p;
    p.start(QStringLiteral(KDD_BATCH_EXE), args);
    p.waitForStarted();
    if (interruptAfterMs > 0) {
        QThread::msleep(interruptAfterMs);
        ::kill(pid_t(p.processId()), SIGINT);
    }
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A program folder with a batch list "网店" of count receivers.
void fillGroup(const test::TempProgramFolder &tmp, int count)
{
    Database db(tmp.folder(), QStringLiteral("setup"));
    QList<Receiver> list;
    for (int i = 1; i <= count; ++i) {
        Receiver r;
        r.name = QStringLiteral("书店%1").arg(i);
        r.contact = QStringLiteral("联系人");
        r.group = QStringLiteral("网店");
        list << r;
    }
    ReceiverList(db).add(list);
}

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

    // What the printer set-up dialog chose on the printer goes with the job
    // (and is kept for a reprint).
    void setupDialogChoicesGoWithTheJob()
    {
        tool(QStringLiteral("cupsdisable"), {kQueue});
        Rig rig(kQueue, 1);
        rig.device.printer().setCopyCount(2);
        const BatchResult result = rig.print(title("choices"));
        QVERIFY(result.printed());
        const QStringList options = rig.log().first().jobOptions.split('\n');
        QVERIFY2(options.contains(QStringLiteral("copies=2")), qPrintable(options.join(' ')));
        QVERIFY(options.contains(QStringLiteral("sides=one-sided")));   // the queue has no duplex unit
        QVERIFY(options.contains(QStringLiteral("media=A4")));
        const QString attributes = tool(QStringLiteral("ipptool"),
                                        {QStringLiteral("-tv"), QStringLiteral("ipp://localhost/jobs/%1").arg(result.job.id),
                                         QStringLiteral("get-job-attributes.test")});
        QVERIFY2(attributes.contains(QStringLiteral("copies (integer) = 2")), qPrintable(attributes));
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
        // Paused, so anything handed over would still be in the queue.
        tool(QStringLiteral("cupsdisable"), {kQueue});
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

    // Form numbers follow what the scheduler accepted: a batch of four
    // takes four consecutive numbers (each page's in the log) and moves the
    // next number past them; cancelled in the scheduler before the printer
    // took a page, it gives them back; a refusing queue uses none.
    void formNumbersFollowTheScheduler()
    {
        tool(QStringLiteral("cupsdisable"), {kQueue});
        Rig rig(kQueue, 4);
        const QString first = QStringLiteral("RA473124829CN");
        QVERIFY(FormNumberStore(rig.db).save(1401, {FormNumbering::S10, first, {}}));
        const auto next = [&] { return FormNumberStore(rig.db).setting(1401).next; };
        const QStringList five = FormNumberRule(FormNumbering::S10).sequence(first, 5);
        QCOMPARE(five.at(1), QStringLiteral("RA473124832CN"));

        JobFormNumbers numbers(rig.db, 1401);
        QVERIFY(numbers.plan(4));
        BatchResult result = rig.print(title("numbered"), {}, &numbers);
        QVERIFY2(result.printed(), qPrintable(rig.messages.join('\n')));
        QCOMPARE(numbers.consume(result), 4);
        QCOMPARE(next(), five.at(4));
        PrintLogEntry logged = rig.log().first();
        QStringList printed;
        for (const PrintLogPage &p : PrintLog(rig.db).pages(logged.id))
            printed << p.formNumber;
        QCOMPARE(printed, five.mid(0, 4));

        const JobStatus status = rig.scheduler->cancel(result.job);
        QCOMPARE(status.pagesCompleted, 0);
        PrintLog(rig.db).setStatus(logged.id, status);
        QCOMPARE(JobFormNumbers::giveBack(rig.db, logged, status.pagesCompleted), first);
        QCOMPARE(next(), first);

        tool(QStringLiteral("cupsreject"), {kQueue});
        QVERIFY(numbers.plan(4));
        result = rig.print(title("numbered_refused"), {}, &numbers);
        QCOMPARE(result.outcome, BatchResult::Outcome::PrinterFailed);
        QCOMPARE(numbers.consume(result), 0);
        QCOMPARE(next(), first);
    }

    // kddprint-batch --record on a queue, then --reprint --first-number
    // after a jam: the reprinted pages' saved waybills take the new numbers
    // and no row is added.
    void cliReprintRenumbersTheRecordedWaybills()
    {
        tool(QStringLiteral("cupsdisable"), {kQueue});
        test::TempProgramFolder tmp;
        fillGroup(tmp, 3);
        const QStringList where{QStringLiteral("--data-dir"), tmp.path(QString())};
        const Run r = batchCli(QStringList{"--group", "网店", "--template", "1404", "--first-number", "RA473124829CN",
                                           "--record", "--printer", kQueue} + where);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString name = r.out.trimmed();
        Database db(tmp.folder(), QStringLiteral("check"));
        const auto numbers = [&] {
            return db.openQuery(QStringLiteral("select 快递单号 from dataKDDTable where 快递单号 like 'RA%' order by 流水号"))
                .columnTexts();
        };
        QCOMPARE(numbers(), (QStringList{"RA473124829CN", "RA473124832CN", "RA473124846CN"}));

        const Run bad = batchCli(QStringList{"--reprint", name, "--from", "2", "--first-number", "RA473124851CN"} + where);
        QCOMPARE(bad.code, 2);
        // RA47312485 0 was spoilt in the jam; the next form is RA47312486 3.
        const Run again = batchCli(QStringList{"--reprint", name, "--from", "2", "--first-number", "RA473124863CN"} + where);
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QCOMPARE(numbers(), (QStringList{"RA473124829CN", "RA473124863CN", "RA473124877CN"}));
        QCOMPARE(db.scalar(QStringLiteral("select NextNumber from FormNumbers where CheckTypeID=1404")).toString(),
                 QStringLiteral("RA473124885CN"));
    }

    // kddprint-batch --printer: the job name alone on standard output once
    // the scheduler has it, exit 0; --reprint of that job name.
    void cliPrintsTheJobNameAndReprintsIt()
    {
        tool(QStringLiteral("cupsdisable"), {kQueue});
        test::TempProgramFolder tmp;
        fillGroup(tmp, 3);
        const QStringList where{QStringLiteral("--data-dir"), tmp.path(QString())};
        const Run r = batchCli(QStringList{"--group", "网店", "--printer", kQueue} + where);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString name = r.out.trimmed();
        QVERIFY2(QRegularExpression(QStringLiteral("^KDDJOBS-\\d+$")).match(name).hasMatch(), qPrintable(r.out));
        QVERIFY(r.out.endsWith('\n') && r.out.count('\n') == 1);
        QVERIFY(waitingJobs(kQueue).contains(name));
        // The program folder's database got the print log on the way.
        QCOMPARE(SchemaUpgrade::versionOf(tmp.folder().dataFile()), currentSchemaVersion());

        const Run again = batchCli(QStringList{"--reprint", name, "--from", "2"} + where);
        QVERIFY2(again.code == 0, qPrintable(again.err));
        const QString againName = again.out.trimmed();
        QVERIFY(waitingJobs(kQueue).contains(againName));
        Database db(tmp.folder(), QStringLiteral("check"));
        const std::optional<PrintLogEntry> logged = PrintLog(db).byJobName(againName);
        QVERIFY(logged);
        QCOMPARE(logged->kind, PrintKind::Reprint);
        QCOMPARE(logged->pages, 2);
        QCOMPARE(PrintLog(db).pages(logged->id).first().name, QStringLiteral("书店2"));

        const Run outOfRange = batchCli(QStringList{"--reprint", name, "--from", "4"} + where);
        QCOMPARE(outOfRange.code, 2);
        const Run unknown = batchCli(QStringList{"--reprint", "KDDJOBS-999999"} + where);
        QCOMPARE(unknown.code, 6);
    }

    // A refusing queue: exit 9 with the scheduler's reason, nothing on
    // standard output, no job.
    void cliRefusedJobExitsNine()
    {
        tool(QStringLiteral("cupsreject"), {kQueue});
        test::TempProgramFolder tmp;
        fillGroup(tmp, 2);
        const Run r = batchCli({"--group", "网店", "--printer", kQueue, "--data-dir", tmp.path(QString())});
        QCOMPARE(r.code, 9);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(kQueue), qPrintable(r.err));
        QVERIFY(waitingJobs(kQueue).isEmpty());
    }

    // Ctrl+C while the pages are drawn: exit 1, and nothing of the job is
    // waiting in the scheduler.
    void cliInterruptedExitsOneWithNothingQueued()
    {
        tool(QStringLiteral("cupsdisable"), {kQueue});
        test::TempProgramFolder tmp;
        fillGroup(tmp, 6000);
        const Run r = batchCli({"--group", "网店", "--printer", kQueue, "--data-dir", tmp.path(QString())}, 800);
        QVERIFY2(r.code == 1, qPrintable(QStringLiteral("exit %1: %2 %3").arg(r.code).arg(r.out, r.err)));
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(QStringLiteral("取消")), qPrintable(r.err));
        QVERIFY(waitingJobs(kQueue).isEmpty());
    }
};

QTEST_MAIN(TestPrintJobs)
#include "tst_print_jobs.moc"
