/*
 * Tests the entry core against a database made in a temporary program folder. It checks how
 * WaybillStore writes, trims and reads back a waybill's boxes, and that the insert and update
 * column lists agree. It also checks how amount styles and phone rules turn typed text, and how
 * EntryLookups finds parties by shortcut code, by name and by region. Each database test opens its
 * own folder, so rows from one test do not reach another.
 */
#include "TestSupport.h"
#include "core/entry/AmountStyle.h"
#include "core/entry/EntryLookups.h"
#include "core/entry/PhoneRules.h"
#include "core/entry/WaybillColumns.h"
#include "core/entry/WaybillStore.h"
#include "core/printing/WaybillSource.h"
#include "core/storage/Database.h"

#include <QTest>

using namespace kdd;

namespace {
// Inserts a party with a fixed telephone and mobile. The type defaults to a receiver unit, so only
// sender rows need it named.
void addParty(Database &db, const QString &name, const QString &code, const QString &city, const QString &type = "收件单位")
{
    db.execCommand("insert into ckPersonalInfoTable (全称, 助记码, 市, 单位类型, 电话, 手机) values (?,?,?,?,?,?)",
                   {name, code, city, type, "010-1", "138"});
}
} // namespace

class TestEntryCore : public QObject
{
    Q_OBJECT

private slots:
    void insertAndUpdateTrimDifferently()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        WaybillStore store(db);
        // Padded values show which columns trim on insert and which on update. The receiver box
        // holds the prompt text rather than a name.
        WaybillTexts w;
        w.controls = {{"edtSJRTown", " 南山区 "}, {"edtFJRTown", " 宝安区 "}, {"cbFromSite", " 杭州 "},
                      {"cbDestSite", " 深圳 "}, {"edtCountryDest", " 中国 "}, {"zdSKR", kReceiverPrompt},
                      {"zdHKR", " O'Brien 贸易 "}, {"zdHkrDZ", "  地址\n二行 "}, {"SelDate", "2024-03-05"},
                      {"zdZYYYQC", "顺丰速运"}, {"zdDef1", "x"}};
        w.tickedOptions = "寄付,保价";
        // insert returns the new row's id, which is the largest 流水号.
        const int id = store.insert(w);
        QCOMPARE(id, db.scalar("select max(流水号) from dataKDDTable").toInt());
        QHash<QString, QString> row = store.load(id);
        QCOMPARE(row["收件镇区"], QStringLiteral("南山区"));          // trimmed on insert
        QCOMPARE(row["始发站"], QStringLiteral(" 杭州 "));            // as typed on insert
        QCOMPARE(row["收件单位"], QString());                        // the prompt is not a name
        // The sender unit keeps its spaces, and the quote in it is stored as typed.
        QCOMPARE(row["寄件单位"], QStringLiteral(" O'Brien 贸易 "));
        // The address loses its outer spaces but keeps its inner line break.
        QCOMPARE(row["寄件地址"], QStringLiteral("地址\n二行"));
        QCOMPARE(row["寄件日期"], QStringLiteral("2024-03-05"));
        QCOMPARE(row["其他选项"], QStringLiteral("寄付,保价"));

        // update returns the number of rows changed, one here, and the trimming rules flip: towns
        // stay as typed while stations and country are trimmed.
        QCOMPARE(store.update(id, w), 1);
        row = store.load(id);
        QCOMPARE(row["收件镇区"], QStringLiteral(" 南山区 "));        // as typed on update
        QCOMPARE(row["寄件镇区"], QStringLiteral(" 宝安区 "));
        QCOMPARE(row["始发站"], QStringLiteral("杭州"));              // trimmed on update
        QCOMPARE(row["目的站"], QStringLiteral("深圳"));
        QCOMPARE(row["收件国家"], QStringLiteral("中国"));
        QCOMPARE(db.scalar("select count(*) from dataKDDTable").toInt(), 1);

