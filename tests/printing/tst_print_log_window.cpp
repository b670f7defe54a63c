// The print log window (打印记录) over a scheduler that answers from a
// script: jobs newest first with their states, followed while active,
// "从第 N 张重打" on the same or another printer, cancelling a waiting job.
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "core/batch/PrintedWaybills.h"
#include "core/printing/PrintLog.h"
#include "core/printing/PrintScheduler.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/templates/FormNumberStore.h"
#include "ui/printing/PrintLogWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kdd;

namespace {

// Stands in for the print scheduler. It keeps every submitted document and cancelled id, and
// answers status from the states map, where an unknown id gives a default JobStatus. Ids handed
// out start at 70 and count up, which is why the first reprint below becomes KDDTEST-70.
class ScriptedScheduler : public PrintScheduler
{
public:
    QList<SpoolDocument> submitted;
    QHash<int, JobStatus> states;
    QList<int> cancelled;
    int nextId = 70;

    ScheduledJob submit(const SpoolDocument &d, const KeepGoing &) override
    {
        submitted << d;
        // The returned job carries the document's printer, the next id and the document's page
        // count.
        return {d.printer, nextId++, d.pages, {}, {}};
    }
    JobStatus status(const ScheduledJob &job) override { return states.value(job.id); }
    // A cancel always reports Cancelled with one page completed. It stores that state so later
    // status calls agree; the cancel test's message checks that 1.
    JobStatus cancel(const ScheduledJob &job) override
    {
        cancelled << job.id;
        JobStatus s;
        s.state = JobStatus::State::Cancelled;
        s.pagesCompleted = 1;
        states[job.id] = s;
        return s;
    }
};

} // namespace

// The slots share one program folder, spool folder and scheduler. QtTest runs private slots in
// declaration order, and the cancel test relies on that: it cancels job 70, which the reprint test
// submitted and logged.
class TestPrintLogWindow : public QObject
{
    Q_OBJECT

