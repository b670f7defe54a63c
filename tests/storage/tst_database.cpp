/*
 * Tests the Database wrapper against a fresh copy of the delivered data file: each test makes its
 * own TempProgramFolder and opens one or more named connections on it. The statements bind values
 * as parameters and use SQL functions the wrapper adds (val, feeamount, len, cdate) and a GBK
 * collation, checked here against the free functions compareGbk and gbkSortKey. Other tests cover
 * changed-row counts, checked column names, errors raised as DbError without spoiling the
 * connection, a missing or corrupt file left as it is, and nested Transaction objects that must be
 * ended inner first.
 */
#include "TestSupport.h"
#include "core/storage/Database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTest>

#include <charconv>
#include <cstring>

#include <algorithm>

using namespace kdd;

namespace {
// SHA-256 of the whole file, or an empty array when it cannot be opened; comparing two of these
// shows that a failed open left the file byte for byte the same.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Values that would break a statement built by pasting text in: quotes, a comment marker, a
    // second statement, a LIKE wildcard.
    void valuesWithQuotesAreStoredAndFoundAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien's 贸易公司");
        QTest::newRow("comment") << QStringLiteral("a -- b");
        QTest::newRow("semicolon") << QStringLiteral("x'; delete from ckPersonalInfoTable; --");
        QTest::newRow("double quote") << QStringLiteral("\"引号\"公司");
        QTest::newRow("percent") << QStringLiteral("100% 好");
    }

    void valuesWithQuotesAreStoredAndFoundAsTyped()
    {
        QFETCH(QString, name);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // execCommand gives the number of changed rows. The extra 'other' row makes the lookup
        // prove it matches one row, and the final count of 2 shows the semicolon value deleted
        // nothing.
        QCOMPARE(db.execCommand("insert into ckPersonalInfoTable (全称, 单位类型) values (?, '收件单位')", {name}), 1);
        QCOMPARE(db.execCommand("insert into ckPersonalInfoTable (全称) values ('other')"), 1);
        // The table name is spelled in another case on purpose; SQLite matches table names without
        // regard to case.
        const RowSet rows = db.openQuery("select * from CKPersonalInfoTable where rtrim(ltrim(全称))=?", {name});
        QCOMPARE(rows.recordCount(), 1);
        QCOMPARE(rows.text("全称"), name);
        QCOMPARE(db.scalar("select count(*) from ckpersonalInfoTable").toInt(), 2);
    }

    void trimmedComparisonMatchesStoredBlanks()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // Stored with two blanks before and one after, so only the trimmed comparison below finds
        // it.
        db.execCommand("insert into ckPersonalInfoTable (全称) values (?)", {QStringLiteral("  张三公司 ")});
        QCOMPARE(db.openQuery("select ID from ckPersonalInfoTable where rtrim(ltrim(全称))=?",
                              {QStringLiteral("张三公司")}).recordCount(), 1);
        QCOMPARE(db.openQuery("select ID from ckPersonalInfoTable where 全称=?",
                              {QStringLiteral("张三公司")}).recordCount(), 0);
    }

    void feeSumCountsOnlyLeadingNumbers()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // Only the non-empty, non-null rows are summed: 12.5 + 7 (from "7元") + 0 (from "abc") + 3
        // (from " 3") = 22.5.
        for (const QVariant &fee : {QVariant("12.5"), QVariant("7元"), QVariant(""), QVariant(), QVariant("abc"), QVariant(" 3")})
            db.execCommand("insert into dataKDDTable (总费用) values (?)", {fee});
        QCOMPARE(db.scalar("select sum(val(总费用)) from dataKDDTable where 总费用<>'' and 总费用 is not null").toDouble(), 22.5);
        // len counts characters, not bytes: two Chinese characters and three letters give 5.
        QCOMPARE(db.scalar("select len(?)", {QStringLiteral("测试ABC")}).toInt(), 5);
    }

    // val() reads the leading number as the old statements expect;
    // feeamount() is val() for a fee that is there, NULL for none.
    void leadingNumbersAndFees_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<double>("val");
        QTest::addColumn<QVariant>("fee");
        QTest::newRow("unit after") << QVariant(" 12.5kg") << 12.5 << QVariant(12.5);
        QTest::newRow("sign") << QVariant("-3abc") << -3.0 << QVariant(-3.0);
        QTest::newRow("plus") << QVariant("+7") << 7.0 << QVariant(7.0);
        QTest::newRow("no digits") << QVariant("abc") << 0.0 << QVariant(0.0);
        // The exponent is not read, so "1e5" stops at the 'e' and gives 1; likewise a blank after
        // the sign ends the number before any digit, giving 0.
        QTest::newRow("no exponent") << QVariant("1e5") << 1.0 << QVariant(1.0);
        QTest::newRow("not infinity") << QVariant("inf") << 0.0 << QVariant(0.0);
        QTest::newRow("second point") << QVariant("1.2.3") << 1.2 << QVariant(1.2);
        QTest::newRow("point first") << QVariant(".5") << 0.5 << QVariant(0.5);
        QTest::newRow("tab before") << QVariant("\t4") << 4.0 << QVariant(4.0);
        QTest::newRow("blank after sign") << QVariant("- 5") << 0.0 << QVariant(0.0);
        QTest::newRow("number") << QVariant(3) << 3.0 << QVariant(3.0);
        // feeamount is NULL only for empty, blank or null input; text without digits such as "abc"
        // is still a fee of 0.
        QTest::newRow("empty") << QVariant("") << 0.0 << QVariant();
        QTest::newRow("blanks") << QVariant("   ") << 0.0 << QVariant();
        QTest::newRow("null") << QVariant() << 0.0 << QVariant();
    }
    void leadingNumbersAndFees()
    {
        QFETCH(QVariant, text);
        QFETCH(double, val);
        QFETCH(QVariant, fee);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        const RowSet row = db.openQuery("select val(?) as v, feeamount(?) as f", {text, text});
        QCOMPARE(row.value("v").toDouble(), val);
        QCOMPARE(row.value("f").isNull(), fee.isNull());
        if (!fee.isNull())
            QCOMPARE(row.value("f").toDouble(), fee.toDouble());
    }

    // Short decimals are read without the general parser; the value is the
    // correctly rounded one all the same, also for long digit runs and many
    // decimals, where the general parser reads them.
    void leadingNumbersRoundCorrectly()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // Fixed cases: a trailing point, leading zeros, 15 and 16 nines, 17 significant digits and
        // a negative zero.
        QStringList texts = {"0.1", "0.3", "316343.69", "12.", "007.50", "999999999999999", "9999999999999999",
                             "0.000000000000001", "1.2345678901234567", "123456789012345.6", "-0.0", "2.675"};
        // A fixed seed gives the same 400 texts on every run, so a failure can be repeated.
        QRandomGenerator random(20261214);
        for (int i = 0; i < 400; ++i) {
            const int whole = int(random.bounded(1000000));
            const int decimals = int(random.bounded(12));
            const qint64 fraction = qint64(random.bounded(1000000000)) * 1000 + random.bounded(1000);
            // Whole part below 1000000, then 0 to 11 decimals cut from a 12-digit zero-padded
            // fraction; e.g. whole 42, fraction 123456789 and 5 decimals give "42.00012", and 0
            // decimals give "42." as in the fixed list.
            texts << QString::number(whole) + "." + QString::number(fraction).rightJustified(12, '0').left(decimals);
        }
        for (const QString &text : texts) {
            const QByteArray bytes = text.toLatin1();
            double expected = 0;
            // The sign is cut off before parsing and put back afterwards, so "-0.0" expects a
            // negative zero.
            const char *start = bytes.constData() + (bytes.startsWith('-') ? 1 : 0);
            std::from_chars(start, bytes.constData() + bytes.size(), expected, std::chars_format::fixed);
            if (bytes.startsWith('-'))
                expected = -expected;
            const double read = db.scalar("select val(?)", {text}).toDouble();
            // memcmp demands the very same bits, stricter than QCOMPARE's fuzzy double comparison,
            // and tells 0.0 from -0.0.
            QVERIFY2(std::memcmp(&read, &expected, sizeof read) == 0, qPrintable(text));
        }
    }

    // Rows 1 to 3 are added and row 3, the largest, is deleted; the next insert still gets 4, so a
    // deleted largest number is not handed out again.
    void insertedWaybillHasLargestNumber()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        for (int i = 0; i < 3; ++i)
            db.execCommand("insert into dataKDDTable (寄件单位, 寄件日期) values (?, ?)", {QString::number(i), "2024-03-05"});
        db.execCommand("delete from dataKDDTable where 寄件单位='2'");
        db.execCommand("insert into dataKDDTable (寄件单位) values ('new')");
        const RowSet last = db.openQuery("select Max(流水号) as 流水号 from dataKDDTable");
        QCOMPARE(last.integer("流水号"), 4);
        QCOMPARE(db.openQuery("select 寄件单位 from dataKDDTable where 流水号=?", {4}).text("寄件单位"), QStringLiteral("new"));
    }

    void datesCompareAcrossMonthsAndYears()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // Dates are stored as zero-padded yyyy-mm-dd text. As plain text "2024-2-10" would sort
        // after "2024-10-01", so cdate must bring each bound form to the stored one.
        for (const char *d : {"2023-12-31", "2024-01-05", "2024-02-10", "2024-10-01"})
            db.execCommand("insert into dataKDDTable (寄件日期) values (?)", {QString::fromLatin1(d)});
        const auto count = [&](const char *from, const char *to) {
            return db.scalar("select count(*) from dataKDDTable where 寄件日期>=cdate(?) and 寄件日期<=cdate(?)",
                             {QString::fromLatin1(from), QString::fromUtf8(to)}).toInt();
        };
        // 2023-12-31, 2024-01-05 and 2024-02-10 fall in the range; the next call counts 01-05,
        // 02-10 and 10-01.
        QCOMPARE(count("2023/12/1", "2024-2-10"), 3);
        QCOMPARE(count("2024-1-1", "2024年10月1日"), 3);
        QCOMPARE(count("2024-02-11", "2024-9-30"), 0);
    }

    void execCommandCountsChangedRows()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // A statement that matches no row changes none and gives 0.
        QCOMPARE(db.execCommand("update configtable set cvalue='x' where cname='nosuch'"), 0);
        // Setting a value to itself still counts every matched row, and the upper-case table name
        // finds the same table.
        QCOMPARE(db.execCommand("update CONFIGTABLE set cvalue=cvalue where 1=1"),
                 db.scalar("select count(*) from configtable").toInt());
    }

    void connectionsSeeEachOthersWrites()
    {
        test::TempProgramFolder tmp;
        Database a(tmp.folder(), "a");
        Database b(tmp.folder(), "b");
        // b was opened before a wrote and sees the committed row without reopening.
        a.execCommand("insert into DMTable (CheckTypeID, DMname, DMvalue) values (0, '目的站', ?)", {QStringLiteral("杭州")});
        QCOMPARE(b.openQuery("select DMvalue from dmtable where DMvalue=?", {QStringLiteral("杭州")}).recordCount(), 1);
    }

    void columnNamesAreCheckedAgainstTheTable()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // realColumn matches the table without regard to case, trims the column text and gives the
        // column name as the table declares it; anything that is not a column of a known table
        // gives a null string.
        QCOMPARE(db.realColumn("datakddtable", "流水号"), QStringLiteral("流水号"));
        QCOMPARE(db.realColumn("DATAKDDTABLE", "  寄件单位"), QStringLiteral("寄件单位"));
        QVERIFY(db.realColumn("dataKDDTable", "流水号; drop table dataKDDTable").isNull());
        QVERIFY(db.realColumn("nosuchtable", "x").isNull());
        QVERIFY(db.columnsOf("dataKDDTable").size() >= 38);
    }

    void malformedStatementThrows()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // The failure is raised as DbError, and the next line shows the same connection still
        // answers.
        QVERIFY_THROWS_EXCEPTION(DbError, db.openQuery("select * from nosuchtable"));
        // the connection stays usable
        QCOMPARE(db.openQuery("select * from UserTable").recordCount(), 1);
    }

    void missingFileIsNamedAndNotCreated()
    {
        QTemporaryDir dir;
        // A program folder over an empty temporary folder has no data file. Constructing the
        // Database does not fail; the first query does, naming the path, and the file is not
        // created.
        const ProgramFolder folder(dir.path());
        Database db(folder, "t");
        try {
            db.openQuery("select 1");
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(folder.dataFile()), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(folder.dataFile()));
    }

    void corruptFileIsReportedAndLeftUntouched()
    {
        if (test::onServer())
            QSKIP("the data lie on the server: the file is not read");
        test::TempProgramFolder tmp;
        const QString path = tmp.folder().dataFile();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(4096, 'x'));
        }
        // checkFile names the path of the damaged file, open throws, and the hash afterwards shows
        // nothing was written to it.
        const QByteArray before = fileHash(path);
        QVERIFY(Database::checkFile(path).contains(path));
        Database db(tmp.folder(), "t");
        QVERIFY_THROWS_EXCEPTION(DbError, db.open());
        QCOMPARE(fileHash(path), before);
    }

    // Many-row writes go through one transaction: all or nothing, also
    // when an exception leaves the block; a nested one is a savepoint.
    void transactionsCommitRollBackAndNest()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        Database other(tmp.folder(), "other");
        // Counts through a second connection, which sees only committed rows.
        const auto count = [&] { return other.scalar("select count(*) from DMTable where DMname='t'").toInt(); };
        const auto add = [&](const char *value) {
            db.execCommand("insert into DMTable (CheckTypeID, DMname, DMvalue) values (0, 't', ?)", {QString::fromUtf8(value)});
        };
        {
            Database::Transaction tx(db);
            add("a");
            add("b");
            QCOMPARE(count(), 0);   // nothing is visible before the commit
            tx.commit();
        }
        QCOMPARE(count(), 2);
        try {
            Database::Transaction tx(db);
            add("c");
            // The exception leaves the block before commit, so the Transaction's end rolls "c"
            // back and the depth returns to 0.
            throw DbError("failed half-way");
        } catch (const DbError &) {
        }
        QCOMPARE(count(), 2);
        QCOMPARE(db.transactionDepth(), 0);
        {
            Database::Transaction outer(db);
            add("d");
            {
                Database::Transaction inner(db);
                add("e");
                // A nested Transaction raises the depth to 2; leaving it uncommitted undoes only
                // "e".
                QCOMPARE(db.transactionDepth(), 2);
            }   // rolled back: only "e" goes
            {
                Database::Transaction inner(db);
                add("f");
                inner.commit();
            }
            // Still 2: "d" and "f" become visible only when the outer transaction commits.
            QCOMPARE(count(), 2);
            outer.commit();
        }
        QCOMPARE(other.openQuery("select DMvalue from DMTable where DMname='t' order by DMvalue").columnTexts(),
                 QStringList({"a", "b", "d", "f"}));
        {
            // Ending them out of order is refused and saves nothing.
            Database::Transaction outer(db);
            add("g");
            Database::Transaction inner(db);
            // Committing the outer one while the inner is open throws; both then end uncommitted,
            // so "g" is lost and the count stays at a, b, d, f.
            QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
        }
        QCOMPARE(count(), 4);
        QCOMPARE(db.transactionDepth(), 0);
        // A transaction whose connection was closed (after a failure) saves nothing.
        {
            Database::Transaction tx(db);
            add("h");
            // After close the commit throws and "h" is not saved.
            db.close();
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QCOMPARE(count(), 4);
    }

    void insertRowGivesTheNewRowsId()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // insertRow gives the new row's ID; two inserts in a row give consecutive IDs.
        const qint64 first = db.insertRow("insert into ckPersonalInfoTable (全称) values (?)", {"甲"});
        const qint64 second = db.insertRow("insert into ckPersonalInfoTable (全称) values (?)", {"乙"});
        QCOMPARE(second, first + 1);
        QCOMPARE(db.scalar("select 全称 from ckPersonalInfoTable where ID=?", {first}).toString(), QStringLiteral("甲"));
    }

    // Chinese sorts as the Chinese code page does, which is pinyin order
    // for common characters; Latin letters first, without regard to case.
    void gbkCollationSortsInCodePageOrder_data()
    {
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("couriers") << QStringList{"EMS", "申通", "顺丰", "圆通", "中通"};
        QTest::newRow("cities") << QStringList{"北京", "广州", "杭州", "上海", "深圳"};
        QTest::newRow("provinces") << QStringList{"安徽", "福建", "甘肃", "江苏", "浙江"};
        QTest::newRow("surnames") << QStringList{"陈", "李", "王", "张", "赵"};
        QTest::newRow("letters and digits") << QStringList{"1号店", "abc", "ABD", "Zoo", "阿里"};
        QTest::newRow("prefixes") << QStringList{"", "北", "北京", "北京市"};
        // Characters GBK lacks sort by their four-byte GB18030 codes.
        QTest::newRow("outside GBK") << QStringList{"㐀", "𠀀", "𪚥", "北京"};
    }
    void gbkCollationSortsInCodePageOrder()
    {
        QFETCH(QStringList, sorted);
        // The server sorts every Chinese character by its pinyin, also those
        // the code page lacks.
        if (test::onServer() && QByteArray(QTest::currentDataTag()) == "outside GBK")
            QSKIP("pinyin order on the server");
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // Reversing and then moving the first item to the middle gives an insert order that is
        // neither sorted nor reversed; five items a..e become d, c, e, b, a.
        QStringList shuffled = sorted;
        std::reverse(shuffled.begin(), shuffled.end());
        shuffled.move(0, shuffled.size() / 2);
        for (const QString &v : shuffled)
            db.execCommand("insert into DMTable (CheckTypeID, DMname, DMvalue) values (0, 'g', ?)", {v});
        // The SQL collation, compareGbk and gbkSortKey must all give the same order, pair by pair.
        QCOMPARE(db.openQuery("select DMvalue from DMTable where DMname='g' order by DMvalue collate GBK").columnTexts(),
                 sorted);
        for (int i = 1; i < sorted.size(); ++i) {
            QVERIFY2(compareGbk(sorted.at(i - 1), sorted.at(i)) < 0, qPrintable(sorted.at(i)));
            QVERIFY2(gbkSortKey(sorted.at(i - 1)) < gbkSortKey(sorted.at(i)), qPrintable(sorted.at(i)));
        }
        // Latin letters compare without regard to case in the collation and in the sort key.
        QCOMPARE(compareGbk("ems", "EMS"), 0);
        QCOMPARE(gbkSortKey("ems"), gbkSortKey("EMS"));
    }

    void deliveredRowsArePresent()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // The delivered file carries exactly one user row and exactly one default type whose name
        // starts with 快递单.
        const RowSet user = db.openQuery("select * from UserTable");
        QCOMPARE(user.recordCount(), 1);
        QCOMPARE(user.text("用户名"), QStringLiteral("管理员"));
        QCOMPARE(user.text("密码"), QString());
        QCOMPARE(db.scalar("select count(*) from CKTypeTable where trim(IsDefault)='默认' and TypeName like '快递单%'").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