        // opened turns a stored row back into box texts. It keeps the sender unit and the ticked
        // options but leaves some boxes out.
        const WaybillTexts opened = WaybillStore::opened(row);
        QCOMPARE(opened.text("zdHKR"), QStringLiteral(" O'Brien 贸易 "));
        QCOMPARE(opened.tickedOptions, QStringLiteral("寄付,保价"));
        QVERIFY(!opened.controls.contains("cbFromSite"));             // stations are not restored
        QVERIFY(!opened.controls.contains("edtCountryDest"));
        QVERIFY(!opened.controls.contains("zdDef1"));
    }

    // Every box lands in its own column, on insert and on update: a value
    // unique to each box shows a swapped pair at once.
    void everyBoxHasItsColumn_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("insert") << false;
        QTest::newRow("update") << true;
    }
    void everyBoxHasItsColumn()
    {
        // Each box gets a value built from its own name, with v- on insert and u- on update. A box
        // written into another box's column then fails the compare.
        QFETCH(bool, update);
        const QList<QPair<QString, QString>> pairs = {
            {"zdPJBH", "快递单号"}, {"cbFromSite", "始发站"}, {"zdHKR", "寄件单位"}, {"zdHkrDZ", "寄件地址"},
            {"edtCountryFrom", "寄件国家"}, {"zdHKRS", "寄件省"}, {"zdHKRXS", "寄件市县"}, {"edtFJRTown", "寄件镇区"},
            {"zdHKRLXR", "寄件联系人"}, {"zdhkrDH", "寄件电话"}, {"hkrHandset", "寄方手机"}, {"zdSKR", "收件单位"},
            {"cbDestSite", "目的站"}, {"zdSkrDZ", "收件地址"}, {"edtCountryDest", "收件国家"}, {"zdSKRS", "收件省"},
            {"zdSKRXS", "收件市县"}, {"edtSJRTown", "收件镇区"}, {"zdSKRLXR", "收件联系人"}, {"zdskrDH", "收件电话"},
            {"skrHandset", "收方手机"}, {"zdWPNR", "物品内容"}, {"edtAmount", "件数"}, {"edtWeight", "重量"},
            {"edtMoney", "总费用"}, {"zdZYYYQC", "票据标题"}, {"zdSKRYB", "收方邮编"}, {"zdHKRYB", "寄方邮编"},
            {"zdUserCode", "快递帐号"}, {"zdTime", "寄件时间"}, {"zdBz", "备注"}, {"zdDef1", "自定义1"},
            {"zdDef2", "自定义2"}, {"zdDef3", "自定义3"}};
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        WaybillStore store(db);
        WaybillTexts w;
        for (const auto &p : pairs)
            w.controls.insert(p.first, QStringLiteral("v-") + p.first);
        w.controls.insert("SelDate", "2024-03-05");
        w.tickedOptions = "寄付";
        // Only when update is set is the same row rewritten, with new values, a new date and other
        // options.
        int id = store.insert(w);
        if (update) {
            for (const auto &p : pairs)
                w.controls.insert(p.first, QStringLiteral("u-") + p.first);
            w.controls.insert("SelDate", "2024-04-06");
            w.tickedOptions = "到付";
            QCOMPARE(store.update(id, w), 1);
        }
        const QHash<QString, QString> row = store.load(id);
        for (const auto &p : pairs)
            QCOMPARE(row.value(p.second), (update ? QStringLiteral("u-") : QStringLiteral("v-")) + p.first);
        // Date and options have their own columns outside the pairs.
        QCOMPARE(row.value("寄件日期"), update ? QStringLiteral("2024-04-06") : QStringLiteral("2024-03-05"));
        QCOMPARE(row.value("其他选项"), update ? QStringLiteral("到付") : QStringLiteral("寄付"));
    }

    void statementsNameEveryColumn()
    {
        // Both lists hold 36 names. After sorting they compare equal, so they name the same
        // columns, each in its own order.
        QCOMPARE(WaybillColumns::insertOrder().size(), 36);
        QCOMPARE(WaybillColumns::updateOrder().size(), 36);
        QStringList a = WaybillColumns::insertOrder(), b = WaybillColumns::updateOrder();
        a.sort();
        b.sort();
        QCOMPARE(a, b);
    }

    void amountStyles_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // 123.5 in the 00000.00 pattern is padded to 00123.50, and each of the seven digits
        // becomes a capital numeral, with the point dropped.
        QTest::newRow("to cents") << "00000.00  限万位到分" << "123.5" << QStringLiteral("零零壹贰叁伍零");
        QTest::newRow("hundreds to jiao") << "000.0     限百位到角" << "123.5" << QStringLiteral("壹贰叁伍");
        // With no decimals, 12.6 is rounded to 13 and padded to four places, 0013.
        QTest::newRow("no decimals") << "0000      限千位无小数" << "12.6" << QStringLiteral("零零壹叁");
        // 123456 needs six integer places but the pattern allows five, so the result is the
        // over-limit text.
        QTest::newRow("too many digits") << "00000.00  限万位到分" << "123456" << QStringLiteral("超出位数限制");
        QTest::newRow("lowercase") << "打印小写金额" << "123.5" << "123.5";
        // 8 fills the pattern as 000008.0, which gives seven numerals.
        QTest::newRow("six places") << "000000.0  限十万位到角" << "8" << QStringLiteral("零零零零零捌零");
    }

    void amountStyles()
    {
        QFETCH(QString, style);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(AmountStyle::parse(style).convert(typed), shown);
        bool number = true;
        // Given full-width digits, every digit style clears number, while the lowercase style ends
        // with it still true.
        AmountStyle::parse(style).convert(QStringLiteral("１２"), &number);
        QCOMPARE(number, style == AmountStyle::Lowercase);
    }

    void phoneRules_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QString>("result");
        // Merging joins telephone and mobile with a backslash. A telephone that already holds that
        // mobile is not joined again, and unmerging removes it.
        QTest::newRow("merge") << "010-2" << "138" << true << "010-2\\138";
        QTest::newRow("merge twice") << "010-2\\138" << "138" << true << "010-2\\138";
        QTest::newRow("unmerge") << "010-2\\138" << "138" << false << "010-2";
        QTest::newRow("empty phone") << "" << "138" << true << "138";
        QTest::newRow("no mobile") << "010-2" << "" << true << "010-2";
    }

    void phoneRules()
    {
        QFETCH(QString, phone);
        QFETCH(QString, mobile);
        QFETCH(bool, merge);
        QFETCH(QString, result);
        QCOMPARE(PhoneRules::mergeMobile(phone, mobile, merge), result);
        // With the flag off, a blank telephone is replaced by the mobile; with it on, the blank
        // stays. A non-blank telephone is kept either way.
        QCOMPARE(PhoneRules::withMobileRule(" ", "139", false), QStringLiteral("139"));
        QCOMPARE(PhoneRules::withMobileRule(" ", "139", true), QStringLiteral(" "));
        QCOMPARE(PhoneRules::withMobileRule("010", "139", false), QStringLiteral("010"));
    }

    void shortcutCodesPickTheShortestCode()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // Two codes share the prefix ab, and a third holds a literal %.
        addParty(db, "阿伯公司", "abc", "广州市");
        addParty(db, "阿布公司", "ab", "深圳市");
        addParty(db, "百分公司", "a%b", "深圳市");
        EntryLookups lookups(db);
        const auto find = [&](const QString &text) {
            return lookups.getContentByShortcutKey(text, "CKPersonalInfoTable", "全称", "助记码");
        };
        // %ab matches both abc and ab as a prefix, and the shorter code ab wins.
        QCOMPARE(find("%ab"), QStringLiteral("阿布公司"));
        // Spaces after the % and at the end are dropped before matching.
        QCOMPARE(find("% abc "), QStringLiteral("阿伯公司"));
        // With no match, the text comes back without its %. Text without a leading % comes back
        // unchanged.
        QCOMPARE(find("%zz"), QStringLiteral("zz"));
        QCOMPARE(find("no code"), QStringLiteral("no code"));
        QCOMPARE(find("%a%"), QStringLiteral("百分公司"));               // a typed % is not a wildcard
        // A column argument that is not a plain name makes the lookup throw DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, lookups.getContentByShortcutKey("%a", "CKPersonalInfoTable", "全称; drop", "助记码"));
    }

    void partiesWithTheSameName()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // Two sender rows share a name but differ in city.
        addParty(db, "同名", "1", "第一市", "发件单位");
        addParty(db, "同名", "2", "第二市", "发件单位");
        EntryLookups lookups(db);
        // The name is trimmed. The sender lookup gives the earlier row and the receiver lookup the
        // later one, even though both rows are senders.
        QCOMPARE(lookups.senderByName(" 同名 ")->city, QStringLiteral("第一市"));
        QCOMPARE(lookups.receiverByName("同名")->city, QStringLiteral("第二市"));
        QVERIFY(!lookups.receiverByName("无此人"));

        addParty(db, "收方", "3", "x");
        // Split by type, each list holds a name once, however many rows carry it.
        const auto split = lookups.partyNames(true);
        QCOMPARE(split.senders, QStringList{"同名"});
        QCOMPARE(split.receivers, QStringList{"收方"});
        // Unsplit, both lists hold every name.
        const auto all = lookups.partyNames(false);
        QCOMPARE(all.senders, all.receivers);
        // The province may come padded, and with or without 省 as recognition yields it. 上海市 gives
        // its 浦东新区, and 省 alone matches nothing.
        QVERIFY(lookups.citiesOf(QStringLiteral(" 广东 ")).contains(QStringLiteral("深圳市")));
        QVERIFY(lookups.citiesOf(QStringLiteral("广东省")).contains(QStringLiteral("深圳市")));   // as recognised
        QVERIFY(lookups.citiesOf(QStringLiteral("上海市")).contains(QStringLiteral("浦东新区")));
        QVERIFY(lookups.citiesOf(QStringLiteral("省")).isEmpty());
    }

    // The entry window's party lists hold what the database's distinct and
    // GBK order give, for names sharing their start, letters in either case,
    // a name of both kinds, an empty and a missing name.
    void partyNamesMatchTheDatabaseOrder()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        db.execCommand("delete from ckPersonalInfoTable");
        // The rows include a null name, an empty one, duplicates, letters in both cases, and
        // characters outside the basic plane.
        const QList<QPair<QVariant, QString>> parties = {
            {"张三丰", "收件单位"}, {"张三", "收件单位"},   {"张", "发件单位"},     {"abc商行", "收件单位"},
            {"ABC商行", "收件单位"}, {"Abd", "发件单位"},  {"王五", "发件单位"},   {"王五", "收件单位"},
            {"王五", "收件单位"},    {"", "收件单位"},     {QVariant(QMetaType::fromType<QString>()), "收件单位"},
            {"1号店", "发件单位"},   {"阿里", "收件单位"}, {"北京市朝阳区", "收件单位"}, {"北京", "发件单位"},
            {"𠀀记", "收件单位"},    {"㐀", "收件单位"}};
        for (const auto &p : parties)
            db.execCommand("insert into ckPersonalInfoTable (全称, 单位类型) values (?,?)", {p.first, p.second});
        EntryLookups lookups(db);
        for (const bool split : {true, false}) {
            EntryLookups::PartyNames expected;
            // The reference is this query: distinct over name and type, and ordered by the GBK
            // collation.
            RowSet rows = db.openQuery("Select distinct 全称,单位类型 From CKPersonalInfoTable order by 全称 collate GBK");
            for (; !rows.eof(); rows.next()) {
                // When split, a sender row feeds only senders and a receiver row only receivers.
                // Unsplit, every row feeds both lists, so a name of both kinds appears twice in
                // each.
                const bool sender = rows.text("单位类型") == QStringLiteral("发件单位");
                if (!split || sender)
                    expected.senders << rows.text("全称");
                if (!split || !sender)
                    expected.receivers << rows.text("全称");
            }
            const EntryLookups::PartyNames names = lookups.partyNames(split);
            QCOMPARE(names.senders, expected.senders);
            QCOMPARE(names.receivers, expected.receivers);
        }
    }
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestEntryCore)
#include "tst_entry_core.moc"
