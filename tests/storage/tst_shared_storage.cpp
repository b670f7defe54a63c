// Several stations on one database: two programs writing at once, the
// database server's connection problems, the same schema on both back
// ends, a shop moved to the server and back, a server stopped mid-save.
#include "TestSupport.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseCheck.h"
#include "core/storage/DatabaseConfig.h"
#include "core/storage/DatabaseCopy.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/storage/ServerDialect.h"
#include "core/storage/ServerSchema.h"
#include "core/storage/Settings.h"
#include "core/storage/StoreCopy.h"
#include "core/templates/PrintCalibration.h"
#include "core/templates/TemplateStore.h"
#include "core/util/IniFile.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace kdd;

namespace {

// id -> i of each line "id i" a writer printed.
QHash<int, int> savedIds(const QByteArray &output)
{
    // Each line is trimmed and split on single spaces, and only lines with exactly two parts
    // count, so blank lines are skipped. A repeated id keeps the last i. For example, the line "12
    // 7" adds 12 -> 7.
    QHash<int, int> ids;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            ids.insert(parts.at(0).toInt(), parts.at(1).toInt());
    }
    return ids;
}

QProcess *startWriter(const QString &folder, const QString &tag, int count, int seconds = 120)
{
    // The QProcess has no parent; the caller owns it and the tests hold it in a unique_ptr. The
    // writer gets the folder, the tag that starts each sender it saves, the number of rows and a
    // time limit in seconds, all as text.
    auto *p = new QProcess;
    p->start(QStringLiteral(KDD_WAYBILL_WRITER),
             {folder, tag, QString::number(count), QString::number(seconds)});
    return p;
}

} // namespace

class TestSharedStorage : public QObject
{
    Q_OBJECT

private slots:
    // Two stations saving at the same moment: no row lost, no id shared,
    // every row holds what its station wrote.
    void twoProcessesSaveTenThousandWaybills()
    {
        test::TempProgramFolder tmp;
        const QString folder = tmp.path(QString());
        // The schema is brought up to date before either writer starts, so both writers begin on
        // the current schema.
        QVERIFY(SchemaUpgrade::runFor(tmp.folder()).ok());
        const int each = 5000;
        std::unique_ptr<QProcess> a(startWriter(folder, QStringLiteral("甲台"), each));
        std::unique_ptr<QProcess> b(startWriter(folder, QStringLiteral("乙台"), each));
        // Each writer may take up to 600000 ms, ten minutes, for its 5000 rows.
        QVERIFY(a->waitForFinished(600000));
        QVERIFY(b->waitForFinished(600000));
        QCOMPARE(a->exitCode(), 0);
        QCOMPARE(b->exitCode(), 0);
        const QHash<int, int> idsA = savedIds(a->readAllStandardOutput());
        const QHash<int, int> idsB = savedIds(b->readAllStandardOutput());
        // Each writer prints each saved id once. 5000 distinct ids per writer, and no id found in
        // both maps, show that no id was handed out twice.
        QCOMPARE(idsA.size(), each);
        QCOMPARE(idsB.size(), each);
        for (auto it = idsA.cbegin(); it != idsA.cend(); ++it)
            QVERIFY2(!idsB.contains(it.key()), qPrintable(QString::number(it.key())));

        Database db(tmp.folder(), "check");
        // The total is 2 * 5000 = 10000 rows, so the table holds no row beyond the reported ones
        // and has lost none.
        QCOMPARE(db.scalar("select count(*) from dataKDDTable").toInt(), 2 * each);
        const RowSet rows = db.openQuery("select 流水号, 寄件单位 from dataKDDTable");
        for (int r = 0; r < rows.recordCount(); ++r) {
            const int id = rows.at(r, 0).toInt();
            const QString sender = rows.at(r, 1).toString();
            // A row's sender must be its writer's tag, a dash, and the i that writer printed
            // beside that id. For example, if the first writer printed "42 17", row 42 must hold
            // the first tag followed by -17.
            const QString expected = idsA.contains(id) ? QStringLiteral("甲台-%1").arg(idsA.value(id))
                                                       : QStringLiteral("乙台-%1").arg(idsB.value(id));
            QVERIFY2(idsA.contains(id) || idsB.contains(id), qPrintable(QString::number(id)));
            QCOMPARE(sender, expected);
        }
    }

