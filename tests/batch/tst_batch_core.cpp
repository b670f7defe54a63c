// The batch rules without windows: the receiver lists, the column rewrite,
// a receiver written into a waybill, and a batch printed as one job.
#include "PrintFixture.h"
#include "TestSupport.h"
#include "core/batch/BatchFill.h"
#include "core/batch/BatchPrinter.h"
#include "core/batch/ColumnRewrite.h"
#include "core/batch/ReceiverList.h"
#include "core/batch/ReceiverListModel.h"
#include "core/batch/SheetReceivers.h"
#include "core/batch/StandaloneDraft.h"
#include "core/entry/WaybillDraft.h"
#include "core/office/SpreadsheetReader.h"
#include "core/printing/DevicePrinters.h"
#include "core/printing/DraftPrintSource.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/RecordingPrintDevice.h"
#include "core/storage/Database.h"
#include "core/templates/TemplateStore.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kdd;

namespace {

const int kTemplate = 1401;

Receiver receiver(const QString &name, const QString &group = {})
{
    Receiver r;
    r.name = name;
    r.contact = name + QStringLiteral("联系人");
    r.phone = QStringLiteral("010-1234");
    r.province = QStringLiteral("北京");
    r.city = QStringLiteral("北京市");
    r.address = name + QStringLiteral("路1号");
    r.money = QStringLiteral("22");
    r.amount = QStringLiteral("3");
    r.weight = QStringLiteral("1.5");
    r.remark = QStringLiteral("易碎");
    r.destSite = QStringLiteral("首都");
    r.goods = QStringLiteral("书籍");
    r.group = group;
    return r;
}

QStringList ids(const RowSet &rows)
{
    return rows.columnTexts(0);
}

QStringList drawnTexts(const RecordingPrintDevice &device, int page = -1)
{
    QStringList out;
    for (const auto &t : device.texts())
        if (page < 0 || t.page == page)
            out << t.text;
    return out;
}

// A printer that gives up when asked for a page after failAfter pages.
class FailingPrinter : public RecordingPrintDevice
{
public:
    int failAfter = 1000000;
    void newPage() override
    {
        if (pages() >= failAfter)
            throw PrintError(QStringLiteral("paper jam"));
        RecordingPrintDevice::newPage();
    }
};

// A printer whose driver drops the document while drawing a text.
class VanishingPrinter : public RecordingPrintDevice
{
public:
    QString vanishOn;
    int drawsAfterGone = 0;
    void drawText(int x, int y, const QString &text) override
    {
        if (!isPrinting())
            ++drawsAfterGone;
        if (text == vanishOn) {
            abortDocument();
            throw PrintError(QStringLiteral("driver gone"));
        }
        RecordingPrintDevice::drawText(x, y, text);
    }
};

// One job's parts on a device: the delivered template, its draft with a
// sender, and the job state.
struct Job
{
    Job(Database &db, const ProgramFolder &folder, RecordingPrintDevice &device)
        : printers(device),
          items(db, device, [this](const QString &t, const QString &) { messages << t; }),
          base(StandaloneDraft::forTemplate(db, folder, kTemplate, sender(), QDate(2026, 12, 13))),
          visible(VisibleControls::ofTemplate(db, folder, kTemplate)),
          source(base, visible),
          job(state, db, items, printers, source, [this](const JobMessage &m) { messages << m.text; })
    {
    }

    static PartyRow sender()
    {
        PartyRow p;
        p.name = QStringLiteral("砚舟文具");
        p.contact = QStringLiteral("王小明");
        p.phone = QStringLiteral("0571-8888");
        return p;
    }

    QStringList messages;
    PrintJobState state;
    DevicePrinters printers;
    ItemPrinter items;
    WaybillDraft base;
    VisibleControls visible;
    DraftPrintSource source;
    PrintJob job;
};

} // namespace

class TestBatchCore : public QObject
{
    Q_OBJECT

    test::TempProgramFolder m_tmp;

