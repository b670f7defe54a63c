// The history window driven as a user would: listing order and its
// alternation, the filter messages that stop a query, totals, short codes,
// reopening a waybill, deleting, clearing, editing in place and exporting.
#include "../office/XlsxReadBack.h"
#include "AppFixture.h"
#include "core/history/HistoryResultModel.h"
#include "ui/history/Search_KDD.h"
#include "ui/office/ExportFlow.h"
#include "core/office/XlsxWriter.h"
#include "core/storage/Database.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "core/office/SpreadsheetReader.h"

using namespace kdd;
using namespace kdd::ui;

namespace {

// openEntry is passed on to AppFixture; the reopening test passes true and then finds an entry
// window already open.
struct Fixture : test::AppFixture
{
    explicit Fixture(bool openEntry = false)
        : AppFixture(false, openEntry)
    {
    }

    ~Fixture()
    {
        // The history window was made with main as its parent and works on main's connection, so
        // it is destroyed before main closes anything.
        window.reset();
        // The main window is not destroyed with a document open: its frame
        // reacts to the document's frame going while its own members are gone.
        main->closeAllDocuments();
        // Runs the deleteLater deletions that closing the documents posted, while the objects they
        // touch still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Database &db() { return main->connection(); }

    int add(const QString &sender, const QString &receiver, const QString &fee = {},
            const QString &date = QStringLiteral("2024-03-05"))
    {
        // Values are bound, and the largest 流水号 is taken as the new row's id, which holds while
        // ids grow with each insert.
        db().execCommand("insert into dataKDDTable (寄件单位, 收件单位, 总费用, 寄件日期, 票据标题) values (?,?,?,?,'顺丰速运')",
                         {sender, receiver, fee, date});
        return db().scalar("select max(流水号) from dataKDDTable").toInt();
    }

    TfmSearch_KDD &open()
    {
        // Each call makes a new window; replacing the pointer destroys the one before.
        window = std::make_unique<TfmSearch_KDD>(*main, main.get());
        window->show();
        return *window;
    }

    // Found by objectName; a missing name or a wrong type gives nullptr.
    template<typename T> T *child(const char *name) const { return window->findChild<T *>(QString::fromLatin1(name)); }
    void click(const char *name) { child<QAbstractButton>(name)->click(); }
    QTableView *grid() const { return child<QTableView>("DBGrid1"); }

    // The first column (流水号) of the listed rows.
    QList<int> ids() const
    {
        QList<int> out;
        for (int r = 0; r < window->model().rowCount(); ++r)
            out << window->model().recordId(r);
        return out;
    }
    QStringList columns() const
    {
        QStringList out;
        for (int c = 0; c < window->model().columnCount(); ++c)
            out << window->model().columnName(c);
        return out;
    }

    std::unique_ptr<TfmSearch_KDD> window;
};

// Runs a command that opens a modal window and closes that window again.
template<typename Window> Window *catchModal(const std::function<void()> &command)
{
    Window *seen = nullptr;
    // command() blocks inside the modal window's own event loop, so this zero timer fires while
    // that window is showing; it closes the window with reject and remembers it, and gives null
    // when no modal window of that type is active.
    QTimer::singleShot(0, [&seen] {
        seen = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (seen)
            seen->reject();
    });
    command();
    return seen;
}

} // namespace

class TestHistoryWindow : public QObject
{
    Q_OBJECT

private slots:
    void listOrderAlternatesAndTotals()
    {
        Fixture f;
        const int a = f.add("甲", "丙公司", "12.5");
        const int b = f.add("乙", "甲公司", "7");
        const int c = f.add("丙", "乙公司", "");
        auto &w = f.open();
        // The window opens listing newest first: c, b, a.
        QCOMPARE(f.ids(), QList<int>({c, b, a}));
        QCOMPARE(f.child<QLabel>("lbCount")->text(), QStringLiteral("( 共检索到 3条记录)"));
        QCOMPARE(w.windowTitle(), QStringLiteral("快递单查询（3)"));
        QVERIFY(f.child<QLabel>("lbSum")->isVisibleTo(&w));
        // 12.5 + 7 = 19.5; c's empty fee adds nothing.
        QCOMPARE(f.child<QLabel>("lbSum")->text(), QStringLiteral("金额汇总:￥19.5"));
        QVERIFY(f.child<QPushButton>("btDelete")->isEnabled() && f.child<QPushButton>("btExport")->isEnabled());

        // "全部" alternates from the newest-first start: ascending, then descending, then ascending
        // again, while "查询" always lists newest first, even twice in a row.
        f.click("btAll");
        QCOMPARE(f.ids(), QList<int>({a, b, c}));
        f.click("btAll");
        QCOMPARE(f.ids(), QList<int>({c, b, a}));
        f.click("btAll");
        QCOMPARE(f.ids(), QList<int>({a, b, c}));
        f.click("btSearch");
        QCOMPARE(f.ids(), QList<int>({c, b, a}));
        f.click("btSearch");
        QCOMPARE(f.ids(), QList<int>({c, b, a}));

        // A column title sorts by that column, descending.
        w.DBGrid1TitleClick(w.model().columnOf("收件单位"));
        QCOMPARE(w.sortColumn(), QStringLiteral("收件单位"));
        // Descending in the code page's pinyin order: 乙 (yǐ) D2D2, 甲 (jiǎ) BCD7, 丙 (bǐng) B1FB.
        QCOMPARE(f.ids(), QList<int>({c, b, a}));
        // Descending by sender puts b (乙) before a (甲) before c (丙), the same ranking as the
        // receivers above.
        w.DBGrid1TitleClick(w.model().columnOf("寄件单位"));
        QCOMPARE(f.ids(), QList<int>({b, a, c}));

        // Brief columns and the widths by name.
        f.click("rbBrief");
        QCOMPARE(f.columns(), HistorySearch::briefColumns());
        // Widths are looked up by column name, so they hold in the brief and the full layout.
        QCOMPARE(f.grid()->columnWidth(w.model().columnOf("收件单位")), 180);
        QCOMPARE(f.grid()->columnWidth(w.model().columnOf("收件省")), 40);
        QCOMPARE(f.grid()->columnWidth(w.model().columnOf("快递单号")), 60);
        f.click("rbFull");
        // The full layout shows every column of dataKDDTable.
        QCOMPARE(f.columns().size(), f.db().columnsOf("dataKDDTable").size());
        QCOMPARE(f.grid()->columnWidth(w.model().columnOf("寄件地址")), 85);
        // Read-only columns.
        QVERIFY(!(w.model().flags(w.model().index(0, w.model().columnOf("票据标题"))) & Qt::ItemIsEditable));
        QVERIFY(!(w.model().flags(w.model().index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(w.model().flags(w.model().index(0, w.model().columnOf("收件单位"))) & Qt::ItemIsEditable);
        QCOMPARE(f.messages.texts().join("|"), QString());
    }

    void emptyTableDisablesTheRowCommands()
    {
        Fixture f;
        auto &w = f.open();
        QCOMPARE(w.model().rowCount(), 0);
        // With no rows, the sum label keeps its prefix and shows no amount.
        QCOMPARE(f.child<QLabel>("lbSum")->text(), QStringLiteral("金额汇总:￥"));
        for (const char *b : {"btDelete", "btExport", "btClear"})
            QVERIFY(!f.child<QPushButton>(b)->isEnabled());
    }

    void filterProblemsShowTheirMessageAndRunNoQuery()
    {
        Fixture f;
        f.add("甲", "乙");
        auto &w = f.open();
        // Added after opening, this row would only be listed by a query that ran; a row count
        // still at 1 proves no query ran.
        f.add("丙", "丁");   // only a query that runs would list it

        auto *senderAny = f.child<QCheckBox>("NomatterChuPRQC");
        auto *sender = f.child<QLineEdit>("ChuPRQC");
        // With "不限" ticked the box is disabled and shows 不限; unticking enables it and empties it.
        QVERIFY(!sender->isEnabled());
        QCOMPARE(sender->text(), QStringLiteral("不限"));
        senderAny->setChecked(false);
        QVERIFY(sender->isEnabled());
        QCOMPARE(sender->text(), QString());
        // Spaces only count as empty, as in HistoryConditions.
        sender->setText("   ");
        f.click("btSearch");
        QCOMPARE(f.messages.texts().join("|"), QStringList({"寄件单位或联系人已选作查询条件，不能为空！"}).join("|"));
        QCOMPARE(f.messages.messages.last().caption, QStringLiteral("查询"));
        QCOMPARE(w.model().rowCount(), 1);
        senderAny->setChecked(true);

        f.messages.clear();
        f.child<QCheckBox>("NomatterCPRQC")->setChecked(false);
        f.click("btSearch");
        QCOMPARE(f.messages.texts().join("|"), QStringList({"收件单位或联系人已选作查询条件，不能为空！"}).join("|"));
        QCOMPARE(w.model().rowCount(), 1);
        f.child<QCheckBox>("NomatterCPRQC")->setChecked(true);

        // Changing a date unticks the date "不限".
        f.messages.clear();
        auto *datesAny = f.child<QCheckBox>("NomatterRQ");
        datesAny->setChecked(false);
        f.child<QDateEdit>("Date1")->setDate(QDate(2024, 3, 5));
        datesAny->setChecked(true);
        // Changing either date unticks "不限" even if it was just ticked, so the reversed range
        // below is really checked.
        f.child<QDateEdit>("Date2")->setDate(QDate(2024, 3, 1));
        QVERIFY(!datesAny->isChecked());
        f.click("btSearch");
        QCOMPARE(f.messages.texts().join("|"), QStringList({"日期选择有误:\"2024-03-05>2024-03-01\""}).join("|"));
        QCOMPARE(f.messages.messages.last().caption, QStringLiteral("日期输入"));
        QCOMPARE(w.model().rowCount(), 1);

        // The match radios run no query while both parties are "不限".
        f.messages.clear();
        datesAny->setChecked(true);
        // Both parties are "不限", so the radio lists nothing new and the count stays 1.
        f.click("rbExact");
        QCOMPARE(w.model().rowCount(), 1);
        senderAny->setChecked(false);
        sender->setText("丙");
        // With a sender set, the radio runs the search: the one row listed is now 丙, added after
        // opening.
        f.click("rbPartial");
        QCOMPARE(w.model().rowCount(), 1);
        QCOMPARE(w.model().data(w.model().index(0, w.model().columnOf("寄件单位"))).toString(), QStringLiteral("丙"));
        QCOMPARE(f.messages.texts().join("|"), QString());

        // The template "不限" empties its box either way.
        auto *title = f.child<QComboBox>("cbKDDW");
        QVERIFY(!title->isEnabled());
        // One entry because every stored row has the same title.
        QCOMPARE(title->count(), 1);   // the titles found in the table
        f.child<QCheckBox>("ckNoMatterType")->setChecked(false);
        QVERIFY(title->isEnabled());
        title->setCurrentText("EMS");
        f.child<QCheckBox>("ckNoMatterType")->setChecked(true);
        QCOMPARE(title->currentText(), QString());
    }

    void shortCodeBecomesThePartyName()
    {
        Fixture f;
        f.db().execCommand("insert into ckPersonalInfoTable (全称, 助记码) values ('长码公司','abcd'), ('短码公司','abc'), "
                           "('别家','xabc')");
        auto &w = f.open();
        f.child<QCheckBox>("NomatterCPRQC")->setChecked(false);
        auto *box = f.child<QLineEdit>("CPRQC");
        // Surrounding spaces are dropped, and a leading % marks a short code, matched whole and in
        // any case: abc picks 短码公司, not abcd or xabc.
        box->setText(" %ABC ");
        w.partyBoxExit(box);
        QCOMPARE(box->text(), QStringLiteral("短码公司"));
        // A short code with no match leaves just the text after the %.
        box->setText("%zz");
        w.partyBoxExit(box);
        QCOMPARE(box->text(), QStringLiteral("zz"));
        box->setText("普通文字");
        w.partyBoxExit(box);
        QCOMPARE(box->text(), QStringLiteral("普通文字"));
        QCOMPARE(f.messages.texts().join("|"), QString());
    }

    void reopeningAsksWhenAWaybillIsOpen()
    {
        Fixture f(true);
        QWidget *first = f.main->entryWindow();
        QVERIFY(first);
        f.db().execCommand("insert into dataKDDTable (寄件单位, 收件单位, 始发站, 目的站, 寄件国家, 收件国家, 自定义1, 自定义2, "
                           "自定义3, 物品内容, 总费用, 寄件日期, 票据标题, 快递单号) values ('寄方','收方','杭州','深圳','中国','美国',"
                           "'c1','c2','c3','书','12.5','2023-12-31','EMS','E100')");
        const int id = f.db().scalar("select max(流水号) from dataKDDTable").toInt();
        auto &w = f.open();

        // Refusing to close the open waybill shows a second message and leaves both the entry
        // window and the history window as they were.
        f.messages.answers = {false};
        w.DBGrid1DblClick(w.model().index(0, 3));
        QCOMPARE(f.messages.texts().join("|"), QStringList({"自动关闭已打开的单据吗？", "请先关闭正在编辑的单据！"}).join("|"));
        QCOMPARE(f.messages.messages.at(0).caption, QStringLiteral("查看历史快递单"));
        QVERIFY(f.messages.messages.at(0).question);
        QCOMPARE(f.main->entryWindow(), first);
        QVERIFY(w.isVisible());

        f.messages.clear();
        f.messages.answers = {true};
        QPointer<QWidget> old = first;
        // Agreeing closes the history window with Accepted and opens the stored waybill in a new
        // entry window.
        w.DBGrid1DblClick(w.model().index(0, 3));
        QCOMPARE(f.messages.texts().join("|"), QStringList({"自动关闭已打开的单据吗？"}).join("|"));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        auto *entry = qobject_cast<TfmCheckKDD *>(f.main->entryWindow());
        QVERIFY(entry);
        // The old entry window may already be deleted, so QPointer is checked for null before
        // comparing.
        QVERIFY(old.isNull() || old != entry);
        QCOMPARE(entry->windowTitle(), QStringLiteral("历史快递单查看（流水号为：%1)").arg(id));
        QCOMPARE(entry->recordId(), id);
        QVERIFY(entry->fromHistory() && entry->isSaved());
        QCOMPARE(entry->currentTemplate(), 1404);
        QCOMPARE(entry->controlText("zdHKR"), QStringLiteral("寄方"));
        QCOMPARE(entry->controlText("zdWPNR"), QStringLiteral("书"));
        QCOMPARE(entry->controlText("edtMoney"), QStringLiteral("12.5"));
        QCOMPARE(entry->controlText("zdPJBH"), QStringLiteral("E100"));
        QCOMPARE(entry->controlText("SelDate"), QStringLiteral("2023-12-31"));
        // Stations, countries and custom items keep what a new waybill shows.
        const QList<QPair<const char *, QString>> notRestored = {
            {"cbFromSite", "杭州"}, {"cbDestSite", "深圳"}, {"edtCountryFrom", "中国"}, {"edtCountryDest", "美国"},
            {"zdDef1", "c1"},       {"zdDef2", "c2"},       {"zdDef3", "c3"}};
        // Each of these fields must differ from the stored value, since a reopened waybill does
        // not take them from the row.
        for (const auto &[control, stored] : notRestored)
            QVERIFY2(entry->controlText(control) != stored, control);
        QVERIFY(entry->findChild<QPushButton *>("btSaveAs")->isEnabled());
    }

    void reopeningWithoutAnOpenWaybillAsksNothing()
    {
        Fixture f;
        const int id = f.add("寄方", "收方");
        auto &w = f.open();
        // With no entry window open, openWaybill asks no question and opens the waybill at once.
        QVERIFY(w.openWaybill(id));
        QCOMPARE(f.messages.texts().join("|"), QString());
        auto *entry = qobject_cast<TfmCheckKDD *>(f.main->entryWindow());
        QVERIFY(entry);
        QCOMPARE(entry->controlText("zdSKR"), QStringLiteral("收方"));

        // The entry window's open button and the menu item open the history window.
        auto *fromButton = catchModal<TfmSearch_KDD>([&] { entry->findChild<QPushButton *>("btOpen")->click(); });
        QVERIFY(fromButton);
    }

    void deleteAndClearAskFirst()
    {
        Fixture f;
        const int a = f.add("甲", "");
        const int b = f.add("乙", "");
        auto &w = f.open();
        // Newest first, row 0 is b, so the question names b.
        f.grid()->setCurrentIndex(w.model().index(0, 1));
        f.messages.answers = {false};
        f.click("btDelete");
        QCOMPARE(f.messages.texts().join("|"), QStringList({QStringLiteral("确实要删除流水号为:\"%1\" 的记录吗?").arg(b)}).join("|"));
        QCOMPARE(f.db().scalar("select count(*) from dataKDDTable").toInt(), 2);

        f.messages.clear();
        f.messages.answers = {true};
        f.click("btDelete");
        // The deleted row leaves the list and the count label at once.
        QCOMPARE(f.messages.texts().last(), QStringLiteral("删除成功!"));
        QCOMPARE(f.db().scalar("select count(*) from dataKDDTable").toInt(), 1);
        QCOMPARE(f.ids(), QList<int>({a}));
        QCOMPARE(f.child<QLabel>("lbCount")->text(), QStringLiteral("( 共检索到 1条记录)"));

        f.messages.clear();
        f.messages.answers = {false};
        f.click("btClear");
        QCOMPARE(f.messages.texts().join("|"), QStringList({"清空操作将删除所有保存的历史快递单数据，确定要清空吗？"}).join("|"));
        QCOMPARE(f.db().scalar("select count(*) from dataKDDTable").toInt(), 1);
        // A refused clear keeps the button enabled.
        QVERIFY(f.child<QPushButton>("btClear")->isEnabled());
        f.messages.answers = {true};
        f.click("btClear");
        QCOMPARE(f.db().scalar("select count(*) from dataKDDTable").toInt(), 0);
        QCOMPARE(w.model().rowCount(), 0);
        for (const char *button : {"btClear", "btDelete", "btExport"})
            QVERIFY2(!f.child<QPushButton>(button)->isEnabled(), button);
    }

    void editsArePostedWhenTheCursorLeavesTheRow()
    {
        Fixture f;
        const int a = f.add("甲", "旧");
        const int b = f.add("乙", "旧");
        auto &w = f.open();
        auto &m = w.model();
        const int receiver = m.columnOf("收件单位");
        f.grid()->setCurrentIndex(m.index(0, receiver));
        // setData only holds the edit; the database still has 旧 until the current row moves to
        // another row.
        QVERIFY(m.setData(m.index(0, receiver), "O'Neil 新"));
        QCOMPARE(f.db().scalar("select 收件单位 from dataKDDTable where 流水号=?", {b}).toString(), QStringLiteral("旧"));
        f.grid()->setCurrentIndex(m.index(1, receiver));
        QCOMPARE(f.db().scalar("select 收件单位 from dataKDDTable where 流水号=?", {b}).toString(),
                 QStringLiteral("O'Neil 新"));
        // After the write the row still shows the new text.
        QCOMPARE(m.data(m.index(0, receiver)).toString(), QStringLiteral("O'Neil 新"));   // still shown

        // The navigator shows with "编辑", and an edit left open is posted on closing.
        f.click("btEdit");
        QVERIFY(f.child<QWidget>("DBNavigator1")->isVisibleTo(&w));
        QVERIFY(m.setData(m.index(1, receiver), "改"));
        // Row 1 is a; closing the window posts the edit still open on it.
        w.reject();
        QCOMPARE(f.db().scalar("select 收件单位 from dataKDDTable where 流水号=?", {a}).toString(), QStringLiteral("改"));
        QCOMPARE(f.messages.texts().join("|"), QString());
    }

    void wheelMovesTheCurrentRow()
    {
        Fixture f;
        for (int i = 0; i < 3; ++i)
            f.add("甲", "");
        auto &w = f.open();
        // The wheel only moves the row when the grid's window is active and the grid has focus;
        // QTRY_VERIFY waits for that.
        QApplication::setActiveWindow(&w);
        f.grid()->setFocus();
        QTRY_VERIFY(f.grid()->hasFocus());
        f.grid()->setCurrentIndex(w.model().index(0, 1));
        const auto turn = [&](int delta) {
            QWheelEvent e(QPointF(10, 10), f.grid()->viewport()->mapToGlobal(QPointF(10, 10)), {}, {0, delta},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(f.grid()->viewport(), &e);
        };
        // -120 is one wheel notch toward the user and moves the current row down by one; one notch
        // each way after that returns to row 1.
        turn(-120);
        QCOMPARE(f.grid()->currentIndex().row(), 1);
        turn(-120);
        turn(120);
        QCOMPARE(f.grid()->currentIndex().row(), 1);
    }

    void exportWritesTheListAndOpensIt()
    {
        Fixture f;
        f.add("甲", "O'Neil 商行", "12.5");
        f.add("乙", "0012");
        auto &w = f.open();
        QTemporaryDir dir;
        QString suggested;
        QStringList opened;
        QString target = dir.filePath("导出.xlsx");
        f.services.chooseExportFile = [&](QWidget *, const QString &s, const QString &) {
            suggested = s;
            return target;
        };
        bool openerWorks = true;
        f.services.openFile = [&](const QString &p) {
            opened << p;
            return openerWorks;
        };

        f.click("rbBrief");
        f.click("btExport");
        QCOMPARE(f.messages.texts().join("|"), QString());
        // The suggested file is in the home folder and its name ends with today's date.
        QVERIFY(suggested.endsWith(QDate::currentDate().toString("yyyyMMdd") + ".xlsx"));
        QVERIFY(suggested.startsWith(QDir::homePath()));
        QCOMPARE(opened, QStringList({target}));
        const test::XlsxContent x = test::readXlsx(target);
        QVERIFY(x.ok);
        QCOMPARE(x.row(0, 10), HistorySearch::briefColumns());
        QVERIFY(x.cell(0, 0).bold);
        // A header and two waybills.
        QCOMPARE(x.rowCount, 3);
        // Newest first, as listed; the receiver 0012 keeps its leading zeros because the cell is
        // written as text.
        QCOMPARE(x.cell(1, 4).text, QStringLiteral("0012"));          // newest first, as listed
        QCOMPARE(x.cell(2, 4).text, QStringLiteral("O'Neil 商行"));
        QVERIFY(x.cell(2, 4).textFormat && !x.cell(2, 4).bold);

        // No application to open it: the user is told where the file is.
        openerWorks = false;
        // When the file cannot be opened, one message gives the file's native path.
        f.click("btExport");
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.messages.last().contains(QDir::toNativeSeparators(target)));
        QCOMPARE(f.messages.messages.last().caption, QStringLiteral("导出"));

        // The workbook cannot be written.
        f.messages.clear();
        opened.clear();
        // The folder does not exist, so the workbook cannot be written and nothing is opened.
        target = dir.filePath("no/such/folder/x.xlsx");
        f.click("btExport");
        QCOMPARE(f.messages.texts().join("|"), QStringList({"创建Excel文件出错，请确认Excel应用软件可以正常使用！"}).join("|"));
        QCOMPARE(f.messages.messages.last().caption, QStringLiteral("导出"));
        QVERIFY(opened.isEmpty());

        // Cancelled dialog: nothing at all.
        f.messages.clear();
        // An empty chosen path stands for a cancelled dialog.
        target.clear();
        f.click("btExport");
        QCOMPARE(f.messages.texts().join("|"), QString());

        // Stopped from its progress: nothing said, nothing opened.
        target = dir.filePath("stopped.xlsx");
        // A writer that reports kStopped is taken as stopped by the user, so ExportFlow ends
        // Cancelled and says nothing.
        const auto stopped = [](const QString &, QString *error) {
            *error = SpreadsheetExport::kStopped;
            return false;
        };
        QCOMPARE(ExportFlow::run(nullptr, f.services, "快递单查询结果", stopped), ExportFlow::Result::Cancelled);
        QCOMPARE(f.messages.texts().join("|"), QString());
        QVERIFY(opened.isEmpty());
        Q_UNUSED(w);
    }

    void shippingListOfFoundOrPickedWaybills()
    {
        Fixture f;
        const int a = f.add("甲", "收件一");
        const int b = f.add("甲", "收件二");
        f.add("甲", "没有单号");
        const int c = f.add("乙", "收件三");
        // Two numbers start with zeros, and one waybill gets no number.
        for (const auto &[id, number] : {std::pair{a, "000123456789"}, {b, "000123456790"}, {c, "RA473124829CN"}})
            f.db().execCommand("update dataKDDTable set 快递单号=? where 流水号=?", {number, id});
        auto &w = f.open();
        QTemporaryDir dir;
        const QString target = dir.filePath("发货单.csv");
        f.services.chooseExportFile = [&](QWidget *, const QString &, const QString &) { return target; };
        f.services.openFile = [](const QString &) { return true; };
        auto numbersWritten = [&] {
            QStringList out;
            // Row 0 is the header; the numbers are read from column 2 of the rows after it.
            const SheetText sheet = SpreadsheetReader::read(target);
            for (int r = 1; r < sheet.rowCount; ++r)
                out << sheet.cell(r, 2);
            return out;
        };

        // The first click lists oldest first, so the numbers come in the order a, b, c; the row
        // with no number is left out, three of four rows.
        f.click("btAll");
        QVERIFY(f.child<QAbstractButton>("btShipping")->isEnabled());
        f.click("btShipping");
        QCOMPARE(f.messages.texts().join("|"), QString());
        QCOMPARE(numbersWritten(), QStringList({"000123456789", "000123456790", "RA473124829CN"}));

        // Rows picked in the grid: only those.
        f.grid()->setSelectionMode(QAbstractItemView::MultiSelection);
        f.grid()->clearSelection();
        for (int r = 0; r < w.model().rowCount(); ++r)
            if (w.model().recordId(r) == a || w.model().recordId(r) == c)
                f.grid()->selectRow(r);
        f.click("btShipping");
        QCOMPARE(numbersWritten(), QStringList({"000123456789", "RA473124829CN"}));

        // Found rows without numbers: said, nothing written.
        QFile::remove(target);
        f.grid()->clearSelection();
        f.db().execCommand("update dataKDDTable set 快递单号=''");
        f.click("btAll");
        f.click("btShipping");
        // Every row found has no number, so one message is shown and no file is made.
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(!QFile::exists(target));
    }
};

// Widgets are used here, so a full QApplication is created.
QTEST_MAIN(TestHistoryWindow)
#include "tst_history_window.moc"
