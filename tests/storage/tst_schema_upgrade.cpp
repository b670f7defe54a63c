#include "TestSupport.h"
#include "core/storage/Database.h"
#include "core/storage/MainDatabaseAccess.h"
#include "core/storage/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace kdd;

namespace {

const QDate kToday(2026, 3, 14);

QStringList backupsIn(const test::TempProgramFolder &tmp)
{
    return QDir(tmp.path(QStringLiteral("Data"))).entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::Name);
}

int userVersion(const QString &file)
{
    return SchemaUpgrade::versionOf(file);
}

bool hasTable(const QString &file, const QString &table)
{
    Database db(file, QStringLiteral("probe"), Database::Mode::ReadOnly);
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"), {table})
               .toInt()
        == 1;
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { MainDatabaseAccess::setReadOnly(false); }

    // The database delivered today is version 0: every step runs once, with
    // a backup of the file as it was beside it, and nothing stored is lost.
    void shippedDatabaseIsUpgradedWithBackupBeside()
    {
        test::TempProgramFolder tmp;
        const QString file = tmp.folder().dataFile();
        QCOMPARE(userVersion(file), 0);
        int templates = 0;
        {
            // A write still in the -wal when the upgrade starts: the backup
            // goes through SQLite, so it holds this row too.
            Database db(tmp.folder(), QStringLiteral("writer"));
            db.execCommand(QStringLiteral("INSERT INTO ckPersonalInfoTable (全称) VALUES (?)"),
                           {QStringLiteral("升级前的收件人")});
            templates = db.scalar(QStringLiteral("SELECT count(*) FROM CKTypeTable")).toInt();

            const SchemaUpgrade up = SchemaUpgrade::run(file, kToday);
            QCOMPARE(up.outcome, SchemaUpgrade::Outcome::Upgraded);
            QCOMPARE(up.fromVersion, 0);
            QCOMPARE(up.toVersion, currentSchemaVersion());
            QCOMPARE(QFileInfo(up.backupFile).fileName(), QStringLiteral("EPData-20260314-v0.bak"));
            QVERIFY(up.message().isEmpty());
        }
        QCOMPARE(backupsIn(tmp), QStringList{QStringLiteral("EPData-20260314-v0.bak")});
        const QString backup = tmp.path(QStringLiteral("Data/EPData-20260314-v0.bak"));
        QCOMPARE(userVersion(backup), 0);
        QVERIFY(!hasTable(backup, QStringLiteral("PrintLog")));
        QVERIFY(!QFileInfo::exists(backup + QStringLiteral("-wal")));
        {
            Database old(backup, QStringLiteral("backup"), Database::Mode::ReadOnly);
            QCOMPARE(old.scalar(QStringLiteral("SELECT count(*) FROM ckPersonalInfoTable WHERE 全称=?"),
                                {QStringLiteral("升级前的收件人")})
                         .toInt(),
                     1);
        }

        QCOMPARE(userVersion(file), currentSchemaVersion());
        QVERIFY(hasTable(file, QStringLiteral("PrintLog")));
        QVERIFY(hasTable(file, QStringLiteral("PrintLogPage")));
        Database db(tmp.folder(), QStringLiteral("after"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CKTypeTable")).toInt(), templates);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ckPersonalInfoTable WHERE 全称=?"),
                           {QStringLiteral("升级前的收件人")})
                     .toInt(),
                 1);
    }

    // A second start finds nothing to do: no step, no backup.
    void secondRunDoesNothing()
    {
        test::TempProgramFolder tmp;
        const QString file = tmp.folder().dataFile();
        QCOMPARE(SchemaUpgrade::run(file, kToday).outcome, SchemaUpgrade::Outcome::Upgraded);
        const SchemaUpgrade again = SchemaUpgrade::run(file, kToday.addDays(1));
        QCOMPARE(again.outcome, SchemaUpgrade::Outcome::Current);
        QVERIFY(again.backupFile.isEmpty());
        QCOMPARE(backupsIn(tmp).size(), 1);
        QCOMPARE(userVersion(file), currentSchemaVersion());
    }

    // Each step is its own transaction with its version: a step that fails
    // leaves the steps before it done and itself not begun, and the next
    // start carries on from there.
    void failedStepLeavesEarlierStepsAndVersion()
    {
        test::TempProgramFolder tmp;
        const QString file = tmp.folder().dataFile();
        const QList<SchemaStep> steps = {
            {1, QStringLiteral("a"), {QStringLiteral("CREATE TABLE StepA (x INTEGER)")}},
            {2, QStringLiteral("b"),
             {QStringLiteral("CREATE TABLE StepB (x INTEGER)"), QStringLiteral("ALTER TABLE NoSuchTable ADD y TEXT")}},
        };
        const SchemaUpgrade failed = SchemaUpgrade::run(file, kToday, steps);
        QCOMPARE(failed.outcome, SchemaUpgrade::Outcome::Failed);
        QVERIFY(failed.message().contains(QStringLiteral("数据库升级失败")));
        QVERIFY(failed.message().contains(QStringLiteral("EPData-20260314-v0.bak")));
        QCOMPARE(userVersion(file), 1);
        QVERIFY(hasTable(file, QStringLiteral("StepA")));
        QVERIFY(!hasTable(file, QStringLiteral("StepB")));

        QList<SchemaStep> mended = steps;
        mended[1].statements = {QStringLiteral("CREATE TABLE StepB (x INTEGER)")};
        const SchemaUpgrade next = SchemaUpgrade::run(file, kToday, mended);
        QCOMPARE(next.outcome, SchemaUpgrade::Outcome::Upgraded);
        QCOMPARE(next.fromVersion, 1);
        // The backup of the earlier attempt is kept; this one is of version 1.
        QCOMPARE(backupsIn(tmp),
                 (QStringList{QStringLiteral("EPData-20260314-v0.bak"), QStringLiteral("EPData-20260314-v1.bak")}));
        QCOMPARE(userVersion(file), 2);
        QVERIFY(hasTable(file, QStringLiteral("StepB")));
    }

    // A file a newer program wrote is not touched: it opens read-only, so
    // reading works and a write fails instead of mixing two schemas.
    void newerDatabaseOpensReadOnly()
    {
        test::TempProgramFolder tmp;
        const QString file = tmp.folder().dataFile();
        {
            Database db(tmp.folder(), QStringLiteral("future"));
            db.execCommand(QStringLiteral("PRAGMA user_version = %1").arg(currentSchemaVersion() + 5));
        }
        const SchemaUpgrade up = SchemaUpgrade::run(file, kToday);
        QCOMPARE(up.outcome, SchemaUpgrade::Outcome::Newer);
        QVERIFY(up.message().contains(QStringLiteral("只读")));
        QVERIFY(backupsIn(tmp).isEmpty());
        QVERIFY(MainDatabaseAccess::readOnly());

        Database db(tmp.folder(), QStringLiteral("reader"));
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM CKTypeTable")).toInt() > 0);
        QVERIFY_THROWS_EXCEPTION(DbError, db.execCommand(QStringLiteral("INSERT INTO ckPersonalInfoTable (全称) VALUES (?)"),
                                                          {QStringLiteral("x")}));
        QCOMPARE(userVersion(file), currentSchemaVersion() + 5);
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
