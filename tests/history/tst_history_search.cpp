// The history statements on a real database: conditions, matching, dates,
// fee totals, sort column checking and changes written with bound values.
#include "TestSupport.h"
#include "core/history/HistoryFilter.h"
#include "core/history/HistorySearch.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"

#include <QSet>
#include <QSqlQuery>
#include <QTest>

using namespace kdd;

namespace {

// One waybill's values in the order insert() binds them; the fee is kept as text so that a null
// QString can stand for a missing fee, apart from an empty or blank one.
struct Row
{
    QString sender, senderContact, receiver, receiverContact, date, goods, fee, number;
};

// Every value goes through a placeholder, so quotes, % and _ in the test texts reach the table as
// typed. The template title is fixed to 顺丰速运 for every row, which the title and pick-list checks
// count on. A null fee is bound as an empty QVariant, while "" and "  " stay text, so the fee
// total can be checked on all three.
void insert(Database &db, const Row &r)
{
    db.execCommand("insert into dataKDDTable (寄件单位, 寄件联系人, 收件单位, 收件联系人, 寄件日期, 物品内容, 总费用, 快递单号, "
                   "票据标题) values (?,?,?,?,?,?,?,?,'顺丰速运')",
                   {r.sender, r.senderContact, r.receiver, r.receiverContact, r.date, r.goods,
                    r.fee.isNull() ? QVariant() : QVariant(r.fee), r.number});
}

// The 寄件单位 of the rows the conditions list, in listing order.
QStringList senders(Database &db, const HistoryConditions &c)
{
    HistorySearch search(db);
    // An empty sort column falls back to 流水号 (as sortColumn("") shows below), so with " ASC" the
    // senders come in the order the rows were inserted, which every expected list here relies on.
    // The query is forward-only because it is read once, front to back.
    QSqlQuery q = search.openForwardOnly(search.listing(false, c, {}, " ASC"));
    QStringList out;
    while (q.next())
        out << q.value("寄件单位").toString();
    return out;
}

// The same for a filter, found by scanning.
QStringList senders(Database &db, const HistoryFilter &f)
{
    // buildHistoryConditions works from the filter alone, unlike search.conditions(f) in the index
    // tests, so its rows are the reference the other search paths must equal.
    return senders(db, buildHistoryConditions(f));
}

// Raises an error when the party or number index does not match the table.
void checkPartyIndex(Database &db)
{
    // The row name 'integrity-check' is a command to the full-text table rather than data; rank 1
    // asks it also to compare the index with the rows it was built from, so an index left behind
    // by a trigger makes this statement fail.
    db.execCommand("insert into dataKDDTable_party(dataKDDTable_party, rank) values('integrity-check', 1)");
    db.execCommand("insert into dataKDDTable_number(dataKDDTable_number, rank) values('integrity-check', 1)");
}

} // namespace

// Lets HistoryFilter serve as a QTest data column in addColumn and QFETCH.
Q_DECLARE_METATYPE(HistoryFilter)

