// The import window driven as a seller drives it: choosing a file, the
// proposed columns, the questions and messages, what reaches the database,
// the remembered options, and its openings from the address book and for
// the batch list.

#include "../office/SheetFixtures.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "WidgetLookup.h"
#include "ui/addressbook/ImportMatch.h"
#include "ui/addressbook/PersonManage.h"
#include "core/import/ImportLog.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/util/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kdd;
using namespace kdd::ui;
using test::child;

namespace {

// Each Fixture owns a fresh program folder with the schema upgraded, records file-open and
// file-choose requests instead of showing dialogs, and writes a GBK-encoded CSV holding a header,
// one party, an all-empty row and a copy of that party.
struct Fixture
{
    // tmp is the first member declared, so it already exists when this body runs the schema steps
    // on its data file.
    Fixture()
    {
        // The program runs the schema steps at start.
        SchemaUpgrade::run(tmp.folder().dataFile());
        // Records the path and reports success, so tests can check which file would have been
        // opened without opening anything.
        services.openFile = [this](const QString &path) {
            opened << path;
            return true;
        };
        // Returns chosen as it stands at call time, so a test sets chosen before clicking the
        // browse button; the filter is kept for checking.
        services.chooseSpreadsheet = [this](QWidget *, const QString &filter) {
            filters << filter;
            return chosen;
        };
        // The duplicate and the row of bare commas are what the address-book import later reports
        // as 2 skipped rows beside 1 added.
        csv = files.filePath("客户.csv");
        test::writeBytes(csv, toGbk(QStringLiteral("姓名,手机,收货地址,邮编,分组\r\n张三,13800001111,北京路1号,010010,老客户\r\n"
                                                   ",,,,\r\n张三,13800001111,北京路1号,010010,老客户\r\n")));
    }
    // A separate connection is opened for each count, so it sees what the window committed; table
    // and where are pasted into the SQL, so only literal conditions go in, and the default "1=1"
    // counts every row.
    int count(const QString &table, const QString &where = "1=1") const
    {
        Database db(tmp.folder(), "count");
        return db.scalar("select count(*) from " + table + " where " + where).toInt();
    }
    // Reads a remembered option from configtable by name, with the name bound as a parameter.
    QString setting(const QString &name) const
    {
        Database db(tmp.folder(), "count");
        return db.scalar("select cvalue from configtable where cname=?", {name}).toString();
    }

