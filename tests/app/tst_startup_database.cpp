// The program's start with a database it cannot use or write: a message
// naming the file and the cause, and "填写快递单" never opening nothing.
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "core/storage/DatabaseConfig.h"
#include "ui/app/Application.h"
#include "ui/app/MainMDI.h"
#include "ui/entry/CheckKDD.h"
#include "core/storage/Database.h"
#include "core/storage/MainDatabaseAccess.h"
#include "core/storage/SchemaUpgrade.h"

#include <QFile>
#include <QTest>

using namespace kdd;
using namespace kdd::ui;

class TestStartupDatabase : public QObject
{
    Q_OBJECT

private slots:
    void wholeDatabaseStartsWithoutMessage()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        QVERIFY(checkDatabaseAtStart(tmp.folder()));
        QCOMPARE(messages.texts(), QStringList());
    }

    // The schema steps at start: the delivered database is brought up to
    // date without a word; one from a newer program is a warning and stays
    // read-only.
    void schemaStepsAtStart()
    {
        test::TempProgramFolder tmp;
        const QString file = tmp.folder().dataFile();
        {
            test::MessageRecorder messages;
            QVERIFY(upgradeDatabaseAtStart(tmp.folder()));
            QCOMPARE(messages.texts(), QStringList());
            QCOMPARE(SchemaUpgrade::versionOf(file), currentSchemaVersion());
        }
        {
            Database db(tmp.folder(), QStringLiteral("future"));
            db.execCommand(QStringLiteral("PRAGMA user_version = %1").arg(currentSchemaVersion() + 1));
        }
        {
            test::MessageRecorder messages;
            QVERIFY(upgradeDatabaseAtStart(tmp.folder()));
            QCOMPARE(messages.messages.size(), 1);
            QVERIFY(messages.last().contains(QStringLiteral("只读")));
            QVERIFY(MainDatabaseAccess::readOnly());
            MainDatabaseAccess::setReadOnly(false);
        }
    }

    // A station pointed at a server that does not answer: the start stops
    // with a message naming the server, not a crash.
    void unreachableServerStopsTheStartWithItsName()
    {
        test::TempProgramFolder tmp;
        DatabaseConfig config;
        config.backend = DatabaseConfig::Backend::PostgreSql;
        config.connection = QStringLiteral("host=/nonexistent-kdd-socket port=5999 dbname=shop user=kdd");
        QVERIFY(DatabaseConfig::write(tmp.folder(), config));
        test::MessageRecorder messages;
        QVERIFY(!checkDatabaseAtStart(tmp.folder()));
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.last().contains(QStringLiteral("连接不上数据库服务器 /nonexistent-kdd-socket:5999 上的数据库 shop")),
                 qPrintable(messages.last()));
    }

    void unusableDatabaseStopsTheStartWithItsName_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("找不到数据库文件");
        QTest::newRow("damaged") << QByteArray(8192, 'x') << QStringLiteral("已损坏");
    }
    void unusableDatabaseStopsTheStartWithItsName()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, cause);
        test::TempProgramFolder tmp;
        const QString file = tmp.folder().dataFile();
        QFile f(file);
        QVERIFY(content.isEmpty() ? f.remove() : f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        test::MessageRecorder messages;
        QVERIFY(!checkDatabaseAtStart(tmp.folder()));
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.first().caption, QStringLiteral("错误"));
        QVERIFY(messages.last().contains(file));
        QVERIFY2(messages.last().contains(cause), qPrintable(messages.last()));
    }

    // A file damaged while the program runs: the entry window says so
    // instead of not opening.
    void entryWindowOnDamagedDatabaseSaysWhy()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        {
            Database db(tmp.folder(), "setup");
            db.execCommand("update configtable set cvalue='no' where cname='启用默认寄件人'");
        }
        // The program's own entry window; no printers, no network.
        WindowServices services;
        services.installedPrinters = [] { return QStringList(); };
        services.internetAvailable = [] { return false; };
        Tfm_Main main(tmp.folder(), services, false);
        main.FormCreate();
        QVERIFY(main.m_new_kddClick());
        QVERIFY(qobject_cast<TfmCheckKDD *>(main.entryWindow()));
        main.closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!main.entryWindow());
        messages.clear();

        QVERIFY(QFile::resize(tmp.folder().dataFile(), 40 * 1024));
        QVERIFY(!main.m_new_kddClick());
        QVERIFY(!main.entryWindow());
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(messages.last().contains(tmp.folder().dataFile()));
        QVERIFY(messages.last().contains(QStringLiteral("已损坏")));
    }
};

QTEST_MAIN(TestStartupDatabase)
#include "tst_startup_database.moc"