class TestHistorySearch : public QObject
{
    Q_OBJECT

private slots:
    // Most rows carry more than one fault, so the expected problem shows which check wins: a blank
    // sender is reported before anything else, a blank receiver before reversed dates, and the
    // dates are checked last.
    void conditionsStopAtTheFirstProblem_data()
    {
        QTest::addColumn<HistoryFilter>("filter");
        QTest::addColumn<int>("problem");
        HistoryFilter emptySender;
        // Spaces only count as empty: the expected problem is EmptySender, not None.
        emptySender.sender = "  ";
        emptySender.receiver = "";
        QTest::newRow("empty sender first") << emptySender << int(HistoryConditions::Problem::EmptySender);
        HistoryFilter emptyReceiver;
        emptyReceiver.sender = "甲";
        // The dates are also reversed here (5 March to 1 March), yet EmptyReceiver is expected,
        // which fixes the order of the checks.
        emptyReceiver.receiver = " ";
        emptyReceiver.dateFrom = QDate(2024, 3, 5);
        emptyReceiver.dateTo = QDate(2024, 3, 1);
        QTest::newRow("empty receiver before dates") << emptyReceiver << int(HistoryConditions::Problem::EmptyReceiver);
        HistoryFilter reversed;
        reversed.dateFrom = QDate(2024, 3, 5);
        reversed.dateTo = QDate(2024, 3, 4);
        QTest::newRow("reversed dates") << reversed << int(HistoryConditions::Problem::ReversedDates);
        HistoryFilter sameDay;
        // Equal ends form a valid one-day range and are not reported as reversed.
        sameDay.dateFrom = sameDay.dateTo = QDate(2024, 3, 5);
        QTest::newRow("one day") << sameDay << int(HistoryConditions::Problem::None);
    }
    void conditionsStopAtTheFirstProblem()
    {
        QFETCH(HistoryFilter, filter);
        QFETCH(int, problem);
        // The problem enum is compared as int because the data column holds an int.
        QCOMPARE(int(buildHistoryConditions(filter).problem), problem);
    }

    void matchingPartialExactDatesAndQuotes()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // The four rows are chosen for the cases below: dates on both sides of a year end, a
        // contact containing 华南, an apostrophe, a literal %, and a number (SF0022) that contains
        // another (SF002).
        insert(db, {"华南贸易", "张三", "O'Neil 商行", "李四", "2023-12-29", "书", "1", "SF001"});
        insert(db, {"北京公司", "华南老王", "收2", "王五", "2023-12-31", "书籍", "2", "SF002"});
        insert(db, {"华南", "赵六", "收3", "钱七", "2024-01-02", "衣服", "3", "YT100"});
        insert(db, {"上海100%公司", "孙八", "收4", "周九", "2024-01-03", "书", "4", "SF0022"});

        HistoryFilter f;
        f.sender = "华南";
        QCOMPARE(senders(db, f), QStringList({"华南贸易", "北京公司", "华南"}));   // company or contact, anywhere
        f.exact = true;
        QCOMPARE(senders(db, f), QStringList({"华南"}));                           // the whole stored text

        HistoryFilter quote;
        quote.receiver = "O'Neil";
        // The apostrophe is matched as text both partially and exactly; had it been pasted into
        // the SQL the statement would not run.
        QCOMPARE(senders(db, quote), QStringList({"华南贸易"}));
        quote.receiver = "O'Neil 商行";
        quote.exact = true;
        QCOMPARE(senders(db, quote), QStringList({"华南贸易"}));

        HistoryFilter percent;   // a typed % is a character, not a wildcard
        percent.sender = "0%公";
        // If % were a wildcard, "%" alone would list all four rows; only the one whose name holds
        // a real % is expected.
        QCOMPARE(senders(db, percent), QStringList({"上海100%公司"}));
        percent.sender = "%";
        QCOMPARE(senders(db, percent), QStringList({"上海100%公司"}));
        HistoryFilter underscore;   // so is a typed _
        // As a wildcard, "华_" would match 华南贸易 and 华南; with _ taken literally no stored text
        // contains it, so nothing is listed.
        underscore.sender = "华_";
        QCOMPARE(senders(db, underscore), QStringList());

        HistoryFilter number;
        number.number = "SF002";
        // Partial matching on the number also finds SF0022, which contains SF002; exact matching
        // keeps only SF002.
        QCOMPARE(senders(db, number), QStringList({"北京公司", "上海100%公司"}));
        number.exact = true;
        QCOMPARE(senders(db, number), QStringList({"北京公司"}));

        HistoryFilter goods;
        goods.goods = "书";
        // Partial 书 finds 书, 书籍 and the second 书, three rows; exact matching drops 书籍, leaving
        // two.
        QCOMPARE(senders(db, goods).size(), 3);
        goods.exact = true;
        QCOMPARE(senders(db, goods).size(), 2);

