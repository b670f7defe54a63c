/*
 * Checks how Settings reads and writes rows of configtable through a Database in a temporary
 * program folder, and how SystemOptions turns those strings into flags. It also checks how
 * ConfigIni reads and writes the URL in config.ini. Each test builds its own folder and Database,
 * then works through Settings. The optional callback given to Settings is how a missing row is
 * reported, and the tests count its calls to tell a missing row apart from a failing database.
 */
#include "TestSupport.h"
#include "core/storage/Database.h"
#include "core/storage/Settings.h"

#include <QTest>

using namespace kdd;

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void missingRowReadsEmptyAndIsReported()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // Deleting the row makes the next read miss, so Settings returns an empty string and
        // passes the setting's name to the callback.
        db.execCommand("delete from configtable where cname=?", {SettingName::NeedLogin});
        QStringList reported;
        Settings s(db, [&](const QString &name) { reported << name; });
        QCOMPARE(s.getConfigByname(SettingName::NeedLogin), QString());
        QCOMPARE(reported, QStringList{SettingName::NeedLogin});

        // With the row gone, loginRequired and entryOpensAtStart both come out false, so an absent
        // value counts as neither on nor off.
        const SystemOptions o = SystemOptions::load(s);
        QVERIFY(!o.loginRequired());
        QVERIFY(!o.entryOpensAtStart());
    }

    // Only the exact lowercase yes and 1 turn a flag on, and entryOpensAtStart is true only for
    // the explicit off values no and 0. So YES, an empty string and a value with a leading blank
    // count as neither on nor off.
    void truthRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("entryOpens");
        QTest::newRow("yes") << "yes" << true << false;
        QTest::newRow("1") << "1" << true << false;
        QTest::newRow("YES") << "YES" << false << false;
        QTest::newRow("no") << "no" << false << true;
        QTest::newRow("0") << "0" << false << true;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("blank yes") << " yes" << false << false;
    }

    void truthRule()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        QFETCH(bool, entryOpens);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        Settings s(db);
        // The same value goes into NeedLogin and PopPrinterSetup, so each row checks that both
        // flags follow one rule.
        QVERIFY(s.setConfigByname(SettingName::NeedLogin, value));
        QVERIFY(s.setConfigByname(SettingName::PopPrinterSetup, value));
        const SystemOptions o = SystemOptions::load(s);
        QCOMPARE(o.loginRequired(), on);
        QCOMPARE(o.popPrinterSetup, on);
        QCOMPARE(o.entryOpensAtStart(), entryOpens);
    }

    void writeUpdatesOrInsertsOnce()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        Settings s(db);
        const QString name = QStringLiteral("ckOrderIDOn");
        QVERIFY(s.setConfigByname(name, "checked"));
        // The second write must update the row the first one made, so the count below stays at one
        // and the read gives the later value.
        QVERIFY(s.setConfigByname(name, "no"));
        QCOMPARE(db.scalar("select count(*) from configtable where cname=?", {name}).toInt(), 1);
        QCOMPARE(s.getConfigByname(name), QStringLiteral("no"));
        // isChecked compares case-sensitively: Checked is false, checked is true.
        QVERIFY(!Settings::isChecked("Checked"));
        QVERIFY(Settings::isChecked("checked"));

        // A printer name with quotes is a value like any other.
        const QString printer = QStringLiteral("HP 'LaserJet' -- \"1020\"");
        // Single quotes, double quotes and a double dash in the value must come back unchanged.
        QVERIFY(s.setConfigByname(SettingName::DefaultPrinter, printer));
        QCOMPARE(s.getConfigByname(SettingName::DefaultPrinter), printer);
    }

    void nameIsTrimmedOnTheStoredSide()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // The stored name has blanks on both sides, and a lookup with the bare name still finds
        // it.
        db.execCommand("insert into configtable (cname, cvalue) values (' checkContainSS ', 'checked')");
        Settings s(db);
        QCOMPARE(s.getConfigByname("checkContainSS"), QStringLiteral("checked"));
    }

    void databaseErrorsAreSwallowed()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // With configtable dropped, reads give an empty string and writes return false. The
        // callback is never called, because this is a failure and not a missing row.
        db.execCommand("drop table configtable");
        int reported = 0;
        Settings s(db, [&](const QString &) { ++reported; });
        QCOMPARE(s.getConfigByname(SettingName::NeedLogin), QString());
        QVERIFY(!s.setConfigByname(SettingName::NeedLogin, "yes"));
        QCOMPARE(reported, 0);
    }

    void configIniUrl()
    {
        test::TempProgramFolder tmp;
        // Without config.ini, readUrl yields the literal NULLURL. After writeUrl the same text
        // reads back, and makerHost still returns DefaultHost.
        QVERIFY(QFile::remove(tmp.folder().configFile("config.ini")));
        QCOMPARE(ConfigIni::readUrl(tmp.folder()), QStringLiteral("NULLURL"));
        QVERIFY(ConfigIni::writeUrl(tmp.folder(), "https://example.org/service.htm?defaultkdd=1401"));
        QCOMPARE(ConfigIni::readUrl(tmp.folder()), QStringLiteral("https://example.org/service.htm?defaultkdd=1401"));
        QCOMPARE(ConfigIni::makerHost(tmp.folder()), ConfigIni::DefaultHost);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
