// The batch list and copies windows offscreen: loading and its order, the
// ways receivers are added, clearing, the column rewrite, widths, and
// batches printed from the entry window's waybill into PDF files.
#include "PdfTools.h"
#include "AppFixture.h"
#include "FakeContext.h"
#include "MessageRecorder.h"
#include "WidgetLookup.h"
#include "../office/XlsxReadBack.h"
#include "ui/addressbook/PersonManage.h"
#include "core/printing/PrintFonts.h"
#include "core/batch/ReceiverList.h"
#include "ui/entry/CheckKDD.h"
#include "ui/entry/MultiPrintF.h"
#include "ui/entry/MutiPrint.h"
#include "ui/office/ExportFlow.h"
#include "ui/printing/PrintEngine.h"
#include "ui/printing/PreviewSheet.h"
#include "ui/printing/PrintPreview.h"
#include "ui/recognition/MatchAddr.h"
#include "core/storage/Database.h"
#include "core/util/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kdd;
using namespace kdd::ui;
using test::child;

namespace {

// Stores one receiver per name in the given group through ReceiverList. Each gets contact name
// plus "先生", fee 22, goods 书籍 and amount 2, values later tests look for in the stored rows and
// printed pages.
void addReceivers(const ProgramFolder &folder, const QStringList &names, const QString &group)
{
    Database db(folder, "fill");
    QList<Receiver> list;
    for (const QString &n : names) {
        Receiver r;
        r.name = n;
        r.contact = n + QStringLiteral("先生");
        r.money = QStringLiteral("22");
        r.goods = QStringLiteral("书籍");
        r.amount = QStringLiteral("2");
        r.group = group;
        list << r;
    }
    ReceiverList(db).add(list);
}

// Reads the named column of every grid row from top to bottom, so the result shows the order the
// window displays.
QStringList column(TfrmMutiPrint &w, const QString &name)
{
    QStringList out;
    for (int r = 0; r < w.rowCount(); ++r)
        out << w.cell(r, name);
    return out;
}

// Counts ReceiverList rows matching a raw SQL condition; the default "1=1" counts every row. The
// condition is pasted in as is, so callers double their quotes, as in 'O''Neil 书店'.
int rowsIn(const ProgramFolder &folder, const QString &where = QStringLiteral("1=1"))
{
    Database db(folder, "count");
    return db.scalar(QStringLiteral("select count(*) from ReceiverList where ") + where).toInt();
}

// Prints through the context's engine into a PDF file.
void printInto(AppContext &main, const QString &pdf)
{
    // The lister must be replaced before refreshPrinters so the refreshed list holds only "PDF";
    // the output file then sends the next print into the given path.
    main.printEngine().printerSetup().setPrinterLister([] { return QStringList{QStringLiteral("PDF")}; });
    main.printEngine().printerSetup().refreshPrinters();
    main.printEngine().device().setOutputPdfFile(pdf);
}

} // namespace

class TestBatchWindow : public QObject
{
    Q_OBJECT

private slots:
    // The program's faces: text copied out of its PDFs reads as printed.
    void initTestCase() { installFontSubstitutions(); }

    // Showing loads twice (the unnamed list, then the group box's list), so
    // the list first shows in descending order; every refresh turns it.
    void showingLoadsTwiceDescendingFirst()
    {
        // FakeContext supplies a program folder and frame without the full application.
        // MessageRecorder collects the messages shown and hands out queued answers to
        // confirmations.
        test::FakeContext ctx;
        test::MessageRecorder messages;
        addReceivers(ctx.programFolder(), {"甲", "乙", "丙"}, "网店");
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        QCOMPARE(w->windowTitle(), QStringLiteral("砚舟软件-批量打印快递单-收件人"));
        QCOMPARE(w->parentWidget(), ctx.frame());
        QCOMPARE(w->groupText(), QStringLiteral("全部列表"));
        // The three receivers were stored as 甲, 乙, 丙; the two loads on showing leave the list
        // reversed, and each refresh flips it again.
        QCOMPARE(column(*w, "全称"), (QStringList{"丙", "乙", "甲"}));
        // The count box holds the number of stored receivers in the list.
        QCOMPARE(child<QLineEdit>(*w, "edtSelectCount")->text(), QStringLiteral("3"));
        QVERIFY(child<QPushButton>(*w, "btStartPrint")->isEnabled());
        child<QPushButton>(*w, "_btRefreash")->click();
        QCOMPARE(column(*w, "全称"), (QStringList{"甲", "乙", "丙"}));
        child<QPushButton>(*w, "_btRefreash")->click();
        QCOMPARE(column(*w, "全称"), (QStringList{"丙", "乙", "甲"}));
        // Kept while hidden; shown again it loads twice again.
        w->close();
        // open hands back the same kept window instead of building a new one, and showing it loads
        // twice again.
        QCOMPARE(TfrmMutiPrint::open(ctx), w);
        QCOMPARE(column(*w, "全称"), (QStringList{"丙", "乙", "甲"}));
        // An empty list: nothing to print.
        child<QComboBox>(*w, "cb_ListName")->setEditText("没有的组");
        child<QPushButton>(*w, "_btRefreash")->click();
        QCOMPARE(w->rowCount(), 0);
        QVERIFY(!child<QPushButton>(*w, "btStartPrint")->isEnabled());
        QVERIFY(messages.messages.isEmpty());
        delete w;
    }