    test::TempProgramFolder m_tmp;
    QTemporaryDir m_spool;
    ScriptedScheduler m_scheduler;
    // Log row ids of the three entries recorded in initTestCase, used to find them in the window's
    // list.
    qint64 m_done = 0, m_waiting = 0, m_refused = 0;

private slots:
    // Records three entries in the order done, refused, waiting. refused and waiting copy done's
    // printedAt, so the expected newest-first order (waiting, refused, done) matches the reverse
    // of recording order, not distinct time stamps.
    void initTestCase()
    {
        QVERIFY(SchemaUpgrade::run(m_tmp.folder().dataFile()).ok());
        Database db(m_tmp.folder(), QStringLiteral("setup"));
        PrintLog log(db);
        // A spool file with a PDF header that the done and waiting entries point at. The reprint
        // resubmits it.
        const QString file = m_spool.filePath(QStringLiteral("job.pdf"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        f.close();

        PrintLogEntry done;
        done.printedAt = QDateTime::currentDateTime().addSecs(-600);
        done.printer = QStringLiteral("LQ630K");
        done.jobId = 42;
        done.templateName = QStringLiteral("顺丰速运");
        done.kind = PrintKind::Batch;
        done.pages = 5;
        done.state = PrintLogEntry::State::Stopped;
        done.reason = QStringLiteral("卡纸");
        // Two of five pages completed means page 3 is the first not printed. The reprint test
        // expects it as the From value.
        done.pagesCompleted = 2;
        done.spoolFile = file;
        // Options are kept as newline-separated key=value pairs. The reprint test expects media=A4
        // to come back as a submitted option.
        done.jobOptions = QStringLiteral("media=A4\nsides=one-sided");
        QList<PrintLogPage> pages;
        for (int p = 1; p <= 5; ++p)
            pages.append({p, QStringLiteral("书店%1").arg(p), QStringLiteral("联系人%1").arg(p), QStringLiteral("138")});
        m_done = log.record(done, pages);

        PrintLogEntry refused = done;
        // Job id 0 and no spool file: the scheduler never took this job, so it cannot be
        // reprinted.
        refused.jobId = 0;
        refused.state = PrintLogEntry::State::Refused;
        refused.reason = QStringLiteral("目标“LQ630K”不接受任务。");
        refused.spoolFile.clear();
        m_refused = log.record(refused);

        PrintLogEntry waiting = done;
        waiting.jobId = 43;
        waiting.kind = PrintKind::Single;
        waiting.pages = 1;
        waiting.state = PrintLogEntry::State::Waiting;
        waiting.reason.clear();
        waiting.pagesCompleted = 0;
        m_waiting = log.record(waiting);

        // The scripted scheduler states mirror the log: 42 is jammed after two pages and 43 is
        // waiting. A refresh therefore finds the states the log already holds.
        JobStatus stopped;
        stopped.state = JobStatus::State::Stopped;
        stopped.pagesCompleted = 2;
        stopped.reason = QStringLiteral("卡纸");
        m_scheduler.states[42] = stopped;
        JobStatus pending;
        pending.state = JobStatus::State::Waiting;
        m_scheduler.states[43] = pending;
    }

    // Newest first, each with its state; the window follows active jobs.
    void listsJobsNewestFirstAndFollowsThem()
    {
        // The last argument is the list of printers the window offers in cbPrinter.
        ui::TfrmPrintLog window(m_tmp.folder(), m_scheduler, {QStringLiteral("LQ630K"), QStringLiteral("KDDTEST")});
        QCOMPARE(window.entries().size(), 3);
        QCOMPARE(window.entries().at(0).id, m_waiting);
        QCOMPARE(window.entries().at(1).id, m_refused);
        QCOMPARE(window.entries().at(2).id, m_done);
        auto *grid = window.findChild<QTableWidget *>(QStringLiteral("gridJobs"));
        // Column 1 shows the job name as ScheduledJob::name spells it (printer-id). Column 5 shows
        // the state text and column 7 shows the reason.
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("LQ630K-43"));
        QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("已送出，等待打印"));
        QCOMPARE(grid->item(1, 5)->text(), QStringLiteral("未被接受"));
        QCOMPARE(grid->item(1, 7)->text(), QStringLiteral("目标“LQ630K”不接受任务。"));

        // Moving job 43 to Done and refreshing shows that the window asks the scheduler again
        // about active jobs. It writes the new state into both the entry and the grid.
        JobStatus finished;
        finished.state = JobStatus::State::Done;
        finished.pagesCompleted = 1;
        m_scheduler.states[43] = finished;
        window.refresh();
        QCOMPARE(window.entries().at(0).state, PrintLogEntry::State::Done);
        QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("已完成"));
    }

    // The jammed job offers its first page not printed; pages 3..5 go again
    // to another printer, exactly from the kept file.
    void reprintFromTheFirstPageNotPrinted()
    {
        test::MessageRecorder messages;
        ui::TfrmPrintLog window(m_tmp.folder(), m_scheduler, {QStringLiteral("LQ630K"), QStringLiteral("KDDTEST")});
        // Entries are newest first, so the last index is the jammed batch.
        window.selectJob(int(window.entries().size()) - 1);   // the oldest: the jammed batch
        auto *from = window.findChild<QSpinBox *>(QStringLiteral("edtFrom"));
        auto *to = window.findChild<QSpinBox *>(QStringLiteral("edtTo"));
        auto *reprint = window.findChild<QPushButton *>(QStringLiteral("btReprint"));
        auto *printer = window.findChild<QComboBox *>(QStringLiteral("cbPrinter"));
        // From is pagesCompleted 2 + 1 = 3, and To is the job's 5 pages. The button text names the
        // From page.
        QCOMPARE(from->value(), 3);
        QCOMPARE(to->value(), 5);
        QCOMPARE(reprint->text(), QStringLiteral("从第 3 张重打(&R)"));
        auto *pages = window.findChild<QTableWidget *>(QStringLiteral("gridPages"));
        QCOMPARE(pages->rowCount(), 5);
        // Row 2 is page 3; column 2 holds its receiver name.
        QCOMPARE(pages->item(2, 2)->text(), QStringLiteral("书店3"));

        printer->setCurrentText(QStringLiteral("KDDTEST"));
        // Sends pages 3–5 of the kept file to KDDTEST. The expected submission is 3 pages with
        // page-ranges "3-5" plus the original media option, and the scheduler names it KDDTEST-70.
        QTest::mouseClick(reprint, Qt::LeftButton);
        QCOMPARE(m_scheduler.submitted.size(), 1);
        const SpoolDocument &sent = m_scheduler.submitted.first();
        QCOMPARE(sent.printer, QStringLiteral("KDDTEST"));
        QCOMPARE(sent.pages, 3);
        QVERIFY(sent.options.contains(qMakePair(QByteArray("page-ranges"), QByteArray("3-5"))));
        QVERIFY(sent.options.contains(qMakePair(QByteArray("media"), QByteArray("A4"))));
        QVERIFY2(messages.last().startsWith(QStringLiteral("已送出打印任务 KDDTEST-70（3 页）")), qPrintable(messages.last()));
        // The reprint is logged as a new newest entry of kind Reprint that points back to the
        // jammed job's row.
        QCOMPARE(window.entries().first().kind, PrintKind::Reprint);
        QCOMPARE(window.entries().first().reprintOf, m_done);

        // A job the scheduler never took has nothing to print again.
        for (int r = 0; r < window.entries().size(); ++r)
            if (window.entries().at(r).id == m_refused)
                window.selectJob(r);
        QVERIFY(!reprint->isEnabled());
    }

    void cancelAWaitingJob()
    {
        JobStatus pending;
        pending.state = JobStatus::State::Waiting;
        // Job 70 is in the log from the reprint slot. Telling the scheduler it waits makes it an
        // active job that can be cancelled.
        m_scheduler.states[70] = pending;   // the reprint above, still waiting
        test::MessageRecorder messages;
        ui::TfrmPrintLog window(m_tmp.folder(), m_scheduler, {QStringLiteral("KDDTEST")});
        window.selectJob(0);
        auto *cancel = window.findChild<QPushButton *>(QStringLiteral("btCancelJob"));
        QVERIFY(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(m_scheduler.cancelled, QList<int>{70});
        // The message carries the scripted cancel's pagesCompleted of 1.
        QVERIFY2(messages.last().contains(QStringLiteral("打印机已经打印了 1 页")), qPrintable(messages.last()));
        QCOMPARE(window.entries().first().state, PrintLogEntry::State::Cancelled);
        QVERIFY(!cancel->isEnabled());
    }
};