        // Across a year end, both ends included.
        HistoryFilter dates;
        dates.dateFrom = QDate(2023, 12, 30);
        dates.dateTo = QDate(2024, 1, 2);
        // With 2023-12-30 to 2024-01-02: 12-29 is before the range, 12-31 is inside, 01-02 is
        // inside because the end is included, and 01-03 is after it.
        QCOMPARE(senders(db, dates), QStringList({"北京公司", "华南"}));
        HistoryFilter oneDay;
        oneDay.dateFrom = oneDay.dateTo = QDate(2024, 1, 3);
        QCOMPARE(senders(db, oneDay), QStringList({"上海100%公司"}));

        HistoryFilter titled;
        titled.title = "顺丰";   // the template is always matched exactly
        QCOMPARE(senders(db, titled), QStringList());
        titled.title = "顺丰速运";
        QCOMPARE(senders(db, titled).size(), 4);

        HistorySearch search(db);
        // f still holds sender 华南 with exact matching, so only the row whose company is exactly 华南
        // counts; empty conditions count every row.
        QCOMPARE(search.count(buildHistoryConditions(f)), 1);
        QCOMPARE(search.count({}), 4);
    }

    void feeTotalIgnoresEmptyFees()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        HistorySearch search(db);
        // With no rows there is no total at all, and its text is empty rather than "0".
        QCOMPARE(HistorySearch::feeTotalText(search.feeTotal({})), QString());   // no row has a fee
        QCOMPARE(search.summary({}).count, 0);
        QCOMPARE(search.summary({}).feeTotal, std::nullopt);
        insert(db, {"甲", "", "", "", "2024-01-01", "", "12.5", ""});
        insert(db, {"乙", "", "", "", "2024-01-01", "", "7", ""});
        insert(db, {"丙", "", "", "", "2024-01-01", "", "", ""});
        insert(db, {"丁", "", "", "", "2024-01-01", "", "  ", ""});
        insert(db, {"戊", "", "", "", "2024-01-01", "", QString(), ""});
        // Only 12.5 and 7 are summed, 19.5; the empty, blank-spaces and null fees add nothing and
        // do not break the sum.
        QCOMPARE(HistorySearch::feeTotalText(search.feeTotal({})), QStringLiteral("19.5"));
        HistoryFilter f;
        f.sender = "乙";
        QCOMPARE(HistorySearch::feeTotalText(search.feeTotal(buildHistoryConditions(f))), QStringLiteral("7"));
        f.sender = "丙";
        // 丙's only fee is empty, so the total is absent and shows as empty text, not "0".
        QCOMPARE(HistorySearch::feeTotalText(search.feeTotal(buildHistoryConditions(f))), QString());
        // Totals read as money, whatever the sum's last binary digits.
        const QList<QPair<double, QString>> totals = {{0.1 + 0.2, "0.3"},
                                                      {316343.690000001, "316343.69"},
                                                      {20000000.0 - 0.0000001, "20000000"},
                                                      {-0.0000001, "0"},
                                                      {-12.5, "-12.5"},
                                                      {0.0, "0"}};
        // Each sum is shown rounded to money: 0.1 + 0.2 reads 0.3, a total just under 20000000
        // reads 20000000, and a tiny negative reads "0" with no minus sign, while a real -12.5
        // keeps its sign.
        for (const auto &[total, text] : totals)
            QCOMPARE(HistorySearch::feeTotalText(total), text);
        // The window's one-pass count and total agree with the statements apart.
        for (const char *sender : {"乙", "丙", "丁"}) {
            f.sender = QString::fromUtf8(sender);
            const HistoryConditions c = buildHistoryConditions(f);
            // Checked for a row with a fee (乙), an empty fee (丙) and a blank fee (丁), so the
            // one-pass summary treats each kind of fee as the separate statements do.
            QCOMPARE(search.summary(c).feeTotal, search.feeTotal(c));
            QCOMPARE(search.summary(c).count, search.count(c));
        }
        QCOMPARE(search.summary({}).feeTotal, search.feeTotal({}));
    }

    // Partial party searches of three characters or more go through the
    // party index when it pays; the rows are always those the scan finds,
    // also in a file made before the index existed.
    void partyIndexFindsWhatTheScanFinds_data()
    {
        // The older-file row drops the party index and its triggers after the database is made, to
        // look like a file from before the index.
        QTest::addColumn<bool>("olderFile");
        QTest::newRow("with the index") << false;
        QTest::newRow("file without the index") << true;
    }
    void partyIndexFindsWhatTheScanFinds()
    {
        if (test::onServer())
            QSKIP("the server has one search path: its trigram index serves the scan");
        QFETCH(bool, olderFile);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        if (olderFile) {
            // The triggers go before the table, so that the inserts below do not fire triggers
            // that write into a table that is gone.
            db.execCommand("drop trigger dataKDDTable_party_insert");
            db.execCommand("drop trigger dataKDDTable_party_update");
            db.execCommand("drop table dataKDDTable_party");
        }
        insert(db, {"华南贸易有限公司", "张三", "O'Neil 商行", "李四", "2023-12-29", "书", "1", "SF001"});
        insert(db, {"北京公司", "华南贸易老王", "收2", "\"引号\"先生", "2023-12-31", "书籍", "2", "SF002"});
        insert(db, {"华南", "赵六", "100%_收3", "钱七", "2024-01-02", "衣服", "3", "YT100"});
        // The rows hold a company and a contact sharing 华南贸易, a quoted contact, a receiver with
        // both % and _, and Latin letters, one for each case checked below.
        insert(db, {"Shanghai Trading", "孙八", "收4", "周九", "2024-01-03", "书", "4", "SF0022"});
        // The schema steps add the number index, with the numbers already
        // saved; an older file has none.
        if (!olderFile)
            QVERIFY(SchemaUpgrade::run(tmp.folder().dataFile()).ok());
        HistorySearch search(db);
        QCOMPARE(search.hasPartyIndex(), !olderFile);
        QCOMPARE(search.hasNumberIndex(), !olderFile);

        // Through the index and through the narrow indexes' numbers, the
        // same rows as the scan.
        const auto found = [&](const HistoryFilter &f) {
            // search.conditions may choose the party index, while buildHistoryConditions always
            // gives the scan. The lambda returns the rows only when four routes agree: the chosen
            // conditions, the plain scan, the scan narrowed by forListing with the summary's
            // count, and forSearch's one-pass result, which must also report byNumbers and give
            // the same count and fee total. Any difference turns into a one-item list, so QCOMPARE
            // prints it.
            const HistoryConditions c = search.conditions(f);
            const QStringList narrowed = senders(db, c);
            const HistoryConditions scanned = buildHistoryConditions(f);
            const QStringList byNumbers = senders(db, HistorySearch::forListing(scanned, search.summary(scanned).count));
            // Few matches found in one pass: the same rows, count and total.
            const HistoryConditions few = search.forSearch(scanned);
            const bool sameFew = few.byNumbers && senders(db, few) == narrowed
                && search.summary(few).count == search.summary(scanned).count
                && search.summary(few).feeTotal == search.summary(scanned).feeTotal;
            return narrowed == senders(db, f) && byNumbers == narrowed && sameFew ? narrowed
                                                                                   : QStringList{"differs from the scan"};
        };
        const auto indexed = [&](const HistoryFilter &f) {
            const HistoryConditions c = search.conditions(f);
            // Both the flag and a "match" in the SQL are required, so a flag set without a
            // full-text query does not count as indexed.
            return c.throughPartyIndex && c.sql.contains("match");
        };
        HistoryFilter f;
        f.sender = "华南贸易";
        // 华南贸易 is in row one's company and in row two's contact 华南贸易老王, but not in the company 华南,
        // so two rows.
        QCOMPARE(found(f), QStringList({"华南贸易有限公司", "北京公司"}));
        QCOMPARE(indexed(f), !olderFile);
        f.sender = "华南";   // two characters: always the scan
        QCOMPARE(found(f), QStringList({"华南贸易有限公司", "北京公司", "华南"}));
        QVERIFY(!indexed(f));
        f.sender = "shanghai t";   // letters in any case, as LIKE compares them
        QCOMPARE(found(f), QStringList({"Shanghai Trading"}));
        f.sender = "贸易老";   // the contact, not the company
        QCOMPARE(found(f), QStringList({"北京公司"}));
        HistoryFilter receiver;
        receiver.receiver = "\"引号\"";
        QCOMPARE(found(receiver), QStringList({"北京公司"}));
        QCOMPARE(indexed(receiver), !olderFile);
        // Only the receiver 100%_收3 holds the literal run 0%_.
        receiver.receiver = "0%_";   // wildcards typed are characters
        QCOMPARE(found(receiver), QStringList({"华南"}));
        receiver.receiver = "Neil 商";
        receiver.exact = true;   // exact matching never needs the index
        // Exact matching compares the whole stored text, and "Neil 商" is only part of "O'Neil 商行",
        // so no row is found.
        QCOMPARE(found(receiver), QStringList());
        QVERIFY(!indexed(receiver));

        // Form numbers: three characters or more through the number index.
        HistoryFilter number;
        number.number = "sf002";   // letters in any case
        // sf002 in lower case still finds SF002 and SF0022, the rows of 北京公司 and Shanghai Trading.
        QCOMPARE(found(number), QStringList({"北京公司", "Shanghai Trading"}));
        QCOMPARE(indexed(number), !olderFile);
        number.number = "F0";   // two characters: always the scan
        // F0 is in SF001, SF002 and SF0022, but not in YT100.
        QCOMPARE(found(number), QStringList({"华南贸易有限公司", "北京公司", "Shanghai Trading"}));
        QVERIFY(!indexed(number));
        number.number = "T100";
        QCOMPARE(found(number), QStringList({"华南"}));
        number.number = "SF002";
        number.exact = true;
        QCOMPARE(found(number), QStringList({"北京公司"}));
        QVERIFY(!indexed(number));
        number.exact = false;
        const int yt = db.scalar("select 流水号 from dataKDDTable where 快递单号='YT100'").toInt();
        // After the number is changed, the old text must no longer be found and the new one must
        // be, so the number index follows updateFields.
        search.updateFields(yt, {{"快递单号", "EMS777"}});
        number.number = "T100";
        QCOMPARE(found(number), QStringList());
        number.number = "MS77";
        QCOMPARE(found(number), QStringList({"华南"}));

        // Changes, deletions and clearing keep the index in step.
        const int first = db.scalar("select min(流水号) from dataKDDTable").toInt();
        search.updateFields(first, {{"寄件单位", "东海渔业"}});
        f.sender = "东海渔";
        QCOMPARE(found(f), QStringList({"东海渔业"}));
        f.sender = "华南贸易";
        // Once the first row's company is renamed, 华南贸易 is left only in 北京公司's contact.
        QCOMPARE(found(f), QStringList({"北京公司"}));
        // deleteWaybill returns the number of rows removed; after it, neither the company nor the
        // number SF001 may be found through either index.
        QCOMPARE(search.deleteWaybill(first), 1);
        f.sender = "东海渔";
        QCOMPARE(found(f), QStringList());
        number.number = "SF001";
        QCOMPARE(found(number), QStringList());
        if (!olderFile)
            checkPartyIndex(db);
        // "清空" stopped at any step keeps every waybill, still found
        // through the index.
        for (int stopAt = 0; stopAt < HistorySearch::kClearSteps; ++stopAt) {
            QList<int> told;
            int stepsTold = 0;
            QCOMPARE(search.clearAll([&](int done, int steps) -> bool {
                stepsTold = steps;
                told << done;
                return done < stopAt;
            }), std::nullopt);
            QCOMPARE(stepsTold, HistorySearch::kClearSteps);
            QCOMPARE(told.size(), stopAt + 1);
            QCOMPARE(search.summary({}).count, 3);
            f.sender = "华南贸易";
            QCOMPARE(found(f), QStringList({"北京公司"}));
            number.number = "MS77";
            QCOMPARE(found(number), QStringList({"华南"}));
            if (!olderFile)
                checkPartyIndex(db);
        }
        QList<int> told;
        // Letting every step go on clears the table; done is reported as 0, 1, 2 and 3, and the
        // returned 3 equals the three waybills that were there.
        QCOMPARE(search.clearAll([&](int done, int) {
            told << done;
            return true;
        }), std::optional<int>(3));
        QCOMPARE(told, QList<int>({0, 1, 2, 3}));
        QCOMPARE(search.summary({}).count, 0);
        if (!olderFile)
            checkPartyIndex(db);
    }

    // A text in very many waybills is found faster by scanning: the index
    // would lead to nearly every row one by one.
    void partyIndexLeftAsideForCommonTexts()
    {
        if (test::onServer())
            QSKIP("the server has one search path: its trigram index serves the scan");
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        {
            // One transaction holds the kFewMatches + 1 inserts, so they are committed together.
            Database::Transaction tx(db);
            for (int i = 0; i <= HistorySearch::kFewMatches; ++i)
                insert(db, {QStringLiteral("常见商贸%1").arg(i % 7), "", "", "", "2024-01-01", "", "1", ""});
            insert(db, {"少见商贸", "", "", "", "2024-01-01", "", "5", ""});
            tx.commit();
        }
        HistorySearch search(db);
        HistoryFilter f;
        // 见商贸 is in all kFewMatches + 2 rows, more than kFewMatches, so the party index is not
        // used for it.
        f.sender = "见商贸";
        QVERIFY(!search.conditions(f).throughPartyIndex);
        // 少见商 is in the one rare row only, so the index is used, and the summary still gives count
        // 1 and fee 5.
        f.sender = "少见商";
        const HistoryConditions rare = search.conditions(f);
        QVERIFY(rare.throughPartyIndex);
        const HistorySearch::Summary s = search.summary(rare);
        QCOMPARE(s.count, 1);
        QCOMPARE(HistorySearch::feeTotalText(s.feeTotal), QStringLiteral("5"));
        const HistorySearch::Summary all = search.summary({});
        // kFewMatches + 1 common rows and one rare one.
        QCOMPARE(all.count, HistorySearch::kFewMatches + 2);
        QCOMPARE(all.count, search.count({}));
        QCOMPARE(all.feeTotal, search.feeTotal({}));
    }

    // The pick lists: each different text once, blanks left out, in the
    // column's order; past the seek limit the list is read by a walk and
    // is the same.
    void pickListsHoldEachTextOnce()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        HistorySearch search(db);
        QCOMPARE(search.distinctGoods(), QStringList());
        // 书籍 appears twice, Book and book differ only in case, and "", "  " and a null value are
        // blanks, so three texts are expected.
        for (const char *goods : {"书籍", "", "  ", "衣服", "书籍", "Book", "book"})
            insert(db, {"甲", "", "", "", "2024-01-01", QString::fromUtf8(goods), "", ""});
        insert(db, {"乙", "", "", "", "2024-01-01", QString(), "", ""});
        QStringList goods = search.distinctGoods();
        QCOMPARE(goods.size(), 3);
        // Book and book come out as one entry, whichever spelling is kept, and it sorts first.
        QCOMPARE(goods.at(0).toLower(), QStringLiteral("book"));
        QVERIFY(goods.contains(QStringLiteral("书籍")) && goods.contains(QStringLiteral("衣服")));
        // insert() stores every row under one title, so one title is listed.
        QCOMPARE(search.distinctTitles(), QStringList({"顺丰速运"}));

        QStringList expected;
        {
            Database::Transaction t(db);
            // Zero-padded numbers make each of the 2100 texts distinct, which should take the list
            // past the seek limit.
            for (int i = 0; i < 2100; ++i) {
                const QString text = QStringLiteral("物品%1").arg(i, 4, 10, QLatin1Char('0'));
                insert(db, {"丙", "", "", "", "2024-01-02", text, "", ""});
                expected << text;
            }
            t.commit();
        }
        expected << goods;
        goods = search.distinctGoods();
        QCOMPARE(goods.size(), 2103);
        // Compared as sets: only membership is checked once the list is read by a walk.
        QCOMPARE(QSet<QString>(goods.begin(), goods.end()), QSet<QString>(expected.begin(), expected.end()));
    }

    void sortColumnIsCheckedAndDirectionsFollowTheButtons()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        HistorySearch search(db);
        // Only a real column name passes through; empty text, text that adds a statement, and an
        // unknown name all fall back to 流水号.
        QCOMPARE(search.sortColumn(""), QStringLiteral("流水号"));
        QCOMPARE(search.sortColumn("收件单位"), QStringLiteral("收件单位"));
        QCOMPARE(search.sortColumn("流水号 desc; delete from dataKDDTable"), QStringLiteral("流水号"));
        QCOMPARE(search.sortColumn("nosuch"), QStringLiteral("流水号"));
        // A bad column reaches the ORDER BY as 流水号, so the text given never becomes part of the
        // SQL.
        QVERIFY(search.listing(true, {}, "收件单位) --", " ASC").sql.endsWith(" order by 流水号 ASC"));

        // The search button always lists newest first, whatever the last direction.
        QCOMPARE(HistorySearch::directionForSearch(""), QStringLiteral(" DESC"));
        QCOMPARE(HistorySearch::directionForSearch(" ASC"), QStringLiteral(" DESC"));
        QCOMPARE(HistorySearch::directionForSearch(" DESC"), QStringLiteral(" DESC"));
        // "全部" flips the last direction, with empty counted like ASC: DESC gives ASC, and ASC or
        // empty give DESC.
        QCOMPARE(HistorySearch::directionForAll(""), QStringLiteral(" DESC"));
        QCOMPARE(HistorySearch::directionForAll(" DESC"), QStringLiteral(" ASC"));
        QCOMPARE(HistorySearch::directionForAll(" ASC"), QStringLiteral(" DESC"));
    }

    void updateChecksColumnsAndBindsValues()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        insert(db, {"甲", "", "", "", "2024-01-01", "", "", ""});
        const int id = db.scalar("select max(流水号) from dataKDDTable").toInt();
        HistorySearch search(db);
        // The quote and the second assignment inside the value are stored as plain text, and 寄件单位
        // keeps 甲, so the value is bound rather than pasted into the SQL; 1 row is changed.
        QCOMPARE(search.updateFields(id, {{"收件单位", "x', 寄件单位='y"}}), 1);
        QCOMPARE(db.scalar("select 收件单位 from dataKDDTable").toString(), QStringLiteral("x', 寄件单位='y"));
        QCOMPARE(db.scalar("select 寄件单位 from dataKDDTable").toString(), QStringLiteral("甲"));
        // A name that is no column is refused with DbError, and so is 流水号, which is a column but
        // cannot be set.
        QVERIFY_THROWS_EXCEPTION(DbError, search.updateFields(id, {{"收件单位=1,寄件单位", "z"}}));
        QVERIFY_THROWS_EXCEPTION(DbError, search.updateFields(id, {{"流水号", 99}}));
    }
};

// No widgets are used here, so a core application is enough.
QTEST_GUILESS_MAIN(TestHistorySearch)
#include "tst_history_search.moc"