    // "添  加" stores the edit panel in the group box's list.
    void addingFromTheEditPanel()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        // The group and the name are typed with surrounding spaces; the stored row has them
        // trimmed, and the apostrophe in the name is stored intact.
        child<QComboBox>(*w, "cb_ListName")->setEditText(" 网店 ");
        child<QLineEdit>(*w, "edtName")->setText(" O'Neil 书店 ");
        child<QLineEdit>(*w, "edtHandset")->setText("139");
        child<QLineEdit>(*w, "edtMoney")->setText("15");
        child<QPushButton>(*w, "_btSelectAction")->click();
        QCOMPARE(rowsIn(ctx.programFolder(), "批打分组='网店' and 全称='O''Neil 书店' and 费用='15'"), 1);
        QCOMPARE(column(*w, "全称"), QStringList{"O'Neil 书店"});
        // A newly used group joins the group box's entries.
        QVERIFY(child<QComboBox>(*w, "cb_ListName")->findText("网店") >= 0);

        child<QComboBox>(*w, "cb_ListName")->setEditText("全部列表");
        child<QPushButton>(*w, "_btSelectAction")->click();
        // "全部列表" stands for the unnamed list, so the receiver is stored with an empty group.
        QCOMPARE(rowsIn(ctx.programFolder(), "批打分组=''"), 1);
        QVERIFY(messages.messages.isEmpty());
        delete w;
    }

    // The address book's batch mode: its two buttons add every listed or
    // every selected receiver; they are stored together when it closes.
    void fromTheAddressBook()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        {
            Database db(ctx.programFolder(), "book");
            // The address book is emptied first so the only rows are the three receivers and the
            // one sender added here.
            db.execCommand("delete from ckPersonalInfoTable");
            for (const char *n : {"东方书店", "西湖书社", "南山文具"})
                db.execCommand("insert into ckPersonalInfoTable (全称,联系人,手机,国家,单位类型,排序) "
                               "values (?,'张','139','中国','收件单位',0)",
                               {QString::fromUtf8(n)});
            // The sender row gives the book something it must leave out; listed is 3 because only
            // receiver rows appear in batch mode.
            db.execCommand("insert into ckPersonalInfoTable (全称,单位类型,排序) values ('寄件公司','发件单位',0)");
        }
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        child<QComboBox>(*w, "cb_ListName")->setEditText("网店");
        int rowsWhileOpen = -1;
        QString title, selectText;
        bool multi = false, buttonsShown = false;
        int listed = -1;
        // The hook stands in for running the address book dialog: it records the book's state,
        // presses add-all and returns Accepted as if the user closed it.
        ctx.windowServices.addressBook = [&](Tfm_PersonManage &book) {
            title = book.windowTitle();
            multi = book.multiSelectMode();
            buttonsShown = !child<QPushButton>(book, "btSelectAndAddAll")->isHidden()
                           && !child<QPushButton>(book, "btSelectMulti")->isHidden();
            for (QAction *a : book.popupMenu()->actions())
                if (a->objectName() == QLatin1String("n_select"))
                    selectText = a->text();
            listed = book.rowCount();
            book.btSelectAndAddAllClick();
            // Counted while the book is still open; 0 shows the receivers are held back until it
            // closes.
            rowsWhileOpen = rowsIn(ctx.programFolder());
            return int(QDialog::Accepted);
        };
        child<QPushButton>(*w, "btFromAddr")->click();
        QCOMPARE(title, QStringLiteral("选择收件人"));
        QVERIFY(multi && buttonsShown);
        QCOMPARE(selectText, QStringLiteral("加入选中收件人到列表"));
        QCOMPARE(listed, 3);   // receivers only
        QCOMPARE(rowsWhileOpen, 0);
        QCOMPARE(messages.last(), QStringLiteral("添加成功,本次共添加3个收件人！"));
        // The group comes from the batch window and the country and mobile from the book's rows.
        QCOMPARE(rowsIn(ctx.programFolder(), "批打分组='网店' and 国家='中国' and 手机='139'"), 3);
        QCOMPARE(w->rowCount(), 3);

        // Two of them chosen by hand.
        ctx.windowServices.addressBook = [&](Tfm_PersonManage &book) {
            auto *grid = child<QTableView>(book, "DBGrid1");
            grid->clearSelection();
            grid->selectRow(0);
            // Rows 0 and 2 selected; the two are stored again on top of the three from the first
            // pass, so the same names may appear twice and the total becomes 5.
            grid->selectionModel()->select(grid->model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            book.btSelectMultiClick();
            return int(QDialog::Accepted);
        };
        child<QPushButton>(*w, "btFromAddr")->click();
        QCOMPARE(messages.last(), QStringLiteral("添加成功,本次共添加2个收件人！"));
        QCOMPARE(rowsIn(ctx.programFolder()), 5);
        delete w;
    }

    // The recognition window in batch mode: each paste adds a receiver;
    // "2.0 粘贴不关闭" keeps the window open; opened from the entry window
    // afterwards, "2.2 粘贴为发件人" is back.
    void fromRecognition()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        TfrmMatchAddr *rec = TfrmMatchAddr::instance(ctx);
        // Batch mode ties the recognition window to the batch window, and each receiver paste is
        // routed to addReceiver.
        rec->prepareForBatch(w, [w](const Receiver &r) { w->addReceiver(r); });
        rec->show();
        // In batch mode the sender paste is disabled and the paste-and-keep button is shown.
        QVERIFY(!child<QPushButton>(*rec, "btPasteSender")->isEnabled());
        QVERIFY(!child<QPushButton>(*rec, "btPasteKeep")->isHidden());
        const auto result = [&](RecognizedFieldId id, const QString &text) { rec->fieldBox(id)->setEditText(text); };
        // Every field box is emptied first so only the values set below are pasted.
        for (int i = 0; i < kRecognizedFieldCount; ++i)
            rec->fieldBox(RecognizedFieldId(i))->setEditText(QString());
        result(RecognizedFieldId::Contact, "张明华");
        result(RecognizedFieldId::Mobile, "13912345678");
        result(RecognizedFieldId::City, "杭州市");
        result(RecognizedFieldId::Address, "文三路100号");
        child<QPushButton>(*rec, "btPasteKeep")->click();
        QVERIFY(rec->isVisible());
        // The single mobile number fills both 电话 and 手机, and the city fills both 市 and 目的站.
        QCOMPARE(rowsIn(ctx.programFolder(), "联系人='张明华' and 电话='13912345678' and 手机='13912345678' "
                                             "and 市='杭州市' and 目的站='杭州市'"),
                 1);
        result(RecognizedFieldId::Contact, "李小红");
        // The plain receiver paste adds the second receiver and then hides the window.
        child<QPushButton>(*rec, "btPasteReceiver")->click();
        QVERIFY(!rec->isVisible());
        QCOMPARE(rowsIn(ctx.programFolder()), 2);
        QCOMPARE(w->rowCount(), 2);

        // prepareForEntry undoes batch mode: sender paste is enabled again and batchMode() is
        // false.
        rec->prepareForEntry();
        QVERIFY(child<QPushButton>(*rec, "btPasteSender")->isEnabled());
        QVERIFY(!rec->batchMode());
        delete rec;
        delete w;
    }

    // A typed row is stored with its first value, in the list shown.
    void typedRow()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        child<QComboBox>(*w, "cb_ListName")->setEditText("网店");
        child<QPushButton>(*w, "_btRefreash")->click();
        // btFromWrite appends an empty editable row in the 网店 list; it is not stored yet, so the
        // count stays 0.
        child<QPushButton>(*w, "btFromWrite")->click();
        auto *grid = child<QTableView>(*w, "DBGrid1");
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(child<QLineEdit>(*w, "edtSelectCount")->text(), QStringLiteral("0"));
        const QModelIndex name = grid->currentIndex();
        QCOMPARE(w->model()->columnName(name.column()), QStringLiteral("全称"));
        // The first value typed stores the row in the shown group and gives it an ID; the second
        // edit updates that same row, so there is still one row.
        QVERIFY(grid->model()->setData(name, "手输书店"));
        QCOMPARE(rowsIn(ctx.programFolder(), "全称='手输书店' and 批打分组='网店'"), 1);
        QVERIFY(!w->cell(0, "ID").isEmpty());
        QCOMPARE(child<QLineEdit>(*w, "edtSelectCount")->text(), QStringLiteral("1"));
        QVERIFY(grid->model()->setData(name, "手输书店二"));
        QCOMPARE(rowsIn(ctx.programFolder()), 1);
        QCOMPARE(rowsIn(ctx.programFolder(), "全称='手输书店二'"), 1);
        QVERIFY(messages.messages.isEmpty());
        delete w;
    }

    // Every fill of the edit panel starts from an empty panel: a remark and
    // a destination station pasted for one receiver do not join the next
    // one chosen from the address book, nor one typed afterwards.
    void eachPanelFillStartsEmpty()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        {
            Database db(ctx.programFolder(), "book");
            db.execCommand("delete from ckPersonalInfoTable");
            db.execCommand("insert into ckPersonalInfoTable (全称,联系人,手机,单位类型,排序) "
                           "values ('东方书店','张','139','收件单位',0)");
        }
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        TfrmMatchAddr *rec = TfrmMatchAddr::instance(ctx);
        rec->prepareForBatch(w, [w](const Receiver &r) { w->addReceiver(r); });
        rec->show();
        for (int i = 0; i < kRecognizedFieldCount; ++i)
            rec->fieldBox(RecognizedFieldId(i))->setEditText(QString());
        rec->fieldBox(RecognizedFieldId::Contact)->setEditText("张明华");
        rec->fieldBox(RecognizedFieldId::City)->setEditText("杭州市");
        child<QPlainTextEdit>(*rec, "edtRemark")->setPlainText("要发票");
        // With ckRemark and ckWPNR ticked the pasted remark is stored and 内件说明 is not left empty.
        child<QCheckBox>(*rec, "ckRemark")->setChecked(true);
        child<QCheckBox>(*rec, "ckWPNR")->setChecked(true);
        child<QPushButton>(*rec, "btPasteReceiver")->click();
        QCOMPARE(rowsIn(ctx.programFolder(), "联系人='张明华' and 备注='要发票' and 目的站='杭州市' and 内件说明<>''"), 1);

        ctx.windowServices.addressBook = [&](Tfm_PersonManage &book) {
            book.btSelectAndAddAllClick();
            return int(QDialog::Accepted);
        };
        child<QPushButton>(*w, "btFromAddr")->click();
        // The receiver from the address book arrives with an empty remark, destination station and
        // goods, so nothing from the earlier paste carries over.
        QCOMPARE(rowsIn(ctx.programFolder(), "全称='东方书店' and 手机='139' and 备注='' and 目的站='' and 内件说明=''"), 1);

        // Typed into the panel: stored, and the panel is empty again.
        child<QLineEdit>(*w, "edtName")->setText("西湖书社");
        child<QLineEdit>(*w, "edtWeight")->setText("2");
        child<QPushButton>(*w, "_btSelectAction")->click();
        QCOMPARE(rowsIn(ctx.programFolder(), "全称='西湖书社' and 重量='2' and 备注='' and 联系人=''"), 1);
        // After adding, every line edit in the edit panel is empty again.
        for (QLineEdit *box : child<QWidget>(*w, "panelEdit")->findChildren<QLineEdit *>())
            QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
        QCOMPARE(rowsIn(ctx.programFolder()), 3);
        delete rec;
        delete w;
    }

    // "手输一条" left with Esc before anything is typed: the row leaves the
    // grid and is neither counted nor stored.
    void abandonedTypedRowLeaves()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        addReceivers(ctx.programFolder(), {"甲"}, "");
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        auto *grid = child<QTableView>(*w, "DBGrid1");
        child<QPushButton>(*w, "btFromWrite")->click();
        // The typed row shows as a second grid row while the stored count stays at 1.
        QCOMPARE(w->rowCount(), 2);
        QCOMPARE(child<QLineEdit>(*w, "edtSelectCount")->text(), QStringLiteral("1"));
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Esc in the row's open editor, before anything is typed, removes the row from the grid.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(w->rowCount(), 1);
        QCOMPARE(w->storedCount(), 1);
        QCOMPARE(w->cell(0, "全称"), QStringLiteral("甲"));
        QCOMPARE(child<QLineEdit>(*w, "edtSelectCount")->text(), QStringLiteral("1"));
        QCOMPARE(rowsIn(ctx.programFolder()), 1);
        QVERIFY(messages.messages.isEmpty());
        delete w;
    }

    // Tab enters the grid and leaves it for the print options and the two
    // print buttons; leaving the group box unchanged does not reload the
    // list (which would turn its order round), Enter reloads it once.
    void keyboardWalksThroughTheGrid()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        addReceivers(ctx.programFolder(), {"甲", "乙", "丙"}, "网店");
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        w->activateWindow();
        // Focus and Tab only move once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *group = child<QComboBox>(*w, "cb_ListName");
        auto *grid = child<QTableView>(*w, "DBGrid1");
        const QStringList shown = column(*w, "全称");
        group->setFocus();
        // Tab out of the group box without changing it must not reload; a reload would turn the
        // order round and the comparison would fail.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(column(*w, "全称"), shown);

        QStringList walked;
        // Capped at 40 presses so a broken tab chain fails the comparison below instead of
        // looping.
        for (int i = 0; i < 40 && QApplication::focusWidget() != grid; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid);
        // Down moves the current row inside the grid, while Tab leaves the grid for ckPrtMoney
        // rather than moving to the next cell.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), 1);
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(*w, "ckPrtMoney"));
        // Ten presses from ckPrtMoney must pass both btPreview and btStartPrint; the walk is
        // joined into the failure text.
        for (int i = 0; i < 10; ++i) {
            walked << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY2(walked.contains("btPreview") && walked.contains("btStartPrint"), qPrintable(walked.join(',')));
        QCOMPARE(column(*w, "全称"), shown);

        // A list typed into the box shows on leaving it, and Enter reloads
        // once (the order turns round once).
        group->setFocus();
        group->lineEdit()->selectAll();
        group->lineEdit()->insert("网店");   // as an input method types it
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(w->model()->group(), QStringLiteral("网店"));
        const QStringList loaded = column(*w, "全称");
        group->setFocus();
        // Return in the group box reloads exactly once, which shows as the loaded order reversed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QStringList reversed = loaded;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(column(*w, "全称"), reversed);
        delete w;
    }

    // "清空组内收件人": a list clears itself; "全部列表" every list.
    void clearing()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        addReceivers(ctx.programFolder(), {"甲", "乙"}, "网店");
        addReceivers(ctx.programFolder(), {"丙"}, "批发");
        addReceivers(ctx.programFolder(), {"丁"}, "");
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        child<QComboBox>(*w, "cb_ListName")->setEditText("网店");
        // The queued false answers No to the first confirmation; the second click, with nothing
        // queued, goes ahead and clears.
        messages.answers << false;
        child<QPushButton>(*w, "btClear")->click();
        QCOMPARE(messages.last(), QStringLiteral("提示：确认要删除当前列表所有收件人吗？"));
        QCOMPARE(rowsIn(ctx.programFolder()), 4);
        child<QPushButton>(*w, "btClear")->click();
        // From 4 rows to 2: only the two in 网店 are removed, 批发 and the unnamed list keep theirs.
        QCOMPARE(rowsIn(ctx.programFolder()), 2);
        QCOMPARE(w->rowCount(), 0);
        child<QComboBox>(*w, "cb_ListName")->setEditText("全部列表");
        child<QPushButton>(*w, "btClear")->click();
        QCOMPARE(rowsIn(ctx.programFolder()), 0);
        // After every list is cleared, one entry is left in the group box.
        QCOMPARE(child<QComboBox>(*w, "cb_ListName")->count(), 1);
        delete w;
    }

    // Deleting asks first and removes only the selected receivers.
    void deletingSelected()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        addReceivers(ctx.programFolder(), {"甲", "乙", "丙"}, "网店");
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        // With no rows selected the click removes nothing.
        child<QPushButton>(*w, "btDelSelect")->click();
        QCOMPARE(rowsIn(ctx.programFolder()), 3);
        w->selectRows({0, 2});   // 丙 and 甲: the list shows descending
        child<QPushButton>(*w, "btDelSelect")->click();
        QCOMPARE(messages.messages.last().caption, QStringLiteral("删除收件人确认"));
        QCOMPARE(messages.last(), QStringLiteral("真的要删除列表中的这些收件人吗？"));
        Database db(ctx.programFolder(), "left");
        // Rows 0 and 2 of the descending list were 丙 and 甲, so only 乙 is left.
        QCOMPARE(db.openQuery("select 全称 from ReceiverList").columnTexts(), QStringList{"乙"});
        delete w;
    }

    // "批填列": three empty parts ask first; No changes nothing, Yes
    // empties the column; no target asks for one.
    void rewritingAColumn()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        addReceivers(ctx.programFolder(), {"甲", "乙", "丙"}, "网店");
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        // BitBtn1 opens the rewrite panel; the middle part starts as @件数 and the key column @ID is
        // not offered as a target.
        child<QPushButton>(*w, "BitBtn1")->click();
        QVERIFY(!child<QWidget>(*w, "panelModify")->isHidden());
        QCOMPARE(child<QComboBox>(*w, "cbField2")->currentText(), QStringLiteral("@件数"));
        QCOMPARE(child<QComboBox>(*w, "cbField")->findText("@ID"), -1);
        // No target column chosen, so the click only asks for one.
        child<QPushButton>(*w, "btModify")->click();
        QCOMPARE(messages.last(), QStringLiteral("请选择要批量改写列~"));

        child<QComboBox>(*w, "cbField")->setEditText("@内件说明");
        // ckClear empties the first part; with all three parts empty the rewrite would empty the
        // column, so it asks first.
        child<QCheckBox>(*w, "ckClear")->click();
        QCOMPARE(child<QComboBox>(*w, "cbField1")->currentText(), QString());
        messages.answers << false;
        // Answered No: every row keeps its goods 书籍.
        child<QPushButton>(*w, "btModify")->click();
        QCOMPARE(messages.last(), QStringLiteral("你确信要置空所有的[内件说明]列吗？"));
        QCOMPARE(rowsIn(ctx.programFolder(), "内件说明='书籍'"), 3);
        // With no answer queued the confirmation goes ahead: all 3 rows get an empty 内件说明, and
        // lbResult reports the count.
        child<QPushButton>(*w, "btModify")->click();
        QCOMPARE(rowsIn(ctx.programFolder(), "内件说明=''"), 3);
        QCOMPARE(child<QLabel>(*w, "lbResult")->text(), QStringLiteral("3条收件人的【内件说明】修改成功！"));

        child<QComboBox>(*w, "cbField1")->setEditText("光盘数:");
        child<QComboBox>(*w, "cbField2")->setEditText("@件数");
        child<QComboBox>(*w, "cbField3")->setEditText("个");
        // The parts are joined, with @件数 replaced by each row's own 件数: "光盘数:" + "2" + "个" gives
        // "光盘数:2个".
        child<QPushButton>(*w, "btModify")->click();
        QCOMPARE(rowsIn(ctx.programFolder(), "内件说明='光盘数:2个'"), 3);
        // The grid shows the rewritten values without a manual refresh.
        QCOMPARE(column(*w, "内件说明"), (QStringList{"光盘数:2个", "光盘数:2个", "光盘数:2个"}));
        child<QPushButton>(*w, "btModifyHide")->click();
        QVERIFY(child<QWidget>(*w, "panelModify")->isHidden());
        delete w;
    }

    // Export: every row, without the key column, then the count.
    void exporting()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        addReceivers(ctx.programFolder(), {"甲", "O'Neil"}, "网店");
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        // The hooks replace the save dialog with a fixed path and stub opening the finished file.
        ctx.windowServices.chooseExportFile = [&](QWidget *, const QString &, const QString &) { return path; };
        ctx.windowServices.openFile = [](const QString &) { return true; };
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        child<QPushButton>(*w, "btToExcel")->click();
        QCOMPARE(messages.last(), QStringLiteral("导出结束！共导出2条记录~"));
        const test::XlsxContent x = test::readXlsx(path);
        QVERIFY(x.ok);
        // Three sheet rows: a bold header row, then one row per receiver, with data cells stored
        // as text.
        QCOMPARE(x.rowCount, 3);
        QCOMPARE(x.cell(0, 0).text, QStringLiteral("全称"));
        QVERIFY(x.cell(0, 0).bold);
        // The first data row matches the grid's first row, so the export follows the grid's order.
        QCOMPARE(x.cell(1, 0).text, w->cell(0, "全称"));
        QVERIFY(x.cell(1, 0).textFormat);
        delete w;
    }

    // Widths: 40 without a file; stored on closing and applied again.
    void columnWidths()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        // With no width file the grid falls back to 40.
        QFile::remove(ctx.programFolder().configFile("Grid_MultiPrints.ini"));
        addReceivers(ctx.programFolder(), {"甲"}, "");
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        auto *grid = child<QTableView>(*w, "DBGrid1");
        QCOMPARE(grid->columnWidth(1), 40);
        grid->setColumnWidth(1, 155);
        w->close();
        // Closing writes the width to the ini under section "view", key "row_1.w".
        QCOMPARE(IniFile(ctx.programFolder().configFile("Grid_MultiPrints.ini")).readString("view", "row_1.w"),
                 QStringLiteral("155"));
        // Changed after closing so the reopened window has to take 155 from the file.
        grid->setColumnWidth(1, 60);
        // Reopening returns the same window, which applies the stored widths again.
        TfrmMutiPrint::open(ctx);
        QCOMPARE(grid->columnWidth(1), 155);
        delete w;
    }

    // From the entry window: three receivers, one PDF document of three
    // pages in the grid's order; "打印费用" unticked prints no fee; the
    // entry window shows the last receiver afterwards.
    void printingABatch()
    {
        test::AppFixture f(false, true);
        TfmCheckKDD *entry = f.entry();
        QVERIFY(entry);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("batch.pdf");
        printInto(*f.main, pdf);
        // The sender and a fee of 99 are typed on the entry window; with ckPrtMoney unticked
        // neither that fee nor the stored 22 may print.
        entry->setControlText("zdHKR", "砚舟文具");
        entry->setControlText("edtMoney", "99");
        addReceivers(f.tmp.folder(), {"东方书店", "西湖书社", "南山文具"}, "网店");

        // btMultiPrintS opens the batch window under the main window.
        entry->findChild<QPushButton *>("btMultiPrintS")->click();
        auto *w = f.main->findChild<TfrmMutiPrint *>();
        QVERIFY(w && w->isVisible());
        child<QCheckBox>(*w, "ckPrtMoney")->setChecked(false);
        child<QPushButton>(*w, "btStartPrint")->click();
        QVERIFY2(w->lastResult().printed(), qPrintable(f.messages.texts().join('\n')));
        QCOMPARE(test::pdfPageCount(pdf), 3);
        const QStringList order = column(*w, "全称");
        for (int p = 1; p <= 3; ++p) {
            const QString text = test::pdfPageText(pdf, p);
            // Page p holds the p-th grid row, so the pages follow the grid's order and each
            // carries the sender.
            QVERIFY2(text.contains(order.at(p - 1)), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("砚舟文具")));
            QVERIFY(!text.contains(QStringLiteral("99")) && !text.contains(QStringLiteral("22")));
        }
        // After the batch the entry window holds the last receiver and an empty fee.
        QCOMPARE(entry->controlText("zdSKR"), order.last());
        QCOMPARE(entry->controlText("edtMoney"), QString());

        // The pop-up's "批量打印选中": the selected rows only.
        child<QCheckBox>(*w, "ckPrtMoney")->setChecked(true);
        // One selected row prints a single page; with the fee ticked again it carries the stored
        // 22.
        w->selectRows({1});
        const QString selected = dir.filePath("selected.pdf");
        f.main->printEngine().device().setOutputPdfFile(selected);
        for (QAction *a : w->popupMenu()->actions())
            if (a->objectName() == QLatin1String("n_PrintSelected"))
                a->trigger();
        QCOMPARE(test::pdfPageCount(selected), 1);
        QVERIFY(test::pdfPageText(selected, 1).contains(order.at(1)));
        QVERIFY(test::pdfPageText(selected, 1).contains(QStringLiteral("22")));

        // Closing the main window closes the kept batch window.
        f.main->close();
        // Closing the main window also hides the kept batch window.
        QVERIFY(!w->isVisible());
    }

    // One batch's last receiver shows on the entry window, goods included;
    // the next batch's rows without goods do not print them, but print the
    // goods typed for that batch. A typed row never stored neither prints
    // nor counts.
    void batchesKeepTheirOwnGoods()
    {
        test::AppFixture f(false, true);
        TfmCheckKDD *entry = f.entry();
        QVERIFY(entry);
        QTemporaryDir dir;
        printInto(*f.main, dir.filePath("first.pdf"));
        entry->setControlText("zdHKR", "砚舟文具");
        {
            // 一批 holds one receiver with goods 书籍3; 二批 holds two without goods.
            Database db(f.tmp.folder(), "fill");
            Receiver books;
            books.name = QStringLiteral("西湖书社");
            books.goods = QStringLiteral("书籍3");
            books.group = QStringLiteral("一批");
            Receiver a, b;
            a.name = QStringLiteral("东方书店");
            b.name = QStringLiteral("南山文具");
            a.group = b.group = QStringLiteral("二批");
            ReceiverList(db).add({books, a, b});
        }
        entry->findChild<QPushButton *>("btMultiPrintS")->click();
        auto *w = f.main->findChild<TfrmMutiPrint *>();
        QVERIFY(w);
        const auto showList = [&](const QString &group) {
            child<QComboBox>(*w, "cb_ListName")->setEditText(group);
            child<QPushButton>(*w, "_btRefreash")->click();
        };
        showList("一批");
        child<QPushButton>(*w, "btStartPrint")->click();
        QVERIFY2(w->lastResult().printed(), qPrintable(f.messages.texts().join('\n')));
        // After the first batch the entry window shows its receiver's goods.
        QCOMPARE(entry->controlText("zdWPNR"), QStringLiteral("书籍3"));

        showList("二批");
        const QString second = dir.filePath("second.pdf");
        f.main->printEngine().device().setOutputPdfFile(second);
        child<QPushButton>(*w, "btStartPrint")->click();
        QVERIFY(w->lastResult().printed());
        QCOMPARE(test::pdfPageCount(second), 2);
        // The second batch's rows have no goods, so neither the first batch's goods nor the entry
        // window's leftover prints, and the goods box ends empty.
        for (int p = 1; p <= 2; ++p)
            QVERIFY(!test::pdfPageText(second, p).contains(QStringLiteral("书籍3")));
        QCOMPARE(entry->controlText("zdWPNR"), QString());

        // Goods typed on the entry window for this batch print on rows that have none of their
        // own.
        entry->setControlText("zdWPNR", "文具用品");
        const QString third = dir.filePath("third.pdf");
        f.main->printEngine().device().setOutputPdfFile(third);
        // A typed row left untouched is no receiver.
        child<QPushButton>(*w, "btFromWrite")->click();
        QCOMPARE(w->rowCount(), 3);
        child<QPushButton>(*w, "btStartPrint")->click();
        QVERIFY(w->lastResult().printed());
        QCOMPARE(test::pdfPageCount(third), 2);
        QVERIFY(test::pdfPageText(third, 1).contains(QStringLiteral("文具用品")));
        QCOMPARE(child<QLabel>(*w, "lbPrintResult")->text(),
                 QStringLiteral("已送出 2 个收件人的快递单（一个打印任务，2 页）。"));
        QCOMPARE(child<QLineEdit>(*w, "edtSelectCount")->text(), QStringLiteral("2"));
        f.main->close();
    }

    // The preview shows the first 20 receivers' pages as they will print;
    // its "打印" prints the whole list as one job.
    void previewingABatch()
    {
        test::AppFixture f(false, true);
        TfmCheckKDD *entry = f.entry();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("batch.pdf");
        printInto(*f.main, pdf);
        entry->setControlText("zdHKR", "砚舟文具");
        QStringList names;
        // 25 receivers, more than the 20 pages the preview shows.
        for (int i = 1; i <= 25; ++i)
            names << QStringLiteral("书店%1号").arg(i);
        addReceivers(f.tmp.folder(), names, "网店");
        entry->findChild<QPushButton *>("btMultiPrintS")->click();
        auto *w = f.main->findChild<TfrmMutiPrint *>();
        QVERIFY(w && w->isVisible());

        child<QPushButton>(*w, "btPreview")->click();
        auto *preview = w->findChild<TfrmPrintPreview *>();
        QVERIFY(preview && preview->isVisible());
        QCOMPARE(preview->pageCount(), 20);
        const QStringList order = column(*w, "全称");
        const auto shown = [&] {
            QStringList out;
            for (const PreviewText &t : preview->sheet()->texts())
                out << t.text;
            return out;
        };
        QVERIFY(shown().contains(order.first()));
        QVERIFY(shown().contains(QStringLiteral("砚舟文具")));
        // showPage is zero-based: page 19 is the twentieth and holds order.at(19).
        preview->showPage(19);
        QVERIFY(shown().contains(order.at(19)));
        // Previewing alone writes no PDF.
        QVERIFY(!QFile::exists(pdf));

        child<QPushButton>(*preview, "btPrint")->click();
        QVERIFY2(w->lastResult().printed(), qPrintable(f.messages.texts().join('\n')));
        // The preview's print sends all 25 receivers, not just the 20 shown.
        QCOMPARE(test::pdfPageCount(pdf), 25);
        preview->close();
        f.main->close();
    }

    // Without an entry window nothing prints and the user is told.
    void printingNeedsTheEntryWindow()
    {
        test::FakeContext ctx;
        test::MessageRecorder messages;
        addReceivers(ctx.programFolder(), {"甲"}, "");
        TfrmMutiPrint *w = TfrmMutiPrint::open(ctx);
        // FakeContext has no entry window, so printing only shows the message and sends nothing;
        // preview shows the same single message and opens no dialog.
        child<QPushButton>(*w, "btStartPrint")->click();
        QCOMPARE(messages.last(), QStringLiteral("没有填开单据，打印什么呢？"));
        QCOMPARE(w->lastResult().sent, 0);
        messages.clear();
        child<QPushButton>(*w, "btPreview")->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("没有填开单据，打印什么呢？")});
        QVERIFY(!w->findChild<QDialog *>());
        delete w;
    }

    // Copies: 0 asks for a number; N prints N pages in one document.
    void copiesWindow()
    {
        test::AppFixture f(false, true);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("copies.pdf");
        printInto(*f.main, pdf);
        f.entry()->setControlText("zdHKR", "砚舟文具");
        f.entry()->findChild<QPushButton *>("btMultiPrintF")->click();
        auto *w = f.main->findChild<TfrmMutiPrintF *>();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("批量打印发件人"));
        // The copies box allows up to 5000 and starts at 1.
        QCOMPARE(child<QSpinBox>(*w, "edtCount")->maximum(), 5000);
        QCOMPARE(w->count(), 1);
        // With 0 copies the click asks for a number and writes no PDF.
        w->setCount(0);
        child<QPushButton>(*w, "btStart")->click();
        QCOMPARE(f.messages.last(), QStringLiteral("请输入要打印的份数！"));
        QVERIFY(!QFile::exists(pdf));
        // The box takes what the note calls valid, 1 to 5000, as typed.
        auto *box = child<QSpinBox>(*w, "edtCount");
        box->selectAll();
        QTest::keyClicks(box, "999");
        QCOMPARE(w->count(), 999);
        box->selectAll();
        // The box refuses the keystroke that would go past 5000, so "5001" stops at 500.
        QTest::keyClicks(box, "5001");
        QCOMPARE(w->count(), 500);
        w->setCount(3);
        child<QPushButton>(*w, "btStart")->click();
        QVERIFY(w->lastResult().printed());
        // Three copies give three pages in one PDF, the last still carrying the sender.
        QCOMPARE(test::pdfPageCount(pdf), 3);
        QVERIFY(test::pdfPageText(pdf, 3).contains(QStringLiteral("砚舟文具")));
    }
};

QTEST_MAIN(TestBatchWindow)
#include "tst_batch_window.moc"