    void fill(Database &db)
    {
        db.execCommand(QStringLiteral("delete from ReceiverList"));
        ReceiverList(db).add({receiver("甲", "网店"), receiver("乙", "网店"), receiver("丙", "批发"), receiver("丁")});
        // A row imported long ago: its group missing rather than empty.
        db.execCommand(QStringLiteral("insert into ReceiverList (全称,批打分组) values ('戊',NULL)"));
    }

private slots:
    // Each load turns the order round; the first is ascending. A list name
    // picks its rows, the unnamed list takes empty and missing names,
    // "全部列表" every row.
    void loadingTurnsTheOrderRound_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("named") << "网店" << QStringList{"甲", "乙"};
        QTest::newRow("named, blanks around") << " 网店 " << QStringList{"甲", "乙"};
        QTest::newRow("unnamed") << "" << QStringList{"丁", "戊"};
        QTest::newRow("all lists") << "全部列表" << QStringList{"甲", "乙", "丙", "丁", "戊"};
    }

    void loadingTurnsTheOrderRound()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, ascending);
        Database db(m_tmp.folder(), "load");
        fill(db);
        ReceiverSort sort;
        const auto names = [](const RowSet &rows) { return rows.columnTexts(1); };
        QCOMPARE(names(ReceiverList(db).load(group, sort)), ascending);
        QCOMPARE(sort.direction, QStringLiteral("ASC"));
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(names(ReceiverList(db).load(group, sort)), descending);
        QCOMPARE(names(ReceiverList(db).load(group, sort)), ascending);
    }

    // A sort column from the grid is checked against the table; anything
    // else sorts by ID and cannot change the statement.
    void sortColumnIsChecked()
    {
        Database db(m_tmp.folder(), "sort");
        fill(db);
        ReceiverSort sort{QStringLiteral("全称"), {}};
        // Names in pinyin order: bing, ding, jia, wu, yi.
        QCOMPARE(ReceiverList(db).load(ReceiverList::AllLists, sort).columnTexts(1),
                 (QStringList{"丙", "丁", "甲", "戊", "乙"}));
        sort = ReceiverSort{QStringLiteral("ID; delete from ReceiverList"), {}};
        QCOMPARE(ReceiverList(db).load(ReceiverList::AllLists, sort).recordCount(), 5);
        QCOMPARE(db.scalar("select count(*) from ReceiverList").toInt(), 5);
    }

    void listNamesAreTrimmedOnce()
    {
        Database db(m_tmp.folder(), "names");
        fill(db);
        db.execCommand(QStringLiteral("insert into ReceiverList (全称,批打分组) values ('己',' 网店')"));
        QCOMPARE(ReceiverList(db).listNames(), (QStringList{"", "批发", "网店"}));
    }

    // Adding many receivers is one transaction: a refused row leaves none
    // of them stored.
    void addingIsAllOrNothing()
    {
        Database db(m_tmp.folder(), "add");
        db.execCommand(QStringLiteral("delete from ReceiverList"));
        const QList<int> added = ReceiverList(db).add({receiver(" 甲 ", "全部列表")});
        QCOMPARE(added.size(), 1);
        const RowSet row = db.openQuery("select 全称, 批打分组, 邮编 from ReceiverList where ID=?", {added.first()});
        QCOMPARE(row.text("全称"), QStringLiteral("甲"));
        QCOMPARE(row.text("批打分组"), QString());
        QVERIFY(!row.value("邮编").isNull());   // stored as typed: empty, not missing

        test::refuseWrites(db, "ReceiverList", "insert", "全称", "坏");
        QVERIFY_THROWS_EXCEPTION(DbError, ReceiverList(db).add({receiver("好"), receiver("坏")}));
        QCOMPARE(db.scalar("select count(*) from ReceiverList").toInt(), 1);
        test::allowWrites(db, "ReceiverList", "insert");
    }

    // "全部列表" clears every list; a name only its list; an empty name the
    // unnamed list alone.
    void clearing_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("all lists") << "全部列表" << QStringList{};
        QTest::newRow("one list") << "网店" << QStringList{"丙", "丁", "戊"};
        QTest::newRow("unnamed list") << "" << QStringList{"甲", "乙", "丙"};
    }

    void clearing()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, left);
        Database db(m_tmp.folder(), "clear");
        fill(db);
        ReceiverList(db).clear(group);
        QCOMPARE(db.openQuery("select 全称 from ReceiverList order by ID").columnTexts(), left);
    }

    void typedCellsAreStored()
    {
        Database db(m_tmp.folder(), "typed");
        db.execCommand(QStringLiteral("delete from ReceiverList"));
        ReceiverList list(db);
        const int id = list.insertTyped({{"全称", "手输公司"}, {"批打分组", "网店"}, {"ID", "99"}, {"nope", "x"}});
        QVERIFY(id != 99);
        list.setField(id, QStringLiteral("电话"), QStringLiteral("123"));
        QCOMPARE(db.openQuery("select 电话 from ReceiverList where ID=?", {id}).text("电话"), QStringLiteral("123"));
        QVERIFY_THROWS_EXCEPTION(DbError, list.setField(id, QStringLiteral("ID"), QStringLiteral("1")));
        QVERIFY_THROWS_EXCEPTION(DbError, list.setField(id, QStringLiteral("电话=0 --"), QStringLiteral("1")));
    }

    // "批填列": parts joined in order; a referenced column without a value
    // leaves the target without one; the group limits the rows.
    void rewritingAColumn_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("goods");   // 内件说明 of 甲, 乙, 丙 afterwards
        QTest::addColumn<int>("changed");
        QTest::newRow("text + column + text") << "全部列表" << QStringList{"光盘数:", "@件数", "个"}
                                             << QStringList{"光盘数:3个", "", "光盘数:7个"} << 3;
        QTest::newRow("one list only") << "网店" << QStringList{"书刊数:", "@件数", "本"}
                                      << QStringList{"书刊数:3本", "", "旧"} << 2;
        QTest::newRow("fixed text") << "全部列表" << QStringList{"文件", "", ""}
                                    << QStringList{"文件", "文件", "文件"} << 3;
        QTest::newRow("all empty") << "全部列表" << QStringList{"", "", ""} << QStringList{"", "", ""} << 3;
        QTest::newRow("quote stays text") << "批发" << QStringList{"O'Neil", "", "@全称"}
                                          << QStringList{"旧", "旧", "O'Neil丙"} << 1;
    }

    void rewritingAColumn()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, parts);
        QFETCH(QStringList, goods);
        QFETCH(int, changed);
        Database db(m_tmp.folder(), "rewrite");
        db.execCommand(QStringLiteral("delete from ReceiverList"));
        Receiver a = receiver("甲", "网店"), b = receiver("乙", "网店"), c = receiver("丙", "批发");
        a.amount = "3";
        b.amount = "";   // empty: no value to join
        c.amount = "7";
        a.goods = b.goods = c.goods = "旧";
        ReceiverList(db).add({a, b, c});
        const ColumnRewrite::Request request{group, "@内件说明", parts.at(0), parts.at(1), parts.at(2)};
        QCOMPARE(ColumnRewrite(db).apply(request), changed);
        QCOMPARE(db.openQuery("select 内件说明 from ReceiverList order by ID").columnTexts(), goods);
        if (group == QLatin1String("全部列表") && parts.at(1) == QLatin1String("@件数"))
            QVERIFY(db.openQuery("select 内件说明 from ReceiverList where 全称='乙'").value("内件说明").isNull());
    }

    void rewriteRefusesUnknownColumns()
    {
        Database db(m_tmp.folder(), "rewrite-bad");
        fill(db);
        ColumnRewrite rewrite(db);
        for (const ColumnRewrite::Request &r :
             {ColumnRewrite::Request{"全部列表", "@内件说明=1;--", "x", "", ""},
              ColumnRewrite::Request{"全部列表", "@ID", "x", "", ""},
              ColumnRewrite::Request{"全部列表", "@内件说明", "@件数) || (select", "", ""}}) {
            QVERIFY_THROWS_EXCEPTION(DbError, rewrite.apply(r));
        }
        QCOMPARE(db.scalar("select count(*) from ReceiverList where 内件说明='x'").toInt(), 0);
        QCOMPARE(ColumnRewrite::check({"", "", "a", "", ""}), ColumnRewrite::Check::NoTarget);
        QCOMPARE(ColumnRewrite::check({"", "@备注", " ", "", ""}), ColumnRewrite::Check::AskToEmpty);
        QCOMPARE(ColumnRewrite::targetColumn(" @内件@说明 "), QStringLiteral("内件说明"));
        QCOMPARE(ColumnRewrite::resultText(0, "备注"), QStringLiteral("没有修改或修改失败~"));
        QCOMPARE(ColumnRewrite::resultText(2, "备注"), QStringLiteral("2条收件人的【备注】修改成功！"));
        QVERIFY(!rewrite.columnItems().contains("@ID"));
        QVERIFY(rewrite.columnItems().contains("@内件说明"));
    }

    // The receiver row over the entry window's waybill: receiver boxes and
    // goods when the row has any, the five optional values as ticked; a hidden mobile
    // box moves the mobile into an empty telephone; "目的站关联城市" lets
    // the city decide the station.
    void receiverIntoWaybill_data()
    {
        QTest::addColumn<bool>("optionsOn");
        QTest::addColumn<bool>("mobileShown");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("destIsCity");
        QTest::addColumn<QString>("expectPhone");
        QTest::addColumn<QString>("expectMoney");
        QTest::addColumn<QString>("expectDest");
        QTest::newRow("all ticked") << true << true << "010-1" << false << "010-1" << "22" << "首都";
        QTest::newRow("none ticked") << false << true << "010-1" << false << "010-1" << "" << "";
        QTest::newRow("mobile box hidden, no phone") << true << false << "" << false << "139" << "22" << "首都";
        QTest::newRow("mobile box hidden, phone") << true << false << "010-1" << false << "010-1" << "22" << "首都";
        QTest::newRow("mobile box shown, no phone") << true << true << "" << false << "" << "22" << "首都";
        QTest::newRow("station follows city") << true << true << "010-1" << true << "010-1" << "22" << "北京市";
    }

    void receiverIntoWaybill()
    {
        QFETCH(bool, optionsOn);
        QFETCH(bool, mobileShown);
        QFETCH(QString, phone);
        QFETCH(bool, destIsCity);
        QFETCH(QString, expectPhone);
        QFETCH(QString, expectMoney);
        QFETCH(QString, expectDest);
        WaybillDraft draft;
        draft.setText("zdHKR", "砚舟文具");
        draft.setText("edtMoney", "99");   // the sender's own fee
        draft.setText("zdBz", "寄件人备注");
        draft.options.destSiteIsCity = destIsCity;
        Receiver r = receiver("东方书店");
        r.phone = phone;
        r.mobile = "139";
        BatchPrintOptions o;
        o.money = o.amount = o.destSite = o.weight = o.remark = optionsOn;
        VisibleControls visible({"zdSKR", "zdskrDH"});
        if (mobileShown)
            visible.insert("skrHandset");
        BatchFill::fillReceiver(draft, r, o, visible);
        QCOMPARE(draft.text("zdHKR"), QStringLiteral("砚舟文具"));
        QCOMPARE(draft.text("zdSKR"), QStringLiteral("东方书店"));
        QCOMPARE(draft.text("zdWPNR"), QStringLiteral("书籍"));
        QCOMPARE(draft.text("skrHandset"), QStringLiteral("139"));
        QCOMPARE(draft.text("zdskrDH"), expectPhone);
        QCOMPARE(draft.text("edtMoney"), expectMoney);
        QCOMPARE(draft.text("cbDestSite"), expectDest);
        QCOMPARE(draft.text("zdBz"), optionsOn ? QStringLiteral("易碎") : QString());
        QCOMPARE(draft.text("edtAmount"), optionsOn ? QStringLiteral("3") : QString());
        QCOMPARE(draft.text("edtWeight"), optionsOn ? QStringLiteral("1.5") : QString());

        // A row without goods keeps the goods typed for the batch.
        WaybillDraft typed;
        typed.setText("zdWPNR", "文具");
        r.goods = " ";
        BatchFill::fillReceiver(typed, r, o, visible);
        QCOMPARE(typed.text("zdWPNR"), QStringLiteral("文具"));
    }

    // What one batch leaves on the entry window never feeds the next: a box
    // still showing the last receiver's value gets back the seller's own;
    // what the seller typed afterwards is kept.
    void leftoversOfABatch()
    {
        const VisibleControls visible({"zdSKR", "zdWPNR"});
        const BatchPrintOptions o;
        const auto pageOf = [&](const WaybillDraft &base, Receiver r) {
            ReceiverPages pages(base, visible, {r}, o);
            return pages.page(0);
        };
        Receiver withGoods = receiver("西湖书社");
        withGoods.goods = QStringLiteral("书籍3");
        Receiver without = receiver("东方书店");
        without.goods.clear();

        for (const QString &own : {QString(), QStringLiteral("衣服")}) {
            BatchLeftovers leftovers;
            WaybillDraft entry;
            entry.setText("zdHKR", "砚舟文具");
            entry.setText("zdWPNR", own);
            // First batch: its last receiver's goods show on the entry window.
            const WaybillDraft base = leftovers.nextBase(entry);
            const WaybillDraft last = pageOf(base, withGoods);
            leftovers.remember(base, last);
            entry = last;
            QCOMPARE(entry.text("zdWPNR"), QStringLiteral("书籍3"));
            // Second batch: a row without goods prints the seller's goods.
            const WaybillDraft next = leftovers.nextBase(entry);
            QCOMPARE(next.text("zdWPNR"), own);
            QCOMPARE(next.text("zdHKR"), QStringLiteral("砚舟文具"));
            QCOMPARE(pageOf(next, without).text("zdWPNR"), own);
            leftovers.remember(next, pageOf(next, without));
            // Goods typed after a batch are the next batch's own.
            entry.setText("zdWPNR", "文件");
            QCOMPARE(pageOf(leftovers.nextBase(entry), without).text("zdWPNR"), QStringLiteral("文件"));
        }
    }

    // The grid's model: rows fetched a chunk at a time, in pinyin order;
    // a typed row is no receiver until its first value is posted.
    void listModelFetchesAndTypes()
    {
        Database db(m_tmp.folder(), "model");
        db.execCommand(QStringLiteral("delete from ReceiverList"));
        QList<Receiver> many;
        const QStringList names{"张", "李", "王"};
        for (int i = 0; i < 600; ++i)
            many << receiver(names.at(i % 3) + QString::number(i / 3), "网店");
        ReceiverList(db).add(many);

        ReceiverListModel model(db);
        model.load(QStringLiteral(" 网店 "));
        QCOMPARE(model.totalRows(), 600);
        QCOMPARE(model.rowCount(), int(ReceiverListModel::ChunkSize));
        QVERIFY(model.canFetchMore());
        model.fetchAll();
        QCOMPARE(model.rowCount(), 600);
        QCOMPARE(model.text(599, "全称"), many.last().name);

        model.sortBy(QStringLiteral("全称"));   // the direction turns: descending
        model.sortBy(QStringLiteral("全称"));   // ascending: li, wang, zhang
        QCOMPARE(model.text(0, "全称").left(1), QStringLiteral("李"));
        model.fetchAll();
        QCOMPARE(model.text(599, "全称").left(1), QStringLiteral("张"));
        QCOMPARE(model.allStoredReceivers().size(), 600);

        // A cell typed into a stored row is written at once.
        const int phone = model.columnOf("电话");
        QVERIFY(model.setData(model.index(0, phone), "0571-1"));
        QCOMPARE(db.scalar("select 电话 from ReceiverList where ID=?", {model.keyAt(0)}).toString(),
                 QStringLiteral("0571-1"));
        QVERIFY(!(model.flags(model.index(0, model.columnOf("ID"))) & Qt::ItemIsEditable));

        // The typed row: counted and printed only once posted.
        QSignalSpy stored(&model, &ReceiverListModel::storedCountChanged);
        const int row = model.beginTypedRow(1);
        QCOMPARE(model.typedRow(), 1);
        QCOMPARE(model.text(row, ReceiverList::GroupColumn), QStringLiteral("网店"));
        QCOMPARE(model.storedCount(), 600);
        QCOMPARE(model.storedReceivers({0, 1, 2}).size(), 2);
        QVERIFY(model.setData(model.index(row, phone), QString()));   // nothing typed yet
        QVERIFY(model.discardTypedRow());
        QCOMPARE(model.rowCount(), 600);
        QCOMPARE(model.text(1, "全称").left(1), QStringLiteral("李"));
        model.beginTypedRow(0);
        QVERIFY(model.setData(model.index(0, model.columnOf("全称")), "手输书店"));
        QCOMPARE(model.typedRow(), -1);
        QCOMPARE(model.storedCount(), 601);
        QCOMPARE(stored.size(), 1);
        QVERIFY(!model.discardTypedRow());
        QCOMPARE(db.scalar("select count(*) from ReceiverList where 全称='手输书店' and 批打分组='网店'").toInt(), 1);
        QCOMPARE(model.receiverAt(0).name, QStringLiteral("手输书店"));
        QCOMPARE(model.receiverAt(0).id, model.keyAt(0));
    }

    // Every write of the list fails through the connection: logged (without
    // the values) and thrown; the grid reports a refused cell.
    void failedWritesAreLogged()
    {
        Database db(m_tmp.folder(), "refused");
        fill(db);
        const int id = db.scalar("select min(ID) from ReceiverList").toInt();
        for (const char *event : {"insert", "delete", "update"})
            test::refuseWrites(db, "ReceiverList", event);
        const QRegularExpression logged(QStringLiteral("statement failed:.*refused"));
        QTest::ignoreMessage(QtWarningMsg, logged);
        QVERIFY_THROWS_EXCEPTION(DbError, ReceiverList(db).add({receiver("好")}));
        QTest::ignoreMessage(QtWarningMsg, logged);
        QVERIFY_THROWS_EXCEPTION(DbError, ReceiverList(db).remove({id}));
        QTest::ignoreMessage(QtWarningMsg, logged);
        QVERIFY_THROWS_EXCEPTION(DbError, ReceiverList(db).insertTyped({{"全称", "手输"}}));

        ReceiverListModel model(db);
        model.load(ReceiverList::AllLists);
        QSignalSpy refused(&model, &ReceiverListModel::writeFailed);
        QTest::ignoreMessage(QtWarningMsg, logged);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cell not stored")));
        QVERIFY(!model.setData(model.index(0, model.columnOf("电话")), "1"));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(model.text(0, "电话"), QStringLiteral("010-1234"));
        for (const char *event : {"insert", "delete", "update"})
            test::allowWrites(db, "ReceiverList", event);
    }

    // One quoting for names in statements, and a checked one for columns
    // that come from outside.
    void namesInStatements()
    {
        QCOMPARE(Database::quoteName(QStringLiteral("内件说明")), QStringLiteral("\"内件说明\""));
        QCOMPARE(Database::quoteName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
        QVERIFY_THROWS_EXCEPTION(DbError, Database::quoteName(QStringLiteral("a") + QChar(0)));
        Database db(m_tmp.folder(), "names");
        QCOMPARE(db.quotedColumn(ReceiverList::Table, QStringLiteral(" 内件说明 ")), QStringLiteral("\"内件说明\""));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no such column")));
        QVERIFY_THROWS_EXCEPTION(DbError, db.quotedColumn(ReceiverList::Table, QStringLiteral("ID\"; drop table x; --")));
    }

    // The column table names and binds every field once, in one order: a
    // receiver with every field different comes back as it went in.
    void receiverColumnsRoundTrip()
    {
        Database db(m_tmp.folder(), "round");
        Receiver r;
        int i = 0;
        for (const QString &column : ReceiverList::columns().names()) {
            ReceiverList::columns().readWith(
                [&](const QString &c) -> std::optional<QVariant> {
                    if (c != column)
                        return std::nullopt;
                    return QStringLiteral("v%1").arg(i++);
                },
                r);
        }
        QCOMPARE(ReceiverList::columns().names().size(), 17);
        const int id = ReceiverList(db).add({r}).first();
        RowSet rows = db.openQuery("select * from ReceiverList where ID=?", {id});
        Receiver back = Receiver::fromRow(rows);
        QCOMPARE(back.id, id);
        back.id = -1;
        QCOMPARE(ReceiverList::columns().values(back), ReceiverList::columns().values(r));
        QCOMPARE(back.postcode, r.postcode);
        QCOMPARE(static_cast<const Address &>(back), static_cast<const Address &>(r));
    }

    // Three receivers are one document of three pages, each with its own
    // receiver, a page break between them and none after the last; with
    // "打印费用" unticked no fee prints although the sender typed one.
    void threeReceiversOneDocument()
    {
        Database db(m_tmp.folder(), "three");
        RecordingPrintDevice device;
        Job j(db, m_tmp.folder(), device);
        j.base.setText("edtMoney", "99");
        BatchPrintOptions options;
        options.money = false;
        ReceiverPages pages(j.base, j.visible, {receiver("甲书店"), receiver("乙书店"), receiver("丙书店")}, options);
        BatchPrinter batch(j.job, j.source, j.state);
        QList<int> seen;
        batch.setProgress([&](int sent, int) { seen << sent; return true; });
        const BatchResult result = batch.print(pages.count(), pages.pages());
        QVERIFY2(j.messages.isEmpty(), qPrintable(j.messages.join('\n')));
        QVERIFY(result.printed());
        QCOMPARE(result.sent, 3);
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(device.documentsEnded(), 1);
        QCOMPARE(device.pages(), 3);
        const char *names[] = {"甲书店", "乙书店", "丙书店"};
        for (int p = 0; p < 3; ++p) {
            const QStringList texts = drawnTexts(device, p);
            QVERIFY(texts.contains(QStringLiteral("砚舟文具")));
            for (int other = 0; other < 3; ++other)
                QCOMPARE(texts.contains(QString::fromUtf8(names[other])), other == p);
            QVERIFY(!texts.contains(QStringLiteral("99")));
            QVERIFY(!texts.contains(QStringLiteral("22")));
        }
        QVERIFY(!j.state.printReady);
    }

    // Copies: one page without a break, or 300 pages in one document.
    void copies_data()
    {
        QTest::addColumn<int>("copies");
        QTest::newRow("1") << 1;
        QTest::newRow("300") << 300;
    }

    void copies()
    {
        QFETCH(int, copies);
        Database db(m_tmp.folder(), "copies");
        RecordingPrintDevice device;
        Job j(db, m_tmp.folder(), device);
        const BatchResult result = BatchPrinter(j.job, j.source, j.state).printCopies(j.base, copies);
        QVERIFY(result.printed());
        QCOMPARE(result.sent, copies);
        QCOMPARE(device.documentsEnded(), 1);
        QCOMPARE(device.pages(), copies);
        QCOMPARE(drawnTexts(device).count(QStringLiteral("砚舟文具")), copies);
    }

    // Cancelling between receivers abandons the document: nothing reaches
    // the spooler and the job is not reported as printed.
    void cancelAbandonsTheJob()
    {
        Database db(m_tmp.folder(), "cancel");
        RecordingPrintDevice device;
        Job j(db, m_tmp.folder(), device);
        ReceiverPages pages(j.base, j.visible, {receiver("甲"), receiver("乙"), receiver("丙"), receiver("丁")}, {});
        BatchPrinter batch(j.job, j.source, j.state);
        batch.setProgress([](int sent, int) { return sent < 2; });
        const BatchResult result = batch.print(pages.count(), pages.pages());
        QCOMPARE(result.outcome, BatchResult::Outcome::Cancelled);
        QCOMPARE(result.sent, 2);
        QCOMPARE(device.documentsEnded(), 0);
        QCOMPARE(device.documentsAborted(), 1);
        QVERIFY(!device.isPrinting());
        QVERIFY(!j.state.printReady);
        QVERIFY(batchOutcomeText(result).contains(QStringLiteral("已取消")));
    }

    // A printer that fails between receivers ends the job; the message
    // names the last receiver sent and where to start again.
    void printerFailureNamesTheLastReceiver()
    {
        Database db(m_tmp.folder(), "fail");
        FailingPrinter device;
        device.failAfter = 2;
        Job j(db, m_tmp.folder(), device);
        const QList<Receiver> list = {receiver("甲"), receiver("乙"), receiver("丙"), receiver("丁")};
        ReceiverPages pages(j.base, j.visible, list, {});
        const BatchResult result = BatchPrinter(j.job, j.source, j.state).print(pages.count(), pages.pages());
        QCOMPARE(result.outcome, BatchResult::Outcome::PrinterFailed);
        QCOMPARE(result.sent, 2);
        QCOMPARE(device.documentsEnded(), 0);
        QCOMPARE(device.documentsAborted(), 1);
        const QString text = batchOutcomeText(result, [&](int i) { return list.at(i).name; });
        QVERIFY2(text.contains(QStringLiteral("最后送出的是第 2 张：乙")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("从第 3 张起")), qPrintable(text));
        QVERIFY(j.messages.contains(QStringLiteral("打印出错，请检查打印机是否可用！")));
    }

    // An item the printer refuses to draw is reported once per job.
    void itemErrorOncePerJob()
    {
        Database db(m_tmp.folder(), "gone");
        RecordingPrintDevice device;
        device.failOnText(QStringLiteral("乙"));
        Job j(db, m_tmp.folder(), device);
        ReceiverPages pages(j.base, j.visible, {receiver("乙"), receiver("乙")}, {});
        const BatchResult result = BatchPrinter(j.job, j.source, j.state).print(pages.count(), pages.pages());
        // The drawing error is an item's error: the document stays open
        // and the job goes on, reporting that item once, not per page.
        QVERIFY(result.printed());
        QCOMPARE(j.messages.count(QStringLiteral("打印ZDSKR出现错误！")), 1);
    }

    // A printer that drops the document in the middle of a page ends the
    // job there, instead of failing every remaining item and page.
    void printerGoneMidPage()
    {
        Database db(m_tmp.folder(), "gone");
        VanishingPrinter device;
        device.vanishOn = QStringLiteral("乙");
        Job j(db, m_tmp.folder(), device);
        const QList<Receiver> list = {receiver("甲"), receiver("乙"), receiver("丙")};
        ReceiverPages pages(j.base, j.visible, list, {});
        const BatchResult result = BatchPrinter(j.job, j.source, j.state).print(pages.count(), pages.pages());
        QCOMPARE(result.outcome, BatchResult::Outcome::PrinterFailed);
        QCOMPARE(result.sent, 1);
        QCOMPARE(device.drawsAfterGone, 0);
        QCOMPARE(device.documentsEnded(), 0);
        QVERIFY(batchOutcomeText(result, [&](int i) { return list.at(i).name; })
                    .contains(QStringLiteral("最后送出的是第 1 张：甲")));
    }

    // The template's items are read once per job: a position stored
    // between two jobs applies to the next.
    void itemRowsReadPerJob()
    {
        Database db(m_tmp.folder(), "perjob");
        test::putTemplate(db, 9001, "快递单(测试)", "测试单");
        test::putItem(db, 9001, {"ZDSKR", 100, 50, 10});
        RecordingPrintDevice device;
        PrintJobState state;
        DevicePrinters printers(device);
        ItemPrinter items(db, device, {});
        WaybillDraft draft;
        draft.setTemplateId(9001);
        draft.setTemplateTitle("测试单");
        draft.setText("zdSKR", "东方");
        DraftPrintSource source(draft, VisibleControls({"zdSKR"}));
        PrintJob job(state, db, items, printers, source, {});
        BatchPrinter batch(job, source, state);
        QVERIFY(batch.printCopies(draft, 2).printed());
        const int firstX = device.texts().first().x;
        QCOMPARE(device.texts().last().x, firstX);
        db.execCommand("update ckControl set CtlX=200 where CheckTypeID=9001");
        device.clear();
        QVERIFY(batch.printCopies(draft, 1).printed());
        QVERIFY(device.texts().first().x > firstX);
    }

    void receiversFromASpreadsheet()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("orders.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("收货人,手机,收货地址,城市,数量\n张三,'13800001111,北京路1号,北京,2\n,,,,\n李四,139,上海路2号,上海,1\n");
        f.close();
        const SheetReceivers read = SheetReceivers::read(SpreadsheetReader::read(path));
        QVERIFY(read.hasUnitOrContact);
        QCOMPARE(read.receivers.size(), 2);
        QCOMPARE(read.skipped, 1);
        QCOMPARE(read.receivers.at(0).name, QStringLiteral("张三"));   // the contact stands in for the unit
        QCOMPARE(read.receivers.at(0).mobile, QStringLiteral("13800001111"));
        QCOMPARE(read.receivers.at(1).city, QStringLiteral("上海"));
    }

    void templateByNumberOrName()
    {
        Database db(m_tmp.folder(), "find");
        const QString describe = TemplateStore(db).templateRow(kTemplate)->typeDescribe;
        QCOMPARE(StandaloneDraft::findTemplate(db, "1401"), std::optional<int>(kTemplate));
        QCOMPARE(StandaloneDraft::findTemplate(db, " " + describe + " "), std::optional<int>(kTemplate));
        QCOMPARE(StandaloneDraft::findTemplate(db, "9999"), std::nullopt);
        QCOMPARE(StandaloneDraft::findTemplate(db, "没有的快递"), std::nullopt);
        QCOMPARE(StandaloneDraft::findTemplate(db, "' or 1=1 --"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestBatchCore)
#include "tst_batch_core.moc"