    test::TempProgramFolder tmp;
    // Tests queue replies in answers before a click and read back each box's caption and text
    // afterwards; clear() empties both between rounds.
    test::MessageRecorder messages;
    QTemporaryDir files;
    QString csv;
    QString chosen;
    QStringList filters;
    QStringList opened;
    ui::WindowServices services;
};

// Lists every item in order, including the leading empty one, so a combo box's whole content
// compares in one QCOMPARE.
QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Drives TfrmImport and the address book through their widgets, found by object name, with the
// Fixture standing in for dialogs and message boxes.
class TestImportWindow : public QObject
{
    Q_OBJECT

private slots:
    // Address-book scene: the file's columns offered and matched, the
    // unit question, duplicates and the empty row skipped, the summary box
    // when the log is not opened, and the book asked to list all.
    void addressBookImport()
    {
        Fixture f;
        int listed = 0;
        // Address-book scene, no list name, no parent window.
        TfrmImport w(f.tmp.folder(), f.services, ImportScene::AddressBook, {}, nullptr);
        w.setAfterImport([&] { ++listed; });
        w.show();
        QCOMPARE(w.windowTitle(), QString("砚舟软件-收、发件人资料导入"));
        QVERIFY(!child(w, "gbScene")->isEnabled());
        QVERIFY(child<QRadioButton>(w, "rdSJR")->isChecked());
        QVERIFY(child(w, "gbBook")->isVisible());
        QVERIFY(!child(w, "gbBatch")->isVisible());
        QVERIFY(!child(w, "btImport")->isEnabled());
        QCOMPARE(child(w, "lbSource")->toolTip(), QString("Excel的第一行必须为列名,遇空列名认为结束~"));

        f.chosen = f.csv;
        child<QPushButton>(w, "btBrowse")->click();
        QVERIFY(f.filters.first().contains("*.xlsx"));
        QVERIFY(f.filters.first().contains("*.ods"));
        QCOMPARE(child<QLineEdit>(w, "edtFile")->text(), f.csv);
        QVERIFY(child(w, "btImport")->isEnabled());
        QVERIFY(!child(w, "btViewLog")->isEnabled());
        QCOMPARE(w.statusText(), QString("请检查匹配数据列,全称和联系人为必选项！"));
        // Item 0 is the empty "no column" entry; the rest are "列N:header" numbered from 1 in file
        // order.
        QCOMPARE(items(child<QComboBox>(w, "cbName")),
                 (QStringList{"", "列1:姓名", "列2:手机", "列3:收货地址", "列4:邮编", "列5:分组"}));
        // No unit column is proposed, which is why the import asks the unit question with caption
        // 全称匹配确认.
        QCOMPARE(child<QComboBox>(w, "cbName")->currentText(), QString());
        QCOMPARE(child<QComboBox>(w, "cbContactor")->currentText(), QString("列1:姓名"));
        QCOMPARE(child<QComboBox>(w, "cbHandset")->currentText(), QString("列2:手机"));
        QCOMPARE(child<QComboBox>(w, "cbGroup")->currentText(), QString("列5:分组"));
        QCOMPARE(child<QComboBox>(w, "cbWPNR")->count(), 0);   // the other scene's boxes stay empty
        // A column chosen by hand counts.
        child<QComboBox>(w, "cbTown")->setCurrentIndex(3);

        // With the log not opened automatically, the window ends with a summary box instead.
        child<QCheckBox>(w, "ckReadLog")->setChecked(false);
        f.messages.answers << true;   // fill the unit from the contact
        child<QPushButton>(w, "btImport")->click();
        // Exactly two boxes: the unit question, then the summary.
        QCOMPARE(f.messages.messages.size(), 2);
        QCOMPARE(f.messages.messages[0].caption, QString("全称匹配确认"));
        QCOMPARE(f.messages.messages[1].caption, QString("导入结束"));
        QCOMPARE(f.messages.messages[1].text,
                 QString("导入完成，共有 1 条导入成功！\n 其中跳过了2 条重复的或无效(单位、联系人、电话都为空)的记录！"));
        // Index 3 of cbTown is "列3:收货地址", so the hand-chosen column puts 北京路1号 into 镇区, and 全称
        // holds the contact because the unit question was answered yes.
        QCOMPARE(f.count("ckPersonalInfoTable", "全称='张三' and 手机='13800001111' and 镇区='北京路1号' and 分组='老客户'"), 1);
        // The after-import callback ran once for this one import.
        QCOMPARE(listed, 1);
        QVERIFY(child(w, "btViewLog")->isEnabled());
        QVERIFY(!child(w, "pbImport")->isVisible());
        QVERIFY(w.statusText().startsWith("导入完成，共有 1 条导入成功！"));
        QVERIFY(f.opened.isEmpty());

        // With "完成后自动弹出查看导入日志" the log opens instead of the box.
        child<QCheckBox>(w, "ckReadLog")->setChecked(true);
        // Cleared so the counts below see only this round's boxes.
        f.messages.clear();
        f.messages.answers << true;
        child<QPushButton>(w, "btImport")->click();
        // Only the unit question remains; opening the log takes the summary's place.
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.opened, QStringList{ImportLog::pathIn(f.tmp.folder())});
        // The log is an INI file; its LOG section is expected to hold 3 keys after this import.
        QCOMPARE(IniFile(f.opened.first()).keys("LOG").size(), 3);
        child<QPushButton>(w, "btViewLog")->click();
        QCOMPARE(f.opened.size(), 2);

        // "停止" while it imports: what is stored so far stays, the window
        // stays open and can import again.
        const int before = f.count("ckPersonalInfoTable");
        f.messages.clear();
        f.messages.answers << true;
        // The zero-delay timer fires only from the event loop, so the stop is clicked after the
        // next line has begun the import; the message then reports 0 rows imported.
        QTimer::singleShot(0, &w, [&] { child<QPushButton>(w, "btStop")->click(); });
        child<QPushButton>(w, "btImport")->click();
        QCOMPARE(f.messages.messages.last().caption, QString("导入结束"));
        QVERIFY(f.messages.messages.last().text.startsWith("导入已停止：已经导入 0 条"));
        QCOMPARE(f.count("ckPersonalInfoTable"), before);
        QVERIFY(w.isVisible());
        QVERIFY(!child(w, "btStop")->isVisible());
        QVERIFY(child(w, "btImport")->isEnabled());
    }