    // The few constructs the server reads otherwise; texts in quotes are
    // never touched.
    void statementsAreRewrittenForTheServer_data()
    {
        // Each row pairs a SQLite statement with the exact text translate must give. LIKE becomes
        // ILIKE and INSERT OR IGNORE becomes a trailing ON CONFLICT DO NOTHING. ifnull becomes
        // coalesce, collate nocase is dropped and quoted names are lowercased. A sorted DISTINCT
        // is wrapped in a subquery named kdd_distinct with ORDER BY outside, keeping collate GBK.
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("server");
        QTest::newRow("like ignores case") << "select a from t where b like ? escape '\\'"
                                           << "select a from t where b ILIKE ? escape '\\'";
        QTest::newRow("quoted text kept") << "select 'it''s like \"X\"' from t where a=?"
                                          << "select 'it''s like \"X\"' from t where a=?";
        QTest::newRow("quoted names folded") << "select \"CheckTypeID\" from \"CKTypeTable\""
                                             << "select \"checktypeid\" from \"cktypetable\"";
        QTest::newRow("insert or ignore") << "INSERT OR IGNORE INTO FormNumbers (CheckTypeID) values (?)"
                                          << "INSERT INTO FormNumbers (CheckTypeID) values (?) ON CONFLICT DO NOTHING";
        QTest::newRow("ifnull, nocase") << "select ifnull(a,'') from t order by b collate nocase, c"
                                        << "select coalesce(a,'') from t order by b, c";
        QTest::newRow("distinct sorted")
            << "Select distinct DMvalue From DMTable Where DMname=? order by DMvalue collate GBK"
            << "SELECT * FROM (SELECT DISTINCT DMvalue From DMTable Where DMname=?) kdd_distinct ORDER BY DMvalue collate GBK";
    }
    void statementsAreRewrittenForTheServer()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, server);
        QCOMPARE(ServerDialect::translate(sqlite), server);
    }

    // The [Database] section: SQLite unless it says otherwise; an unknown
    // back end is a problem, not a silent fall-back; the station is the
    // host name at first and stays.
    void configSectionIsReadAsWritten()
    {
        // A fresh folder with only an empty config directory has no [Database] section, so the
        // back end reads as SQLite.
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("config"));
        const ProgramFolder folder(dir.path());
        QVERIFY(!DatabaseConfig::read(folder).usesServer());

        // An unknown back end name reads as using the server, with a problem text that names it.
        IniFile(folder.configFile("config.ini")).writeString("Database", "backend", "oracle");
        QVERIFY(DatabaseConfig::read(folder).usesServer());
        QVERIFY(DatabaseConfig::read(folder).problem.contains("oracle"));

        DatabaseConfig c;
        c.backend = DatabaseConfig::Backend::PostgreSql;
        c.connection = "service=shop";
        // A PostgreSql config written and read back keeps its connection text and reports no
        // problem.
        QVERIFY(DatabaseConfig::write(folder, c));
        QCOMPARE(DatabaseConfig::read(folder).connection, QString("service=shop"));
        QVERIFY(DatabaseConfig::read(folder).problem.isEmpty());
        // stationOf fills in the default name, and a later read of the section returns that same
        // name.
        const QString station = DatabaseConfig::stationOf(folder);
        QCOMPARE(station, DatabaseConfig::defaultStationName());
        QCOMPARE(DatabaseConfig::read(folder).station, station);
        // The written config.ini never holds the word password.
        QVERIFY(!IniFile(folder.configFile("config.ini")).text().contains("password"));
    }

    // Connections the server refuses: a clear message naming the server,
    // an exception the caller handles, never a crash.
    void connectionProblemsNameTheServer_data()
    {
        // Each row gives a connection string, the password offered through PGPASSWORD, and a piece
        // of text the error message must contain.
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // kdd_locked is created below with another password, so both a wrong and an empty password
        // are refused.
        QTest::newRow("wrong password") << test::serverConnection("postgres").replace("user=kdd", "user=kdd_locked")
                                        << "wrong" << "用户名或密码不对";
        QTest::newRow("no password") << test::serverConnection("postgres").replace("user=kdd", "user=kdd_locked")
                                     << "" << "用户名或密码不对";
        QTest::newRow("missing database") << test::serverConnection("no_such_shop") << "" << "不存在";
        // A socket directory that does not exist stands for a server out of reach, and an unclosed
        // quote stands for a connection string that cannot be parsed.
        QTest::newRow("no server") << "host=/nonexistent-kdd-socket port=5999 dbname=shop user=kdd" << ""
                                   << "连接不上";
        QTest::newRow("malformed") << "host='unclosed" << "" << "写法有误";
    }
    void connectionProblemsNameTheServer()
    {
        if (!test::onServer())
            QSKIP("server back end only");
        QFETCH(QString, connection);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        {
            // The role is created only if absent, so every data row and every rerun share it.
            Database admin(ServerConnection(test::serverConnection()), "admin");
            admin.execCommand("do $$ begin if not exists (select 1 from pg_roles where rolname = 'kdd_locked') then"
                              " create role kdd_locked login password 'right-one'; end if; end $$");
        }
        qputenv("PGPASSWORD", password.toUtf8());
        // PGPASSFILE points at a path that does not exist, so libpq offers no stored password in
        // place of the one under test.
        qputenv("PGPASSFILE", "/nonexistent");
        const ServerConnection server(connection);
        Database db(server, "refused");
        QString message;
        // The refusal is expected from open() as a DbError. If nothing is thrown, message stays
        // empty and the check below fails.
        try {
            db.open();
        } catch (const DbError &e) {
            message = e.message();
        }
        qunsetenv("PGPASSWORD");
        QVERIFY2(message.contains(expected), qPrintable(message));
        // The server's description is required in the message only when the connection string is
        // valid.
        if (server.isValid())
            QVERIFY2(message.contains(server.description()), qPrintable(message));
        QVERIFY(!db.isOpen());
    }

    // The same tables, columns and delivered rows on both back ends, from
    // the one source: the delivered file and the schema steps.
    void bothBackEndsHoldTheSameSchemaAndRows()
    {
        if (!test::onServer())
            QSKIP("server back end only");
        test::TempProgramFolder tmp;
        // Upgrading the file first lets its user_version be compared with the version the server
        // schema reports.
        QVERIFY(SchemaUpgrade::run(tmp.folder().dataFile()).ok());
        Database file(tmp.folder().dataFile(), "file", Database::Mode::ExistingFile);
        Database server(tmp.folder(), "server");
        QVERIFY(server.isServer());
        QCOMPARE(ServerSchema::version(server), SchemaUpgrade::versionOf(tmp.folder().dataFile()));
        // The file lists tables as written, while the server list is compared lowercased and
        // sorted. So the file's list is lowercased and sorted first.
        QStringList fileTables = ServerSchema::sqliteTables(file);
        for (QString &t : fileTables)
            t = t.toLower();
        fileTables.sort();
        QCOMPARE(ServerSchema::serverTables(server), fileTables);
        for (const QString &table : fileTables) {
            // For each table, columns, row count and checksum must match. Both checksums use the
            // file's column list, so they cover the same columns in the same order.
            QCOMPARE(server.columnsOf(table), file.columnsOf(table));
            QCOMPARE(DatabaseCopy::rowCount(server, table), DatabaseCopy::rowCount(file, table));
            QCOMPARE(DatabaseCopy::checksum(server, table, file.columnsOf(table)),
                     DatabaseCopy::checksum(file, table, file.columnsOf(table)));
        }
    }

    // A shop's folder moves to the server and back with identical rows; a
    // target that holds data is refused and left alone.
    void shopMovesToTheServerAndBack()
    {
        if (!test::onServer())
            QSKIP("server back end only");
        test::TempProgramFolder shop;   // its database is the file here, the server one is unused
        const QString shopDir = shop.path(QString());
        {
            // Fifty senders with quotes, one personal row, then deleting ids divisible by 7 leaves
            // gaps: 7, 14, ..., 49 go and 43 rows stay.
            Database file(shop.folder().dataFile(), "shop", Database::Mode::ExistingFile);
            QVERIFY(SchemaUpgrade::run(shop.folder().dataFile()).ok());
            for (int i = 0; i < 50; ++i)
                file.execCommand("insert into dataKDDTable (寄件单位, 总费用) values (?, ?)",
                                 {QStringLiteral("寄件%1'\"").arg(i), QString::number(i * 1.5)});
            file.execCommand("insert into ckPersonalInfoTable (全称, 排序) values ('张三', 3)");
            file.execCommand("delete from dataKDDTable where 流水号 % 7 = 0");
        }
        Database admin(ServerConnection(test::serverConnection()), "admin");
        // The database name carries the process id so concurrent runs do not meet, and a leftover
        // of the same name is dropped with force first.
        const QString name = QStringLiteral("kdd_move%1").arg(QCoreApplication::applicationPid());
        admin.execCommand("drop database if exists " + name + " with (force)");
        admin.execCommand("create database " + name);
        const QString server = test::serverConnection(name);

        const StoreCopy::Result up = StoreCopy::run(shopDir, server, KDD_DELIVERED_DIR);
        QVERIFY2(up.ok(), qPrintable(up.problem));
        // The target now holds data, so a second copy must fail with Failure::Target.
        const StoreCopy::Result again = StoreCopy::run(shopDir, server, KDD_DELIVERED_DIR);
        QCOMPARE(again.failure, StoreCopy::Failure::Target);

        QTemporaryDir back;
        const QString backDir = back.filePath("back");
        // The copy back goes to a folder that does not exist yet. Checksums from both directions
        // are matched by lowercased table name.
        const StoreCopy::Result down = StoreCopy::run(server, backDir, KDD_DELIVERED_DIR);
        QVERIFY2(down.ok(), qPrintable(down.problem));
        QCOMPARE(down.tables.size(), up.tables.size());
        QHash<QString, QByteArray> sums;
        for (const DatabaseCopy::Table &t : up.tables)
            sums.insert(t.name.toLower(), t.checksum);
        for (const DatabaseCopy::Table &t : down.tables)
            QCOMPARE(t.checksum, sums.value(t.name.toLower()));
        // A complete data folder: its database is checked like any other,
        // and the next waybill continues after the copied ids.
        QVERIFY(QFileInfo::exists(backDir + "/config/config.ini"));
        QVERIFY(DatabaseCheck::run(backDir + "/Data/EPData.ini").usable());
        Database moved(backDir + "/Data/EPData.ini", "moved", Database::Mode::ExistingFile);
        // 50 inserted minus the seven multiples of 7 gives 43 rows.
        QCOMPARE(moved.scalar("select count(*) from dataKDDTable").toInt(), 43);
        Database onServer(ServerConnection(server), "server");
        const qint64 next = onServer.insertRow("insert into dataKDDTable (寄件单位) values ('新')");
        // The server's id sequence continues after the highest copied id, 50, so the next id is
        // 51.
        QCOMPARE(next, 51);
        admin.execCommand("drop database if exists " + name + " with (force)");
    }

    // Two stations on one server: each locks its own bill printer; the
    // shop's options and data are the same for both.
    void printerLockIsPerStationOptionsAreShared()
    {
        if (!test::onServer())
            QSKIP("server back end only");
        test::TempProgramFolder first;
        QTemporaryDir secondDir;
        QDir().mkpath(secondDir.filePath("config"));
        const ProgramFolder second(secondDir.path());
        // The second folder gets the first folder's server config under another station name, so
        // both Databases reach the same server database as different stations.
        DatabaseConfig config = DatabaseConfig::read(first.folder());
        config.station = "二号台";
        QVERIFY(DatabaseConfig::write(second, config));

        Database a(first.folder(), "a");
        Database b(second, "b");
        Settings sa(a);
        Settings sb(b);
        // DefaultPrinter is kept per station: the second station reads empty until it sets its
        // own, and neither write changes the other's value.
        QVERIFY(sa.setConfigByname(SettingName::DefaultPrinter, "针式打印机一"));
        QCOMPARE(sb.getConfigByname(SettingName::DefaultPrinter), QString());
        QVERIFY(sb.setConfigByname(SettingName::DefaultPrinter, "针式打印机二"));
        QCOMPARE(sa.getConfigByname(SettingName::DefaultPrinter), QString("针式打印机一"));
        QCOMPARE(sb.getConfigByname(SettingName::DefaultPrinter), QString("针式打印机二"));

        // Whole-print offsets: each station's printer its own; a station
        // that set none prints with the template's.
        const TemplateRow shared = *TemplateStore(b).templateRow(1401);
        TemplateOffsets before;
        before.xMove = shared.xMove;
        before.yMove = shared.yMove;
        before.tHeight = shared.tHeight;
        before.tWidth = shared.tWidth;
        before.sideways = shared.hvPrint.trimmed() == QLatin1String("1");
        TemplateOffsets moved = before;
        moved.xMove = before.xMove + 17;
        moved.yMove = before.yMove - 9;
        // After storeOffsets returns 1, the first station reads 1401 shifted by +17 and -9, while
        // the second still reads the template's own XMove.
        QCOMPARE(PrintCalibration(a).storeOffsets(1401, moved), 1);
        QCOMPARE(TemplateStore(a).templateRow(1401)->xMove, before.xMove + 17);
        QCOMPARE(TemplateStore(a).templateRow(1401)->yMove, before.yMove - 9);
        QCOMPARE(TemplateStore(b).templateRow(1401)->xMove, before.xMove);
        // The second station's blanket offset sets its own 1402 to 3, but leaves the first
        // station's stored 1401 offset alone. The first station's 1402 still reads the XMove in
        // CKTypeTable.
        PrintCalibration(b).applyToAllTemplates(3, 4, 0, false);
        QCOMPARE(TemplateStore(b).templateRow(1402)->xMove, 3);
        QCOMPARE(TemplateStore(a).templateRow(1401)->xMove, before.xMove + 17);
        QCOMPARE(TemplateStore(a).templateRow(1402)->xMove,
                 a.scalar("select XMove from CKTypeTable where CheckTypeID=1402").toInt());

        // Unlike the printer, OrderByUsage and waybill rows are shared: what one station writes,
        // the other reads.
        QVERIFY(sa.setConfigByname(SettingName::OrderByUsage, "no"));
        QCOMPARE(sb.getConfigByname(SettingName::OrderByUsage), QString("no"));
        const qint64 id = a.insertRow("insert into dataKDDTable (寄件单位) values ('一号台的单')");
        QCOMPARE(b.scalar("select 寄件单位 from dataKDDTable where 流水号=?", {id}).toString(), QString("一号台的单"));
    }

    // The server stops while a station saves: every waybill reported saved
    // is there afterwards, and the station carries on once the server is
    // back. The test runs a cluster of its own, so the others are not hit.
    void serverStoppedMidSaveLosesNothingReported()
    {
        if (!test::onServer())
            QSKIP("server back end only");
        // The work directory gets read and search rights for group and others, so a user other
        // than the owner, such as kddpgtest under root, can reach the cluster files.
        QTemporaryDir work(QStringLiteral("/tmp/kdd-stop-XXXXXX"));
        QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                               | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        const QString clusterDir = work.filePath("pg");
        const QString socket = work.filePath("s");
        // The port comes from the process id: 30000 + pid % 20000 lies between 30000 and 49999.
        // For example, pid 123456 gives 30000 + 3456 = 33456.
        const QString port = QString::number(30000 + QCoreApplication::applicationPid() % 20000);
        // cluster runs the helper with an action. pgCtl runs pg_ctl on the data directory and
        // waits up to 30 seconds. Both count as success only when the process ends within 60
        // seconds with exit code 0.
        const auto cluster = [&](const QString &action) {
            QProcess p;
            p.start(QStringLiteral(KDD_PG_CLUSTER), {action, clusterDir, socket, port});
            return p.waitForFinished(60000) && p.exitCode() == 0;
        };
        const auto pgCtl = [&](const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(clusterDir);
            QStringList command{QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl")};
            command << args << "-D" << clusterDir + "/data" << "-w" << "-t" << "30";
            // As root, pg_ctl runs through runuser as kddpgtest, since PostgreSQL will not run as
            // root.
            if (geteuid() == 0)
                command = QStringList{"runuser", "-u", "kddpgtest", "--"} + command;
            // The first list entry is the program to start and the rest are its arguments.
            p.start(command.takeFirst(), command);
            return p.waitForFinished(60000) && p.exitCode() == 0;
        };
        QVERIFY(cluster("start"));
        const QString base = QStringLiteral("host=%1 port=%2 user=kdd").arg(socket, port);
        {
            Database admin(ServerConnection(base + " dbname=postgres"), "admin");
            admin.execCommand("create database shop");
        }
        test::TempProgramFolder tmp;
        const QString shop = base + " dbname=shop";
        // The shop database is filled by copying the temporary folder into it. The folder's config
        // then points at it, so the writer saves to this cluster.
        const StoreCopy::Result moved = StoreCopy::run(tmp.path(QString()), shop, KDD_DELIVERED_DIR);
        QVERIFY2(moved.ok(), qPrintable(moved.problem));
        DatabaseConfig config;
        config.backend = DatabaseConfig::Backend::PostgreSql;
        config.connection = shop;
        config.station = "台";
        QVERIFY(DatabaseConfig::write(tmp.folder(), config));

        std::unique_ptr<QProcess> writer(startWriter(tmp.path(QString()), "停", 3000, 120));
        // Some saves first, then the server goes away without warning.
        QTRY_VERIFY_WITH_TIMEOUT(writer->bytesAvailable() > 2000 || writer->state() == QProcess::NotRunning, 60000);
        // An immediate stop cuts connections without a clean shutdown. After 1.5 seconds the same
        // data directory is started again, logging to server.log.
        QVERIFY(pgCtl({"stop", "-m", "immediate"}));
        QTest::qWait(1500);
        QVERIFY(pgCtl({"start", "-l", clusterDir + "/server.log"}));
        QVERIFY(writer->waitForFinished(180000));
        const QByteArray errors = writer->readAllStandardError();
        QCOMPARE(writer->exitCode(), 0);
        // Standard error must show at least one line with "E ", proof that the writer met the
        // outage. It must not contain 40001 or "server closed".
        QVERIFY2(errors.contains("E "), "the stop was not noticed");
        QVERIFY2(!errors.contains("40001") && !errors.contains("server closed"), errors.constData());
        const QHash<int, int> saved = savedIds(writer->readAllStandardOutput());
        // All 3000 rows are reported saved despite the stop, and each reported id must read back
        // as the tag, a dash and its i.
        QCOMPARE(saved.size(), 3000);
        Database db(ServerConnection(shop), "check");
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            QCOMPARE(db.scalar("select 寄件单位 from dataKDDTable where 流水号=?", {it.key()}).toString(),
                     QStringLiteral("停-%1").arg(it.value()));
        // The connection is closed before the cluster is stopped.
        db.close();
        QVERIFY(cluster("stop"));
    }
};

QTEST_GUILESS_MAIN(TestSharedStorage)
#include "tst_shared_storage.moc"
