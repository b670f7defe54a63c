// The print log without a scheduler: job names as the scheduler spells
// them, and pruning of old rows and spool files.
#include "TestSupport.h"
#include "core/printing/PrintLog.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/storage/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kdd;

// Checks ScheduledJob's parsing of scheduler job names and PrintLog's pruning against a temporary
// program folder. Each slot builds its own data, so the slots can run in any order.
class TestPrintLog : public QObject
{
    Q_OBJECT

private slots:
    void jobNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("id");
        // The name splits at its last dash. "EPSON-LQ-630K-7" gives printer "EPSON-LQ-630K" and id
        // 7, so dashes inside the printer name survive.
        QTest::newRow("plain") << "LQ630K-42" << "LQ630K" << 42;
        QTest::newRow("dash in the printer") << "EPSON-LQ-630K-7" << "EPSON-LQ-630K" << 7;
        // A missing number, a missing printer or a non-numeric tail all give an empty printer and
        // id 0.
        QTest::newRow("no number") << "LQ630K-" << "" << 0;
        QTest::newRow("no printer") << "-3" << "" << 0;
        QTest::newRow("not a number") << "LQ630K-x1" << "" << 0;
    }

    void jobNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, printer);
        QFETCH(int, id);
        const ScheduledJob job = ScheduledJob::fromName(name);
        QCOMPARE(job.printer, printer);
        QCOMPARE(job.id, id);
        // Only names that parsed are rebuilt by name(); a failed parse leaves id 0 and nothing to
        // spell back.
        if (id > 0)
            QCOMPARE(job.name(), name);
    }

    // Rows and files older than the kept days go; newer ones and files
    // that are not spool documents stay.
    void pruneRemovesOnlyWhatIsOld()
    {
        test::TempProgramFolder tmp;
        QVERIFY(SchemaUpgrade::run(tmp.folder().dataFile()).ok());
        Database db(tmp.folder(), QStringLiteral("log"));
        // With no setting stored yet, keepDays falls back to kDefaultKeepDays. Once the setting
        // holds "3", it reads 3.
        QCOMPARE(PrintLog::keepDays(db), PrintLog::kDefaultKeepDays);
        Settings(db).setValue(SettingName::PrintFilesKeepDays, QStringLiteral("3"));
        QCOMPARE(PrintLog::keepDays(db), 3);

        QTemporaryDir spool;
        const QDateTime now = QDateTime::currentDateTime();
        // Writes a small "%PDF" file and back-dates its modification time by daysOld days. The
        // flush comes before setFileTime so that no buffered write lands after the time is set and
        // moves it forward.
        const auto spoolFile = [&](const QString &name, int daysOld) {
            const QString path = spool.filePath(name);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("%PDF");
            f.flush();
            f.setFileTime(now.addDays(-daysOld), QFileDevice::FileModificationTime);
            f.close();
            return path;
        };
        PrintLog log(db);
        PrintLogEntry old;
        old.printedAt = now.addDays(-4);
        old.printer = QStringLiteral("LQ630K");
        old.jobId = 1;
        old.pages = 1;
        old.spoolFile = spoolFile(QStringLiteral("old.pdf"), 4);
        // The old entry gets one page row, so pages(oldId) later shows that pruning removes a
        // row's pages with it.
        const qint64 oldId = log.record(old, {{1, QStringLiteral("书店"), {}, {}}});
        PrintLogEntry recent = old;
        recent.printedAt = now.addDays(-2);
        recent.jobId = 2;
        recent.spoolFile = spoolFile(QStringLiteral("recent.pdf"), 2);
        log.record(recent);
        // notes.txt is thirty days old, far past the three kept days, yet it must survive. Pruning
        // therefore judges files by more than their age.
        spoolFile(QStringLiteral("notes.txt"), 30);

        // now is passed in, so the cutoff is now minus 3 days. The 4-day entry and its file go;
        // the 2-day entry and its file stay.
        PrintLog::prune(db, spool.path(), now);
        const QList<PrintLogEntry> left = log.recent();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().jobId, 2);
        QVERIFY(log.pages(oldId).isEmpty());
        QVERIFY(!QFile::exists(old.spoolFile));
        QVERIFY(QFile::exists(recent.spoolFile));
        QVERIFY(QFile::exists(spool.filePath(QStringLiteral("notes.txt"))));
    }
};

QTEST_GUILESS_MAIN(TestPrintLog)
#include "tst_print_log.moc"