// A numbered batch of three saved waybills on template 1402, logged as
// job jobId; the template's next number is what the job left.
struct NumberedJob
{
    // Log row id of the job and the ids of its three saved waybills, in page order.
    qint64 logId = 0;
    QList<int> waybills;
};

// Sets template 1402's next number to 000103, the number after 000100–000102 that the job used. It
// then logs a 3-page batch whose pages carry those numbers and saves one waybill per page tied to
// the log row. If saving the numbering fails, it returns a NumberedJob with log id 0 and no
// waybills.
NumberedJob logNumberedJob(Database &db, const QString &spoolFile, int jobId, PrintLogEntry::State state)
{
    const int templateId = 1402;
    const QStringList numbers{QStringLiteral("000100"), QStringLiteral("000101"), QStringLiteral("000102")};
    if (!FormNumberStore(db).save(templateId, {FormNumbering::Plain, QStringLiteral("000103"), {}}))
        return {};
    PrintLogEntry e;
    e.printer = QStringLiteral("LQ630K");
    e.jobId = jobId;
    e.templateId = templateId;
    e.templateName = QStringLiteral("申通快递");
    e.kind = PrintKind::Batch;
    e.pages = 3;
    e.state = state;
    e.spoolFile = spoolFile;
    QList<PrintLogPage> pages;
    for (int p = 1; p <= 3; ++p)
        pages.append({p, QStringLiteral("网店%1").arg(p), {}, {}, numbers.at(p - 1)});
    NumberedJob job;
    job.logId = PrintLog(db).record(e, pages);
    // The callback's i counts pages from 0, so page i+1 gets receiver "网店i+1" and number
    // numbers.at(i). The returned list is the new waybill row ids.
    job.waybills = PrintedWaybills(db).recordJob(job.logId, 3, [&](int i) {
        PrintedPage page;
        page.waybill.controls.insert(QStringLiteral("zdSKR"), QStringLiteral("网店%1").arg(i + 1));
        page.waybill.controls.insert(QStringLiteral("zdZYYYQC"), QStringLiteral("申通快递"));
        page.formNumber = numbers.at(i);
        return page;
    });
    return job;
}

