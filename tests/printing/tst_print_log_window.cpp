// The print log window (打印记录) over a scheduler that answers from a
// script: jobs newest first with their states, followed while active,
// "从第 N 张重打" on the same or another printer, cancelling a waiting job.
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "core/printing/PrintLog.h"
#include "core/printing/PrintScheduler.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "ui/printing/PrintLogWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kdd;

namespace {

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
        return {d.printer, nextId++, d.pages, {}, {}};
    }
    JobStatus status(const ScheduledJob &job) override { return states.value(job.id); }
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

class TestPrintLogWindow : public QObject
{
    Q_OBJECT

    test::TempProgramFolder m_tmp;
    QTemporaryDir m_spool;
    ScriptedScheduler m_scheduler;
    qint64 m_done = 0, m_waiting = 0, m_refused = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(SchemaUpgrade::run(m_tmp.folder().dataFile()).ok());
        Database db(m_tmp.folder(), QStringLiteral("setup"));
        PrintLog log(db);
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
        done.pagesCompleted = 2;
        done.spoolFile = file;
        done.jobOptions = QStringLiteral("media=A4\nsides=one-sided");
        QList<PrintLogPage> pages;
        for (int p = 1; p <= 5; ++p)
            pages.append({p, QStringLiteral("书店%1").arg(p), QStringLiteral("联系人%1").arg(p), QStringLiteral("138")});
        m_done = log.record(done, pages);

        PrintLogEntry refused = done;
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
        ui::TfrmPrintLog window(m_tmp.folder(), m_scheduler, {QStringLiteral("LQ630K"), QStringLiteral("KDDTEST")});
        QCOMPARE(window.entries().size(), 3);
        QCOMPARE(window.entries().at(0).id, m_waiting);
        QCOMPARE(window.entries().at(1).id, m_refused);
        QCOMPARE(window.entries().at(2).id, m_done);
        auto *grid = window.findChild<QTableWidget *>(QStringLiteral("gridJobs"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("LQ630K-43"));
        QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("已送出，等待打印"));
        QCOMPARE(grid->item(1, 5)->text(), QStringLiteral("未被接受"));
        QCOMPARE(grid->item(1, 7)->text(), QStringLiteral("目标“LQ630K”不接受任务。"));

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
        window.selectJob(int(window.entries().size()) - 1);   // the oldest: the jammed batch
        auto *from = window.findChild<QSpinBox *>(QStringLiteral("edtFrom"));
        auto *to = window.findChild<QSpinBox *>(QStringLiteral("edtTo"));
        auto *reprint = window.findChild<QPushButton *>(QStringLiteral("btReprint"));
        auto *printer = window.findChild<QComboBox *>(QStringLiteral("cbPrinter"));
        QCOMPARE(from->value(), 3);
        QCOMPARE(to->value(), 5);
        QCOMPARE(reprint->text(), QStringLiteral("从第 3 张重打(&R)"));
        auto *pages = window.findChild<QTableWidget *>(QStringLiteral("gridPages"));
        QCOMPARE(pages->rowCount(), 5);
        QCOMPARE(pages->item(2, 1)->text(), QStringLiteral("书店3"));

        printer->setCurrentText(QStringLiteral("KDDTEST"));
        QTest::mouseClick(reprint, Qt::LeftButton);
        QCOMPARE(m_scheduler.submitted.size(), 1);
        const SpoolDocument &sent = m_scheduler.submitted.first();
        QCOMPARE(sent.printer, QStringLiteral("KDDTEST"));
        QCOMPARE(sent.pages, 3);
        QVERIFY(sent.options.contains(qMakePair(QByteArray("page-ranges"), QByteArray("3-5"))));
        QVERIFY(sent.options.contains(qMakePair(QByteArray("media"), QByteArray("A4"))));
        QVERIFY2(messages.last().startsWith(QStringLiteral("已送出打印任务 KDDTEST-70（3 页）")), qPrintable(messages.last()));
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
        m_scheduler.states[70] = pending;   // the reprint above, still waiting
        test::MessageRecorder messages;
        ui::TfrmPrintLog window(m_tmp.folder(), m_scheduler, {QStringLiteral("KDDTEST")});
        window.selectJob(0);
        auto *cancel = window.findChild<QPushButton *>(QStringLiteral("btCancelJob"));
        QVERIFY(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(m_scheduler.cancelled, QList<int>{70});
        QVERIFY2(messages.last().contains(QStringLiteral("打印机已经打印了 1 页")), qPrintable(messages.last()));
        QCOMPARE(window.entries().first().state, PrintLogEntry::State::Cancelled);
        QVERIFY(!cancel->isEnabled());
    }
};

QTEST_MAIN(TestPrintLogWindow)
#include "tst_print_log_window.moc"