    void questionsAndRefusals()
    {
        Fixture f;
        TfrmImport w(f.tmp.folder(), f.services, ImportScene::AddressBook, {}, nullptr);
        w.show();
        // The help button answers with the format rules as a message box.
        child<QToolButton>(w, "lbFormatHelp")->click();
        QCOMPARE(f.messages.last(), QString("Excel格式要求:\n  1、Excel的第一行必须是列名（例如:姓名,电话什么的）;\n"
                                            "  2、Excel的第一行不能含有空列，系统遇到空列认为列结束。"));
        // Unticking "判断重复" unticks the criteria: the question, No
        // imports nothing.
        w.setFile(f.csv);
        // Clicked as a user would, so the window's own handler unticks the duplicate criteria
        // checked below.
        child<QCheckBox>(w, "ckJudgeRepeated")->click();
        QVERIFY(!child<QCheckBox>(w, "ckName")->isChecked());
        QVERIFY(!child<QCheckBox>(w, "ckPhone")->isChecked());
        f.messages.clear();
        // No to "allow duplicates?" must abandon the import, leaving 张三 absent.
        f.messages.answers << false;
        child<QPushButton>(w, "btImport")->click();
        QCOMPARE(f.messages.texts(), QStringList{"你未选择任何重复判断依据。这样将可能会插入重复记录。确认允许重复吗？"});
        QCOMPARE(f.count("ckPersonalInfoTable", "联系人='张三'"), 0);

        // No unit and no contact column.
        child<QComboBox>(w, "cbContactor")->setCurrentIndex(0);
        f.messages.clear();
        f.messages.answers << true;
        child<QPushButton>(w, "btImport")->click();
        QCOMPARE(f.messages.last(), QString("收、发件单位名称、联系人不能同时为空，请选择有效的Excel数据文件并匹配项目！"));
        QCOMPARE(f.messages.messages.last().caption, QString("提示"));

        // A file that is no spreadsheet: a reason, no columns, no import.
        const QString bogus = f.files.filePath("照片.xlsx");
        // Four bytes that are no spreadsheet, under an .xlsx name.
        test::writeBytes(bogus, QByteArray("\xFF\xD8\xFF\xE0", 4));
        f.messages.clear();
        w.setFile(bogus);
        QVERIFY(f.messages.last().startsWith("不能打开Excel文件："));
        QVERIFY(f.messages.last().contains("不是可以读取的表格文件"));
        // Only the empty entry is left, since no columns could be read.
        QCOMPARE(child<QComboBox>(w, "cbName")->count(), 1);
        QVERIFY(!child(w, "btImport")->isEnabled());
        QVERIFY(child<QLabel>(w, "lbSheet")->text().isEmpty());

        // An empty file says so; the window goes on.
        const QString empty = f.files.filePath("空.csv");
        // A zero-byte file.
        test::writeBytes(empty, QByteArray());
        f.messages.clear();
        w.setFile(empty);
        QVERIFY2(f.messages.last().contains("空文件"), qPrintable(f.messages.last()));
        QVERIFY(!child(w, "btImport")->isEnabled());
    }

    // The remembered remark options are read when the window opens and
    // written when clicked.
    void orderAndMemberOptionsAreRemembered()
    {
        Fixture f;
        {
            // Scoped so the seeding connection is closed before the window reads the options;
            // ckOrderIDOn has no row afterwards and ckMemeberIDOn is 'checked'.
            Database db(f.tmp.folder(), "seed");
            db.execCommand("delete from configtable where cname in ('ckOrderIDOn','ckMemeberIDOn')");
            db.execCommand("insert into configtable (cname,cvalue) values('ckMemeberIDOn','checked')");
        }
        TfrmImport w(f.tmp.folder(), f.services, ImportScene::BatchList, "老客户", nullptr);
        QVERIFY(!child<QCheckBox>(w, "ckOrderIDOn")->isChecked());
        QVERIFY(child<QCheckBox>(w, "ckMemeberIDOn")->isChecked());
        QVERIFY(child<QCheckBox>(w, "ckOrderIDOn")->toolTip().contains("订单编号"));
        // Each click flips its box and stores it at once: 'checked' when ticked, 'no' when
        // unticked.
        child<QCheckBox>(w, "ckOrderIDOn")->click();
        child<QCheckBox>(w, "ckMemeberIDOn")->click();
        QCOMPARE(f.setting("ckOrderIDOn"), QString("checked"));
        QCOMPARE(f.setting("ckMemeberIDOn"), QString("no"));
    }