// Checks form-number handling when a numbered job is reprinted or cancelled. Each slot uses its
// own program folder, so the numbering starts fresh.
class TestPrintLogRenumbering : public QObject
{
    Q_OBJECT

private slots:
    // After a jam the pages go onto the forms now in the printer: the box
    // offers the template's next number, a number that breaks the rule
    // sends nothing, and the reprinted pages' saved waybills take the new
    // numbers (no new rows) while the next number moves past them.
    void reprintRenumbersTheSavedWaybills()
    {
        test::TempProgramFolder tmp;
        QVERIFY(SchemaUpgrade::run(tmp.folder().dataFile()).ok());
        QTemporaryDir spool;
        const QString file = spool.filePath(QStringLiteral("job.pdf"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        f.close();
        Database db(tmp.folder(), QStringLiteral("check"));
        const NumberedJob job = logNumberedJob(db, file, 50, PrintLogEntry::State::Done);
        QCOMPARE(job.waybills.size(), 3);
        // The row count before the reprint shows later that the reprint updates the saved waybills
        // instead of inserting new ones.
        const int rowsBefore = db.scalar(QStringLiteral("select count(*) from dataKDDTable")).toInt();

        ScriptedScheduler scheduler;
        test::MessageRecorder messages;
        ui::TfrmPrintLog window(tmp.folder(), scheduler, {QStringLiteral("LQ630K")});
        window.selectJob(0);
        auto *first = window.findChild<QLineEdit *>(QStringLiteral("edtFirstNumber"));
        QVERIFY(first->isEnabled());
        // The box offers the template's next number, 000103. Column 1 of the page grid shows each
        // page's kept form number.
        QCOMPARE(first->text(), QStringLiteral("000103"));
        QCOMPARE(window.findChild<QTableWidget *>(QStringLiteral("gridPages"))->item(1, 1)->text(),
                 QStringLiteral("000101"));
        // From 2 means pages 2 and 3 (To stays at 3) are printed again.
        window.findChild<QSpinBox *>(QStringLiteral("edtFrom"))->setValue(2);

        // "ABC" breaks the template's numbering rule, so nothing is submitted and the message
        // names the rejected text.
        first->setText(QStringLiteral("ABC"));
        window.reprintSelected();
        QVERIFY(scheduler.submitted.isEmpty());
        QVERIFY2(messages.last().contains(QStringLiteral("ABC")), qPrintable(messages.last()));

        // One form was spoilt in the jam: the first one now is 000104.
        first->setText(QStringLiteral("000104"));
        window.reprintSelected();
        QCOMPARE(scheduler.submitted.size(), 1);
        QVERIFY2(messages.last().contains(QStringLiteral("000104 – 000105")), qPrintable(messages.last()));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from dataKDDTable")).toInt(), rowsBefore);
        const auto numberOf = [&](int id) {
            return db.scalar(QStringLiteral("select 快递单号 from dataKDDTable where 流水号=?"), {id}).toString();
        };
        QCOMPARE(numberOf(job.waybills.at(0)), QStringLiteral("000100"));
        QCOMPARE(numberOf(job.waybills.at(1)), QStringLiteral("000104"));
        QCOMPARE(numberOf(job.waybills.at(2)), QStringLiteral("000105"));
        QCOMPARE(FormNumberStore(db).setting(1402).next, QStringLiteral("000106"));
        // The reprint entry's own page rows: two pages, the first renumbered to 000104 and the
        // second tied to the third waybill.
        const QList<PrintLogPage> again = PrintLog(db).pages(window.entries().first().id);
        QCOMPARE(again.size(), 2);
        QCOMPARE(again.at(0).formNumber, QStringLiteral("000104"));
        QCOMPARE(again.at(1).waybillId, job.waybills.at(2));

        // A template that prints the number itself: its kept pages carry
        // the numbers they printed, so there is nothing to renumber.
        db.execCommand(QStringLiteral("insert into ckControl (CheckTypeID, CtlName, CtlX, CtlY, CtlFontSize) "
                                      "values (1402, 'ZDPJBH', 10, 10, 10)"));
        // The last entry is the original job 50, selected again after the control was added.
        window.selectJob(int(window.entries().size()) - 1);
        QVERIFY(!first->isEnabled());
        QVERIFY(first->text().isEmpty());
    }

    // Cancelled after the printer took one page: the two forms it never
    // printed are the next ones again; once another job has moved the
    // numbers on, a cancel leaves them.
    void cancelGivesBackTheFormsNotPrinted()
    {
        test::TempProgramFolder tmp;
        QVERIFY(SchemaUpgrade::run(tmp.folder().dataFile()).ok());
        Database db(tmp.folder(), QStringLiteral("check"));
        // An empty spool path is enough here, since this slot only cancels.
        logNumberedJob(db, QString(), 60, PrintLogEntry::State::Waiting);
        ScriptedScheduler scheduler;
        JobStatus waiting;
        waiting.state = JobStatus::State::Waiting;
        scheduler.states[60] = waiting;
        test::MessageRecorder messages;
        // Queues a yes for the confirmation that the cancel asks.
        messages.answers << true;
        ui::TfrmPrintLog window(tmp.folder(), scheduler, {QStringLiteral("LQ630K")});
        window.selectJob(0);
        window.cancelSelected();
        QCOMPARE(scheduler.cancelled, QList<int>{60});
        // The scripted cancel reports one page done, so 000100 was used. 000101 and 000102 become
        // the next numbers again.
        QCOMPARE(FormNumberStore(db).setting(1402).next, QStringLiteral("000101"));

        // Logging again resets the next number to 000103. Consuming 5 from 000103 then moves it to
        // 000108, so the cancel below finds the numbers moved on and must leave them there.
        logNumberedJob(db, QString(), 61, PrintLogEntry::State::Waiting);
        FormNumberStore(db).consume(1402, QStringLiteral("000103"), 5);   // another job since
        scheduler.states[61] = waiting;
        messages.answers << true;
        // Reloads the log so the new job 61 is at index 0.
        window.refresh();
        window.selectJob(0);
        window.cancelSelected();
        QCOMPARE(scheduler.cancelled.last(), 61);
        QCOMPARE(FormNumberStore(db).setting(1402).next, QStringLiteral("000108"));
    }
};

// Both test objects run in one executable under a QApplication because the window needs widgets.
// The exit codes are OR'd, so a failure in either gives a nonzero result.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestPrintLogWindow log;
    TestPrintLogRenumbering renumbering;
    return QTest::qExec(&log, argc, argv) | QTest::qExec(&renumbering, argc, argv);
}

#include "tst_print_log_window.moc"
