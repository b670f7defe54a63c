// The import's rules without the window: column matching from headers, and
// rows saved into the address book and batch lists with duplicates,
// invalid rows, failures, questions and the log.

#include "TestSupport.h"
#include "core/import/ImportColumns.h"
#include "core/import/ImportLog.h"
#include "core/import/PartyImport.h"
#include "core/office/SpreadsheetReader.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/util/IniFile.h"

#include <QTest>

using namespace kdd;
using F = ImportField;

namespace {

SheetText sheetOf(const QList<QStringList> &rows)
{
    // Trailing empty rows count, as a used range with formatted empty rows
    // at its end gives them.
    SheetText s = SheetText::fromRows(rows);
    s.rowCount = int(rows.size());
    for (const QStringList &r : rows)
        s.colCount = std::max(s.colCount, int(r.size()));
    return s;
}

// A program folder, an importer on it, and the questions it asked.
struct Import
{
    Import()
        : db(tmp.folder(), "import")
        , importer(db, ImportLog::pathIn(tmp.folder()))
    {
        // As the program and kddprint-import run it, on the current schema.
        SchemaUpgrade::run(tmp.folder().dataFile());
        importer.setAsk([this](const ImportQuestion &q) {
            questions << q;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
    ImportResult run(const QList<QStringList> &rows, const ImportOptions &options = {})
    {
        const SheetText sheet = sheetOf(rows);
        return importer.run(sheet, autoMatchColumns(sheetHeaders(sheet), options.scene), options);
    }
    int count(const QString &table, const QString &where = "1=1", const QVariantList &params = {})
    {
        return db.scalar("select count(*) from " + table + " where " + where, params).toInt();
    }
    IniFile log() const { return IniFile(ImportLog::pathIn(tmp.folder())); }

    test::TempProgramFolder tmp;
    Database db;
    PartyImporter importer;
    QList<ImportQuestion> questions;
    QList<bool> answers;
};

const QStringList kHeader{"公司", "联系人", "电话", "手机", "地址", "备注"};

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void autoMatching_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QString>("expected");   // box=column pairs, orderNumber/memberName included
        QTest::newRow("shop export") << QStringList{"姓名", "手机", "收货地址", "邮编"} << false
                                     << "cbContactor=1 cbHandset=2 cbAddress=3 cbZipCode=4";
        // 移动电话 has 电话, so rule 3 takes it before rule 4.
        QTest::newRow("telephone rule before mobile") << QStringList{"联系电话", "手机/电话", "手机号", "移动电话"} << false
                                                      << "cbPhone=4 cbHandset=3";
        QTest::newRow("province has, city is") << QStringList{"省份", "所在城市", "市", "区"} << false
                                               << "cbProvince=1 cbCity=3 cbTown=4";
        QTest::newRow("first remark stays") << QStringList{"备注", "留言", "扩展信息"} << false << "cbRemark=1";
        QTest::newRow("later unit replaces") << QStringList{"全称", "公司", "收货人", "联系人"} << false
                                             << "cbName=2 cbContactor=4";
        QTest::newRow("empty header ends the columns") << QStringList{"全称", "联系人", "电话", "", "地址"} << false
                                                       << "cbName=1 cbContactor=2 cbPhone=3";
        QTest::newRow("book fields") << QStringList{"分类", "单位类型", "编号", "物品", "国别", "Address"} << false
                                     << "cbCountry=5 cbAddress=6 cbInputCode=3 cbACCType=2 cbGroup=1";
        QTest::newRow("batch fields") << QStringList{"城市", "目的地", "物品内容", "数目", "计费重量", "总费用", "编号"}
                                      << true << "cbCity=1 cbWPNR=3 cbDestSite=2 cbAmount=4 cbWeight=5 cbMoney=6";
        QTest::newRow("order and member") << QStringList{"订单编号", "买家会员名", "旺旺号", "会员名"} << true
                                          << "orderNumber=1 memberName=4";
        QTest::newRow("order only in batch") << QStringList{"订单编号", "会员名"} << false << "";
        // The commonest export header for the receiver's name; a header
        // naming the contact's telephone or mobile is that number.
        QTest::newRow("收件人 is the contact") << QStringList{"收件人", "收件人手机", "收件人地址"} << true
                                               << "cbContactor=1 cbHandset=2 cbAddress=3";
        QTest::newRow("contact's numbers") << QStringList{"联系人", "联系人电话", "联系人手机", "联系人地址"} << false
                                           << "cbContactor=1 cbPhone=2 cbHandset=3 cbAddress=4";
        QTest::newRow("contact name stays contact") << QStringList{"联系人姓名", "手机"} << false
                                                    << "cbContactor=1 cbHandset=2";
        // Full-width and no-break spaces around a header are blanks.
        QTest::newRow("wide blanks trimmed") << QStringList{"\u3000姓名\u3000", "\u00A0电话\u00A0", "城市\u3000"} << false
                                             << "cbContactor=1 cbPhone=2 cbCity=3";
    }
    void autoMatching()
    {
        QFETCH(QStringList, headers);
        QFETCH(bool, batch);
        QFETCH(QString, expected);
        // The window reads row 1 up to the first empty header.
        SheetText sheet = sheetOf({headers});
        const ColumnMatch m = autoMatchColumns(sheetHeaders(sheet), batch ? ImportScene::BatchList : ImportScene::AddressBook);
        QStringList got;
        for (const ImportFieldInfo &info : importFields())
            if (m.has(info.field))
                got << QString::fromLatin1(*info.box ? info.box
                                                     : info.field == F::OrderNumber ? "orderNumber" : "memberName")
                        + '=' + QString::number(m.column(info.field));
        QCOMPARE(got.join(' '), expected);
    }

    void columnChoices()
    {
        QCOMPARE(columnChoiceText(3, "电话"), QString("列3:电话"));
        QCOMPARE(columnOfChoice("列12:收货地址"), 12);
        QCOMPARE(columnOfChoice("列3:备注:多"), 3);
        QCOMPARE(columnOfChoice(""), 0);
        QCOMPARE(columnOfChoice("列:x"), 0);
        QCOMPARE(trimCellText("\u3000 张三\u00A0\t"), QString("张三"));
    }

    // The same party twice, a party already in the book, an empty row and
    // a row without unit, contact and telephone: two added, the rest
    // skipped and logged in order with running numbers.
    void duplicatesAndInvalidRowsAreSkippedAndLogged()
    {
        Import im;
        im.db.execCommand("insert into ckPersonalInfoTable (全称,联系人,电话) values('老客户','王五','010-1')");
        const ImportResult r = im.run({kHeader,
                                       {"华南电子", "张三", "0755-'1234'", "'139", "深圳科技路1号", "常客"},
                                       {"华南电子", "张三", "0755-1234", "", "深圳别处", ""},
                                       {},
                                       {"老客户", "王五", "010-1"},
                                       {"", "", "", "13900000000", "无名路9号"},
                                       {"O'Brien Ltd", "李四", "", "", "", ""}});
        QCOMPARE(r.outcome, ImportResult::Outcome::Done);
        QCOMPARE(r.added, 2);
        QCOMPARE(r.skipped, 4);
        QCOMPARE(r.duplicates, 2);
        QCOMPARE(r.invalid, 2);
        QVERIFY(im.questions.isEmpty());
        QCOMPARE(im.count("ckPersonalInfoTable", "全称='华南电子' and 电话='0755-1234' and 手机='139' and 扩展信息='常客' "
                                                 "and 单位类型='收件单位' and 排序=0"), 1);
        QCOMPARE(im.count("ckPersonalInfoTable", "全称=?", {"O'Brien Ltd"}), 1);

        const IniFile log = im.log();
        QCOMPARE(log.keys("LOG"), (QStringList{"N1", "N2", "N3", "N4"}));
        QCOMPARE(log.readString("LOG", "N1"), QString("重复，单位：华南电子,联系人：张三,电话：0755-1234"));
        QCOMPARE(log.readString("LOG", "N2"), QString("无效行，地址："));
        QCOMPARE(log.readString("LOG", "N3"), QString("重复，单位：老客户,联系人：王五,电话：010-1"));
        QCOMPARE(log.readString("LOG", "N4"), QString("无效行，地址：无名路9号"));
        QCOMPARE(r.summary, QString("导入完成，共有 2 条导入成功！\r\n 其中跳过了4 条重复的或无效(单位、联系人、电话都为空)的记录！"));
        QVERIFY(log.readString("INFO", "MessageInfo").startsWith("导入完成，共有 2 条导入成功！"));

        // Run again: every stored row is found, case-insensitive as the
        // column compares, and the log starts over.
        const ImportResult again = im.run({kHeader, {"华南电子", "张三", "0755-1234"}, {"o'brien ltd", "李四", ""}});
        QCOMPARE(again.added, 0);
        QCOMPARE(again.duplicates, 2);
        QCOMPARE(im.log().keys("LOG"), (QStringList{"N1", "N2"}));
    }

    void criteriaDecideWhatIsADuplicate()
    {
        Import im;
        ImportOptions byName;
        byName.byContact = byName.byPhone = false;
        QCOMPARE(im.run({kHeader, {"甲", "张三", "1"}, {"甲", "李四", "2"}}, byName).added, 1);

        // No criterion: the question; No imports nothing.
        ImportOptions none;
        none.byName = none.byContact = none.byPhone = false;
        im.answers << false;
        const ImportResult declined = im.run({kHeader, {"乙", "王五", "3"}}, none);
        QCOMPARE(declined.outcome, ImportResult::Outcome::Declined);
        QCOMPARE(im.questions.last().caption, QString("重复匹配确认"));
        QCOMPARE(im.questions.last().text, QString("你未选择任何重复判断依据。这样将可能会插入重复记录。确认允许重复吗？"));
        QCOMPARE(im.count("ckPersonalInfoTable", "全称='乙'"), 0);
        // Yes allows duplicates.
        QCOMPARE(im.run({kHeader, {"乙", "王五", "3"}, {"乙", "王五", "3"}}, none).added, 2);

        // "判断重复" unticked: criteria ticked, no search.
        ImportOptions off;
        off.judgeRepeated = false;
        QCOMPARE(im.run({kHeader, {"乙", "王五", "3"}}, off).added, 1);
    }

    void duplicateQuestionDecides()
    {
        Import im;
        ImportOptions ask;
        ask.alertOnDuplicate = true;
        im.answers << false << true;   // No adds the first duplicate, Yes skips the second
        const ImportResult r = im.run({kHeader, {"丙", "赵六", "5"}, {"丙", "赵六", "5"}, {"丙", "赵六", "5"}}, ask);
        QCOMPARE(r.added, 2);
        QCOMPARE(r.duplicates, 1);
        QCOMPARE(im.questions.size(), 2);
        QCOMPARE(im.questions[0].caption, QString("记录已经存在"));
        QCOMPARE(im.questions[0].text, QString("单位\"丙(联系人:赵六)\"已经存在,是否跳过？点击\"是\"跳过,点击\"否\"继续添加！"));
        QCOMPARE(PartyImporter::duplicateQuestion("丙", "赵六", false),
                 QString("单位\"丙\"已经存在,是否跳过？点击\"是\"跳过,点击\"否\"继续添加！"));
    }

    void unitFromContactAndMissingColumns()
    {
        Import im;
        const QStringList header{"姓名", "手机", "收货地址", "邮编"};
        im.answers << true;
        const ImportResult yes = im.run({header, {"张三", "139", "路1号", "010010"}});
        QCOMPARE(im.questions.last().caption, QString("全称匹配确认"));
        QCOMPARE(im.questions.last().text,
                 QString("你未匹配【单位全称】的Excel列，系统将会以【联系人】列填充。你同意自动匹配吗？"));
        QCOMPARE(yes.added, 1);
        QCOMPARE(im.count("ckPersonalInfoTable", "全称='张三' and 联系人='张三' and 邮编='010010'"), 1);
        im.answers << false;
        QCOMPARE(im.run({header, {"李四", "138", "路2号"}}).added, 1);
        QCOMPARE(im.count("ckPersonalInfoTable", "全称='' and 联系人='李四'"), 1);

        const ImportResult none = im.run({{"手机", "地址"}, {"139", "路"}});
        QCOMPARE(none.outcome, ImportResult::Outcome::NoUnitOrContact);
        QCOMPARE(none.added, 0);
    }

    void headerOnlyAndEmptySheets()
    {
        Import im;
        const ImportResult header = im.run({kHeader});
        QCOMPARE(header.added, 0);
        QCOMPARE(header.summary, QString("导入完成，共有 0 条导入成功！\r\n"));
        QCOMPARE(im.log().keys("LOG"), QStringList());
    }

    // The batch scene: rows join the chosen list; duplicates are searched
    // in that list only, or in all lists for "全部列表", whose rows go to
    // the unnamed list. Order number and member name join the remark.
    void batchListScene()
    {
        Import im;
        im.db.execCommand("insert into ReceiverList (全称,联系人,电话,批打分组) values('孙七','孙七','8','老客户')");
        ImportOptions batch;
        batch.scene = ImportScene::BatchList;
        batch.batchGroup = " 新客户 ";
        batch.orderIdOn = true;
        batch.memberIdOn = true;
        const QStringList header{"收货人", "电话", "城市", "物品", "件数", "重量", "费用", "目的站", "留言", "订单编号", "买家会员名"};
        const ImportResult r = im.run({header, {"孙七", "8", "杭州", "书", "2", "1.5", "12", "杭州站", "轻放", "T100", "buyer1"}}, batch);
        QCOMPARE(r.added, 1);   // the same party in another list is no duplicate
        QCOMPARE(im.count("ReceiverList", "全称='孙七' and 批打分组='新客户' and 市='杭州' and 内件说明='书' and 件数='2' "
                                          "and 重量='1.5' and 费用='12' and 目的站='杭州站' and 备注=?",
                          {"轻放 订单:T100 会员ID:buyer1"}),
                 1);
        // The order and the buyer are also values of their own, for the
        // printed waybill.
        QCOMPARE(im.count("ReceiverList", "全称='孙七' and 订单号='T100' and 会员名='buyer1'"), 1);
        batch.batchGroup = PartyImporter::AllLists;
        batch.orderIdOn = batch.memberIdOn = false;
        const ImportResult all = im.run(
            {header, {"丁", "8"}, {"孙七", "8"}, {"戊", "9", "", "", "", "", "", "", "", "T200", "buyer2"}}, batch);
        QCOMPARE(all.added, 2);   // 丁 (contact 丁 ≠ 孙七) and 戊; 孙七 is in a list already
        QCOMPARE(im.count("ReceiverList", "全称='戊' and 批打分组=''"), 1);
        // Unticked boxes keep them out of the remark, not out of the list.
        QCOMPARE(im.count("ReceiverList", "全称='戊' and 备注='' and 订单号='T200' and 会员名='buyer2'"), 1);
        QCOMPARE(im.count("ReceiverList", "全称='丁' and 订单号 is null"), 1);
    }

    // A row the database refuses is logged under ERR, counted as skipped,
    // and the rows around it are kept.
    void refusedRowIsLoggedAsError()
    {
        Import im;
        test::refuseWrites(im.db, "ckPersonalInfoTable", "insert", "全称", "坏");
        const ImportResult r = im.run({kHeader, {"好", "a", "1"}, {"坏", "b", "2"}, {"也好", "c", "3"}, {}});
        QCOMPARE(r.added, 2);
        QCOMPARE(r.failed, 1);
        QCOMPARE(r.skipped, 2);
        QCOMPARE(im.log().readString("ERR", "N1"), QString("错误，单位：坏,联系人：b,电话：2"));
        QCOMPARE(im.log().readString("LOG", "N2"), QString("无效行，地址："));
        QCOMPARE(im.count("ckPersonalInfoTable", "全称 in ('好','也好')"), 2);
    }

    // The commit itself fails (a constraint checked only then): nothing is
    // stored, and nothing is counted as imported.
    void failedCommitCountsNothing()
    {
        if (test::onServer())
            QSKIP("a commit refused by SQLite's deferred foreign keys");
        Import im;
        im.db.execCommand("PRAGMA foreign_keys=ON");
        im.db.execCommand("create temp table guard_parent (id integer primary key)");
        im.db.execCommand("create temp table guard_child (pid integer references guard_parent(id)"
                          " deferrable initially deferred)");
        im.db.execCommand("create temp trigger guard after insert on main.ckPersonalInfoTable"
                          " begin insert into guard_child values (99); end");
        const ImportResult r = im.run({kHeader, {"甲", "a", "1"}, {"乙", "b", "2"}, {"丙", "c", "3"}});
        QCOMPARE(r.outcome, ImportResult::Outcome::Failed);
        QCOMPARE(r.added, 0);
        QCOMPARE(im.count("ckPersonalInfoTable", "全称 in ('甲','乙','丙')"), 0);
        QVERIFY2(r.summary.contains("已经导入 0 条"), qPrintable(r.summary));
        QCOMPARE(im.db.transactionDepth(), 0);
    }

    // A row that makes the database roll its batch back: the import ends
    // and tells the row's cause, not the failed commit that follows it.
    void rolledBackBatchReportsTheCause()
    {
        if (test::onServer())
            QSKIP("the server undoes the refused statement only, never a whole batch by itself");
        Import im;
        im.db.execCommand("create trigger refuse before insert on ckPersonalInfoTable when new.全称='坏' "
                          "begin select raise(rollback, 'database or disk is full'); end");
        const ImportResult r = im.run({kHeader, {"好", "a", "1"}, {"坏", "b", "2"}, {"也好", "c", "3"}});
        QCOMPARE(r.outcome, ImportResult::Outcome::Failed);
        QVERIFY2(r.problem.contains("database or disk is full"), qPrintable(r.problem));
        QVERIFY2(!r.problem.contains("no transaction"), qPrintable(r.problem));
        QCOMPARE(r.added, 0);   // the rolled-back batch held 好
        QCOMPARE(im.count("ckPersonalInfoTable", "全称 in ('好','坏','也好')"), 0);
    }

    // The summary's lines: no empty line before the formula notice, and the
    // log's one-line copy has no blank where a line break was.
    void summaryLines()
    {
        QCOMPARE(PartyImporter::summaryText(3, 0, 2).count("\r\n"), 1);
        QVERIFY(!PartyImporter::summaryText(3, 0, 2).contains("\r\n\r\n"));
        QVERIFY(PartyImporter::summaryText(3, 1, 2).contains("记录！\r\n注意"));
        Import im;
        im.run({kHeader, {"好", "a", "1"}, {"好", "a", "1"}});
        QCOMPARE(im.log().readString("INFO", "MessageInfo"),
                 QString("导入完成，共有 1 条导入成功！其中跳过了1 条重复的或无效(单位、联系人、电话都为空)的记录！"));
    }

    // Stopped between rows: the rows before stay stored whole, the rest is
    // not read, and the summary and the log say so.
    void stoppingKeepsTheRowsSoFar()
    {
        Import im;
        int asked = 0;
        im.importer.setStopRequested([&] { return ++asked > 3; });
        const ImportResult r = im.run({kHeader, {"甲", "a", "1"}, {"乙", "b", "2"}, {"丙", "c", "3"}, {"丁", "d", "4"}});
        QCOMPARE(r.outcome, ImportResult::Outcome::Stopped);
        QCOMPARE(r.added, 3);
        QCOMPARE(im.count("ckPersonalInfoTable", "全称 in ('甲','乙','丙')"), 3);
        QCOMPARE(im.count("ckPersonalInfoTable", "全称='丁'"), 0);
        QVERIFY(r.summary.startsWith("导入已停止：已经导入 3 条"));
        QVERIFY(im.log().readString("INFO", "MessageInfo").startsWith("导入已停止"));
        QCOMPARE(im.db.connection().isOpen() ? im.db.transactionDepth() : 0, 0);
    }

    // More rows than one batch: every row is stored once, and line breaks
    // inside cells stay out of the log's lines.
    void largeImportInBatches()
    {
        Import im;
        QList<QStringList> rows{kHeader};
        for (int i = 0; i < PartyImporter::BatchSize * 2 + 7; ++i)
            rows << QStringList{QString("单位%1").arg(i % 1200), "联系人", QString::number(i % 1200)};
        rows << QStringList{"", "", "", "", "第一行\n第二行"};
        int progressCalls = 0;
        im.importer.setProgress([&](int, int) { ++progressCalls; });
        const ImportResult r = im.run(rows);
        QCOMPARE(r.added, PartyImporter::BatchSize * 2 + 7);
        QCOMPARE(im.count("ckPersonalInfoTable"), r.added);
        QVERIFY(progressCalls > 10);
        QCOMPARE(im.log().readString("LOG", "N1"), QString("无效行，地址：第一行 第二行"));
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
