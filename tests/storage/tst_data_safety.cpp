// What keeps a seller's data whole: the database file touched by SQLite
// alone, new ids from the inserting connection, failures written to the log,
// and a file that cannot be used found at start.
#include "TestSupport.h"
#include "core/entry/WaybillStore.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseCheck.h"
#include "core/util/Log.h"
#include "core/util/LogFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace kdd;

namespace {

QString sqlite3Command()
{
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

// Runs the sqlite3 program on the file: another process reading it, as a
// second copy of the program, a backup or a sync tool would.
QString outsideQuery(const QString &file, const QString &sql)
{
    QProcess p;
    p.start(sqlite3Command(), {file, sql});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDataSafety : public QObject
{
    Q_OBJECT

private slots:
    // Closing any other descriptor of the file drops every POSIX lock the
    // process holds on it, SQLite's too; an outside reader then thinks it
    // is alone, checkpoints and deletes the write-ahead log under the
    // program, and the program's next saves vanish.
    void outsideReaderLeavesTheProgramsLocks()
    {
        if (sqlite3Command().isEmpty())
            QSKIP("the sqlite3 program is not installed");
        test::TempProgramFolder tmp;
        const QString file = tmp.folder().dataFile();
        Database a(tmp.folder(), "a");
        Database b(tmp.folder(), "b");
        QCOMPARE(a.scalar("select count(*) from UserTable").toInt(), 1);
        QCOMPARE(b.scalar("select count(*) from UserTable").toInt(), 1);
        // What the program does while windows are open: more connections,
        // the check before the entry window opens.
        Database c(tmp.folder(), "c");
        c.open();
        QVERIFY(Database::checkFile(file).isEmpty());
        QVERIFY(DatabaseCheck::run(file).usable());

        QCOMPARE(outsideQuery(file, "select count(*) from UserTable;"), QStringLiteral("1"));
        a.execCommand("insert into configtable (cname, cvalue) values ('外部读取之后', 'saved')");
        QVERIFY(QFile::exists(file + "-wal"));
        QCOMPARE(outsideQuery(file, "select cvalue from configtable where cname='外部读取之后';"), QStringLiteral("saved"));
        QCOMPARE(b.scalar("select cvalue from configtable where cname='外部读取之后'").toString(), QStringLiteral("saved"));
    }

    // Another program saving a waybill at the same moment: its row lands
    // right after this one's insert (here by a trigger of this connection
    // only). The largest 流水号 is then the other program's waybill, and
    // the next "修改保存" would overwrite it.
    void newWaybillKeepsItsOwnId()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        db.execCommand("create temp trigger another_program after insert on main.dataKDDTable "
                       "when new.寄件单位='本店' begin insert into dataKDDTable (寄件单位) values ('另一个程序'); end");
        WaybillTexts waybill;
        waybill.controls.insert("zdHKR", "本店");
        const int id = WaybillStore(db).insert(waybill);
        QCOMPARE(db.scalar("select 寄件单位 from dataKDDTable where 流水号=?", {id}).toString(), QStringLiteral("本店"));
        QCOMPARE(db.scalar("select count(*) from dataKDDTable").toInt(), 2);
    }

    // A seller's failed save can be diagnosed afterwards: SQLite's reason
    // and the statement are in the log, the customer's data is not.
    void failedSaveLeavesLogLineWithoutValues()
    {
        test::TempProgramFolder tmp;
        const LogFile log(tmp.folder());
        QCOMPARE(log.path(), tmp.folder().runPath() + "log/kddprint.log");
        Database db(tmp.folder(), "t");
        db.execCommand("PRAGMA query_only=1");   // as a file that cannot be written
        WaybillTexts waybill;
        waybill.controls.insert("zdSKR", "张三丰贸易");
        waybill.controls.insert("zdSKRDH", "13912345678");
        QVERIFY_THROWS_EXCEPTION(DbError, WaybillStore(db).insert(waybill));

        const QString text = QString::fromUtf8(readAll(log.path()));
        QVERIFY2(text.contains("kdd.db") && text.contains("readonly") && text.contains("Insert Into dataKDDTable"),
                 qPrintable(text));
        QVERIFY(text.contains("values(?,?,"));
        QVERIFY(!text.contains("张三丰") && !text.contains("13912345678"));
        QCOMPARE(text.count('\n'), 1);
    }

    void logFileStaysSmall()
    {
        test::TempProgramFolder tmp;
        const LogFile log(tmp.folder(), 2000);
        for (int i = 0; i < 100; ++i)
            qCWarning(lcDb) << "line" << i << QString(40, QLatin1Char('x'));
        qCDebug(lcDb) << "debug lines stay out";
        qWarning() << "other programs' warnings stay out";
        QVERIFY(QFileInfo(log.path()).size() <= 2000);
        QVERIFY(QFileInfo(log.olderPath()).size() <= 2000);
        QVERIFY(QFileInfo(log.olderPath()).size() > 1000);
        QCOMPARE(QDir(tmp.folder().runPath() + "log").entryList(QDir::Files).size(), 2);
        const QString last = QString::fromUtf8(readAll(log.path()));
        QVERIFY(last.contains("line 99 "));
        QVERIFY(!last.contains("debug") && !last.contains("other programs"));
    }

    void damagedFilesAreFoundAtStart_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("problem");
        QTest::newRow("whole") << "none" << int(DatabaseCheck::Problem::None);
        QTest::newRow("missing") << "remove" << int(DatabaseCheck::Problem::Missing);
        QTest::newRow("a folder") << "folder" << int(DatabaseCheck::Problem::Unreadable);
        QTest::newRow("not a database") << "garbage" << int(DatabaseCheck::Problem::Damaged);
        QTest::newRow("cut to 40 KB") << "cut" << int(DatabaseCheck::Problem::Damaged);
        // Cut while the program had it open: the write-ahead log still
        // holds recent pages, so SQLite itself opens it without a word.
        QTest::newRow("cut, log beside it") << "cut with log" << int(DatabaseCheck::Problem::Damaged);
        QTest::newRow("a table page overwritten") << "page" << int(DatabaseCheck::Problem::Damaged);
        // Whole, while the program has it open: the pages it grew by are
        // still only in the write-ahead log.
        QTest::newRow("whole, recent pages in the log") << "grown in log" << int(DatabaseCheck::Problem::None);
    }
    void damagedFilesAreFoundAtStart()
    {
        QFETCH(QString, damage);
        QFETCH(int, problem);
        test::TempProgramFolder tmp;
        QTemporaryDir other;
        QString file = tmp.folder().dataFile();
        if (damage == "remove") {
            QVERIFY(QFile::remove(file));
        } else if (damage == "folder") {
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkpath(file));
        } else if (damage == "garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
        } else if (damage == "cut") {
            QVERIFY(QFile::resize(file, 40 * 1024));
        } else if (damage == "cut with log") {
            Database db(tmp.folder(), "writer");
            for (int i = 0; i < 30; ++i)
                db.execCommand("insert into ckPersonalInfoTable (全称, 地址) values (?, ?)", {QString::number(i), QString(300, 'a')});
            // The pair as a copy taken at that moment.
            const QString copy = other.filePath("EPData.ini");
            QVERIFY(QFile::copy(file + "-wal", copy + "-wal"));
            QVERIFY(QFile::copy(file, copy));
            QVERIFY(QFile::resize(copy, 40 * 1024));
            file = copy;
        } else if (damage == "grown in log") {
            Database db(tmp.folder(), "writer");
            Database::Transaction tx(db);
            for (int i = 0; i < 200; ++i)
                db.execCommand("insert into ckPersonalInfoTable (全称, 地址) values (?, ?)", {QString::number(i), QString(2000, 'a')});
            tx.commit();
            const qint64 size = db.scalar("PRAGMA page_count").toLongLong() * db.scalar("PRAGMA page_size").toLongLong();
            const QString copy = other.filePath("EPData.ini");
            QVERIFY(QFile::copy(file + "-wal", copy + "-wal"));
            QVERIFY(QFile::copy(file, copy));
            QVERIFY2(QFileInfo(copy).size() < size, "the new pages are to be in the log only");
            file = copy;
        } else if (damage == "page") {
            qint64 root = 0;
            {
                Database db(tmp.folder(), "reader");
                root = db.scalar("select rootpage from sqlite_master where name='ckControl'").toLongLong();
            }
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek((root - 1) * 4096));
            f.write(QByteArray(4096, char(0xA5)));
        }
        const DatabaseCheck check = DatabaseCheck::run(file);
        QCOMPARE(int(check.problem), problem);
        QCOMPARE(check.usable(), problem == int(DatabaseCheck::Problem::None));
        if (problem != int(DatabaseCheck::Problem::None)) {
            QVERIFY(check.message().contains(file));
            QVERIFY(!check.advice().isEmpty());
        }
        QCOMPARE(Database::checkFile(file).isEmpty(), check.usable());
    }

    // A folder or file the program may not write: named at start, and
    // still usable for looking and printing when SQLite can read it. Run as
    // another user when the test runs as root (root may write anything).
    void readOnlyFilesAndFoldersAreNamed_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("problem");
        QTest::addColumn<bool>("readable");
        QTest::newRow("read-only file") << 0777 << 0444 << int(DatabaseCheck::Problem::ReadOnlyFile) << true;
        QTest::newRow("read-only folder") << 0555 << 0666 << int(DatabaseCheck::Problem::ReadOnlyFolder) << false;
        QTest::newRow("read-only program folder") << 0555 << 0444 << int(DatabaseCheck::Problem::ReadOnlyFolder) << false;
        QTest::newRow("no permission to read") << 0777 << 0222 << int(DatabaseCheck::Problem::Unreadable) << false;
    }
    void readOnlyFilesAndFoldersAreNamed()
    {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, problem);
        QFETCH(bool, readable);
        const bool root = geteuid() == 0;
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (root && setpriv.isEmpty())
            QSKIP("running as root without setpriv to become another user");

        test::TempProgramFolder tmp;
        const QString file = tmp.folder().dataFile();
        const QString folder = QFileInfo(file).absolutePath();
        // Unix mode bits as Qt's flags (the owner's also as the user's).
        const auto mode = [](int m) {
            return QFile::Permissions((((m >> 6) & 7) << 12) | (((m >> 6) & 7) << 8) | (((m >> 3) & 7) << 4) | (m & 7));
        };
        // Every user gets the same bits; the other user must reach the folder.
        for (QString dir = QFileInfo(folder).absolutePath(); dir.startsWith(QDir::tempPath() + "/");
             dir = QFileInfo(dir).absolutePath())
            QVERIFY(QFile::setPermissions(dir, mode(0755)));
        QVERIFY(QFile::setPermissions(file, mode(fileMode)));
        QVERIFY(QFile::setPermissions(folder, mode(folderMode)));

        QProcess p;
        if (root)
            p.start(setpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups", KDD_CHECK_PROBE, file});
        else
            p.start(KDD_CHECK_PROBE, {file});
        QVERIFY(p.waitForFinished(20000));
        QFile::setPermissions(folder, mode(0755));
        QFile::setPermissions(file, mode(0644));
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        QCOMPARE(out, QString::number(problem) + (readable ? " 1" : " 0"));

        DatabaseCheck check;
        check.problem = DatabaseCheck::Problem(problem);
        check.path = file;
        check.readable = readable;
        QVERIFY(check.message().contains(file));
        if (problem != int(DatabaseCheck::Problem::Unreadable))
            QVERIFY(check.message().contains("只读"));
        QCOMPARE(check.usable(), readable);
    }
};

QTEST_GUILESS_MAIN(TestDataSafety)
#include "tst_data_safety.moc"