    // The batch list's opening: its list name, "判断重复" unticked, the
    // batch boxes, rows into ReceiverList, and its refresh afterwards.
    void batchListOpening()
    {
        Fixture f;
        {
            Database db(f.tmp.folder(), "seed");
            // The padded ' 老客户 ' and the empty group show up as "" and "老客户" after "全部列表" in the
            // list box checked below.
            db.execCommand("insert into ReceiverList (全称,批打分组) values('x',' 老客户 '),('y','')");
        }
        const QString xlsx = f.files.filePath("orders.xlsx");
        // The order number is a numeric cell, yet it must come out as the text 20240305001 in 订单号
        // and in the remark.
        QVERIFY(test::writeXlsxParts(xlsx,
            "<row><c t=\"inlineStr\"><is><t>收货人</t></is></c><c t=\"inlineStr\"><is><t>城市</t></is></c>"
            "<c t=\"inlineStr\"><is><t>物品</t></is></c><c t=\"inlineStr\"><is><t>订单编号</t></is></c></row>"
            "<row><c t=\"inlineStr\"><is><t>王五</t></is></c><c t=\"inlineStr\"><is><t>杭州</t></is></c>"
            "<c t=\"inlineStr\"><is><t>书</t></is></c><c><v>20240305001</v></c></row>"));
        int refreshed = 0;
        // Runs inside the spreadsheetImport service, so every check happens while
        // openImportForBatchList holds the window.
        const auto drive = [&](TfrmImport &w) {
            w.show();
            QVERIFY(child<QRadioButton>(w, "rdMutiPrint")->isChecked());
            QVERIFY(child(w, "gbBatch")->isVisible());
            QVERIFY(!child(w, "gbBook")->isVisible());
            auto *list = child<QComboBox>(w, "cbListName");
            QCOMPARE(list->currentText(), QString("老客户"));
            QCOMPARE(items(list), (QStringList{"全部列表", "", "老客户"}));
            // The batch scene starts with duplicate checking off, so the first box is the 重复匹配确认
            // question.
            QVERIFY(!child<QCheckBox>(w, "ckJudgeRepeated")->isChecked());
            QVERIFY(!child<QCheckBox>(w, "ckContactor")->isChecked());
            w.setFile(xlsx);
            // The window names the sheet it read (a workbook's first).
            QVERIFY2(child<QLabel>(w, "lbSheet")->text().contains("表一"), qPrintable(child<QLabel>(w, "lbSheet")->text()));
            QCOMPARE(child<QComboBox>(w, "cbCity")->currentText(), QString("列2:城市"));
            QCOMPARE(child<QComboBox>(w, "cbWPNR")->currentText(), QString("列3:物品"));
            // The order-number column is matched too: column 4, counted from 1.
            QCOMPARE(w.currentMatch().column(ImportField::OrderNumber), 4);
            QCOMPARE(child<QComboBox>(w, "cbGroup")->count(), 0);
            child<QCheckBox>(w, "ckOrderIDOn")->setChecked(true);
            child<QCheckBox>(w, "ckReadLog")->setChecked(false);
            f.messages.answers << true << true;   // allow duplicates; unit from contact
            child<QPushButton>(w, "btImport")->click();
        };
        f.services.spreadsheetImport = [&](TfrmImport &w) {
            drive(w);
            return 1;
        };
        openImportForBatchList(f.tmp.folder(), f.services, "老客户", nullptr, [&] { ++refreshed; });
        QCOMPARE(f.messages.messages[0].caption, QString("重复匹配确认"));
        // With ckOrderIDOn ticked the remark is ' 订单:' plus the number, leading space included,
        // and 批打分组 takes the window's list name.
        QCOMPARE(f.count("ReceiverList", "全称='王五' and 市='杭州' and 内件说明='书' and 批打分组='老客户' "
                                         "and 备注=' 订单:20240305001' and 订单号='20240305001'"),
                 1);
        // The batch list's refresh callback ran once.
        QCOMPARE(refreshed, 1);
    }

    // "Excel导入(&I)" of the address book opens the import in its scene;
    // after an import the book lists every party.
    void openedFromAddressBook()
    {
        Fixture f;
        // Starts as BatchList so the check below proves the book opened the window in the
        // address-book scene.
        ImportScene scene = ImportScene::BatchList;
        f.services.spreadsheetImport = [&](TfrmImport &w) {
            scene = w.scene();
            w.setFile(f.csv);
            child<QCheckBox>(w, "ckReadLog")->setChecked(false);
            child<QPushButton>(w, "btImport")->click();
            // Saves a screenshot of the window only when KDD_SCREENSHOTS names a folder.
            if (qEnvironmentVariableIsSet("KDD_SCREENSHOTS")) {
                w.show();
                w.grab().save(qEnvironmentVariable("KDD_SCREENSHOTS") + "/import-book.png");
            }
            return 1;
        };
        Tfm_PersonManage book(f.tmp.folder(), f.services);
        book.show();
        child<QPushButton>(book, "btImport")->click();
        QCOMPARE(scene, ImportScene::AddressBook);
        QCOMPARE(f.count("ckPersonalInfoTable", "全称='张三'"), 1);
        // After the import the book lists every row of ckPersonalInfoTable, and its title shows
        // that number.
        QCOMPARE(book.rowCount(), f.count("ckPersonalInfoTable"));
        QVERIFY(child<QLabel>(book, "lbTitle")->text().contains(QString::number(book.rowCount())));
    }
};

// QTEST_MAIN rather than the GUI-less form, since these tests show widgets.
QTEST_MAIN(TestImportWindow)
#include "tst_import_window.moc"
