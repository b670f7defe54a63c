// The reference data windows driven as the user drives them: what they
// show, the messages (text and caption) and what ends up in the database;
// and how the main window opens them.

#include "WidgetLookup.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "ui/app/MainMDI.h"
#include "AppFixture.h"
#include "core/refdata/CodeLists.h"
#include "ui/refdata/Com.h"
#include "ui/refdata/DMConfig.h"
#include "ui/refdata/SsSet.h"
#include "core/storage/Database.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kdd;
using namespace kdd::ui;

namespace {

// Drives the reference-data windows through real clicks, key presses and drop-down activations. It
// then checks their titles, widget states, the text and caption of each message captured by a
// MessageRecorder, and the rows left in a fresh temporary program folder's database. Small helpers
// look up named children, read list and combo entries, pick entries as a user would, and count
// DMTable rows for the Dest list. CodeListWindow bundles a Tfm_DMConfig with its looked-up
// widgets. onNextModal lets a test inspect the modal window that a main-window command opens, then
// closes it so the test can go on. Each test builds its own folder and recorder, so no database
// state passes from one case to the next.
const QString Dest = QStringLiteral("目的站");

using test::child;

// Presses the left button on the QPushButton that test::child finds under this object name, so its
// clicked handlers run as they would for a user.
void click(QWidget &w, const char *button)
{
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

// Returns the text of every row in list order, so a whole list can be compared or searched for a
// single entry.
QStringList itemsOf(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Same for a combo box, reading item texts by index, so each string is exactly what is shown,
// including any leading blank.
QStringList itemsOf(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Clicks the list entry with this text, as the user picks a value.
void pick(QListWidget *list, const QString &text)
{
    // An exact match is required, so a city entry must be given with the leading blank the list
    // shows.
    const auto found = list->findItems(text, Qt::MatchExactly);
    // A missing entry stops the whole run at once, instead of clicking nothing and failing later
    // in an unclear place.
    if (found.isEmpty())
        qFatal("no entry %s", qPrintable(text));
    // Scrolling first keeps the item's rectangle inside the viewport; a point outside it would hit
    // no item.
    list->scrollToItem(found.first());
    // The click goes to the viewport at the item's centre, so selection and click handlers fire as
    // for a user rather than through setCurrentItem.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// Picks a drop-down entry as the user does (activated, not just current).
void choose(QComboBox *box, const QString &text)
{
    // findText defaults to an exact, case-sensitive match, so -1 means no entry carries exactly
    // this text.
    const int index = box->findText(text);
    if (index < 0)
        qFatal("no item %s", qPrintable(text));
    box->setCurrentIndex(index);
    // setCurrentIndex never emits activated, which Qt reserves for user choices, so it is emitted
    // by hand to reach handlers connected to the user signal.
    emit box->activated(index);
}

// Counts DMTable rows with one template id, the Dest list name and one value, over its own
// connection named check. Values are bound as parameters, so apostrophes need no escaping.
// Template id 0 holds the rows the flows call common.
int dmRows(const ProgramFolder &folder, int templateId, const QString &value)
{
    Database db(folder, "check");
    return db.scalar("select count(*) from DMTable where CheckTypeID=? and DMname=? and DMvalue=?",
                     {templateId, Dest, value})
        .toInt();
}

// Shows a Tfm_DMConfig for a template id and keeps pointers to its template chooser, list-name
// box, value list, picked-value field, new-value field and the tick that allows typing a new list
// name.
struct CodeListWindow
{
    CodeListWindow(const ProgramFolder &folder, int templateId) : w(folder, templateId)
    {
        w.show();
        // Waiting for exposure lets the window finish showing before its children are looked up
        // and driven.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        chooser = child<QComboBox>(w, "Co_CheckType");
        names = child<QComboBox>(w, "Co_DMMC");
        values = child<QListWidget>(w, "ValueList");
        selected = child<QLineEdit>(w, "Editvalue");
        newValue = child<QLineEdit>(w, "NewValue");
        tick = child<QCheckBox>(w, "ckInputOk");
    }
    // Activates the list-name entry the user way, so the value list follows that name as the flows
    // expect.
    void showList(const QString &name) { choose(names, name); }

    // The pointers below refer to children of this window, which owns them under Qt's parent
    // rules, so they are valid only while w lives.
    Tfm_DMConfig w;
    QComboBox *chooser = nullptr;
    QComboBox *names = nullptr;
    QListWidget *values = nullptr;
    QLineEdit *selected = nullptr;
    QLineEdit *newValue = nullptr;
    QCheckBox *tick = nullptr;
};

// Runs fn on the modal window that the next command opens, then closes it.
void onNextModal(std::function<void(QWidget *)> fn)
{
    // A zero-delay timer runs only once an event loop turns again; the dialog's own modal loop
    // does that after the command opens it, so the callback finds the dialog as the active modal
    // widget.
    QTimer::singleShot(0, [fn] {
        QWidget *w = QApplication::activeModalWidget();
        // fn receives null when no modal window is active, so each callback checks its argument.
        fn(w);
        // Closing ends the modal loop, so the call that opened the dialog returns and the test
        // continues.
        if (w)
            w->close();
    });
}

} // namespace

// Test slots grouped by window: code lists, provinces and cities, currencies, database failures
// and the main window.
class TestRefdataWindows : public QObject
{
    Q_OBJECT

private slots:
    // ---- code lists ------------------------------------------------------------

    void codeListsStartOnTheGivenTemplate_data()
    {
        // given is the id passed to the window, shown the chooser text expected and templateId the
        // id the window reports; both 0 and -1 land on the all-templates entry with id 0.
        QTest::addColumn<int>("given");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("templateId");
        QTest::newRow("tool button") << 0 << CodeLists::AllTemplates << 0;
        QTest::newRow("entry window's template") << 1402 << QStringLiteral("快递单(申通快递)") << 1402;
        QTest::newRow("no entry window") << -1 << CodeLists::AllTemplates << 0;
    }

    // Checks the opening state: title, chooser on the given template with the all-templates entry
    // first and not editable, size within a band, first list name chosen with values loaded, and
    // no message at all.
    void codeListsStartOnTheGivenTemplate()
    {
        QFETCH(int, given);
        QFETCH(QString, shown);
        QFETCH(int, templateId);
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        CodeListWindow d(tmp.folder(), given);
        QCOMPARE(d.w.windowTitle(), QStringLiteral("砚舟软件-基础资料设置"));
        QCOMPARE(d.chooser->currentText(), shown);
        QCOMPARE(d.chooser->itemText(0), CodeLists::AllTemplates);
        QCOMPARE(d.w.templateId(), templateId);
        QVERIFY(!d.chooser->isEditable());
        QVERIFY(d.w.width() >= 360 && d.w.width() <= 370);
        QVERIFY(d.w.height() >= 330 && d.w.height() <= 349);
        QVERIFY(!itemsOf(d.names).isEmpty());
        QCOMPARE(d.names->currentIndex(), 0);
        QVERIFY(d.values->count() > 0);
        QVERIFY(messages.messages.isEmpty());
    }

    // Three database states in turn, each with its own outcome: only the bank list, no codes at
    // all, and every template set to the same Visiable value.
    void codeListsWithoutTemplatesOrCodes()
    {
        test::TempProgramFolder tmp;
        {
            // Each setup connection lives only inside its braces, so it is gone before the next
            // window reads the database.
            Database db(tmp.folder(), "setup");
            db.execCommand("insert into DMTable (CheckTypeID, DMname, DMvalue) values (0, '主要银行全称', '中国银行')");
            db.execCommand("delete from DMTable where DMname<>'主要银行全称'");
        }
        test::MessageRecorder messages;
        {
            // Only the bank list: it is never offered, so the names stay empty.
            CodeListWindow d(tmp.folder(), 0);
            QVERIFY(messages.messages.isEmpty());
            QCOMPARE(d.names->count(), 0);
        }
        {
            Database db(tmp.folder(), "setup");
            db.execCommand("delete from DMTable");
        }
        {
            CodeListWindow d(tmp.folder(), 1401);
            // With template 1401 and no codes, the only message names that template, with the
            // caption checked next.
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("\"快递单(顺丰速运)\" 还没有任何基本代码！")});
            QCOMPARE(messages.messages.last().caption, QStringLiteral("提示"));
        }
        {
            Database db(tmp.folder(), "setup");
            // With every template's Visiable column set to this value, the window shows the
            // no-documents message and disables the chooser.
            db.execCommand("update CKTypeTable set Visiable='停用'");
        }
        // Clearing drops the earlier message, so the comparison below sees only this window's.
        messages.clear();
        CodeListWindow d(tmp.folder(), 0);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("目前还没有单据，请与系统供应商联系！")});
        QVERIFY(!d.chooser->isEnabled());
    }

    // The flows of "添 加", "修 改" and "删 除" with the messages they show.
    // A step is: template, list value picked (or ""), typed new value,
    // button, the message expected.
    void codeListFlows_data()
    {
        // Every row runs on a fresh database; an empty picked means no list entry is clicked,
        // typed goes into the new-value field and button is the object name clicked.
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // all is the entry for template id 0, whose values the rows call common; sf is one
        // template's entry.
        const QString all = CodeLists::AllTemplates;
        const QString sf = QStringLiteral("快递单(顺丰速运)");
        // Blanks alone count as empty input, so the add is refused.
        QTest::newRow("add nothing") << all << "" << "  " << "btAdd" << "请输入新的\"目的站\"代码值!" << "提示";
        QTest::newRow("add common twice") << all << "" << "北京市" << "btAdd" << "\"北京市\" 已经存在！" << "提示";
        // Adding a common value while on a template is accepted and gives the template its own row
        // beside the common one, as the tag checks below confirm.
        QTest::newRow("add common text for a template")
            << sf << "" << "北京市" << "btAdd" << "\"目的站\"代码添加成功，新代码在下次进入系统才能生效！" << "提示";
        QTest::newRow("add apostrophe")
            << sf << "" << "O'Hare" << "btAdd" << "\"目的站\"代码添加成功，新代码在下次进入系统才能生效！" << "提示";
        QTest::newRow("change nothing picked") << sf << "" << "x" << "btModify" << "请先选中要修改的\"目的站\" 代码值!" << "提示";
        QTest::newRow("change to nothing") << sf << "北京市" << "" << "btModify" << "请输入修改后\"目的站\" 代码值!" << "提示";
        // Surrounding blanks are ignored in the comparison, so this counts as no change.
        QTest::newRow("change unchanged") << sf << "北京市" << " 北京市 " << "btModify" << "没有改动！" << "提示";
        // Changing a common value while on a template copies it into a template row instead of
        // altering the common row.
        QTest::newRow("change common from template")
            << sf << "北京市" << "北京'朝阳" << "btModify"
            << "所修改的代码被多个票据公用，为避免影响其他票据，复制了一条新代码！" << "提示";
        QTest::newRow("change common in common") << all << "北京市" << "北京'朝阳" << "btModify" << "\"目的站\"代码修改成功！" << "提示";
        // This refusal is the one row whose caption differs from the others.
        QTest::newRow("delete nothing picked") << sf << "" << "" << "btDelete" << "请先选中要删除的\"目的站\" 代码值!" << "删除";
        QTest::newRow("delete common from template") << sf << "北京市" << "" << "btDelete" << "\"目的站\"代码删除成功！" << "提示";
        QTest::newRow("delete common in common") << all << "北京市" << "" << "btDelete" << "\"目的站\"代码删除成功！" << "提示";
    }

    // Runs one row: opens on the all entry, switches to the row's template, shows Dest, optionally
    // picks a value and checks it lands in the picked field, types, clicks, then expects exactly
    // one message and caption.
    void codeListFlows()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, picked);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        CodeListWindow d(tmp.folder(), 0);
        choose(d.chooser, templateName);
        d.showList(Dest);
        if (!picked.isEmpty()) {
            pick(d.values, picked);
            QCOMPARE(d.selected->text(), picked);
        }
        d.newValue->setText(typed);
        // toLatin1 is enough because the button names are ASCII object names.
        click(d.w, button.toLatin1().constData());
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.messages.last().caption, caption);

        // What the database and the list show afterwards.
        const int id = d.w.templateId();
        // The id is read after the switch, so it is the row's template, used for the database
        // counts below.
        QStringList shown = itemsOf(d.values);
        // removeDuplicates returns how many entries it dropped, so 0 means every value is shown
        // once, even where a template row and a common row hold the same text.
        QCOMPARE(shown.removeDuplicates(), 0);   // each value once
        // Extra checks are keyed by data tag text, so renaming a row in the data function quietly
        // drops its extra check.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (tag == "add common text for a template") {
            // For example, adding under sf leaves a count of 1 for sf's id and still 1 for id 0,
            // and the new-value field is emptied.
            QCOMPARE(dmRows(tmp.folder(), id, "北京市"), 1);
            QCOMPARE(dmRows(tmp.folder(), 0, "北京市"), 1);
            QVERIFY(d.newValue->text().isEmpty());
        } else if (tag == "add apostrophe") {
            QVERIFY(shown.contains("O'Hare"));
        } else if (tag == "change common from template") {
            QCOMPARE(dmRows(tmp.folder(), 0, "北京市"), 1);          // common value untouched
            QCOMPARE(dmRows(tmp.folder(), id, "北京'朝阳"), 1);
            // Both the unchanged common value and the template's copy are listed.
            QVERIFY(shown.contains("北京市") && shown.contains("北京'朝阳"));
        } else if (tag == "change common in common") {
            // In the common list the value is renamed in place, so no common row keeps the old
            // text, and both fields are emptied.
            QCOMPARE(dmRows(tmp.folder(), 0, "北京市"), 0);
            QVERIFY(d.selected->text().isEmpty() && d.newValue->text().isEmpty());
        } else if (tag == "delete common from template") {
            QCOMPARE(dmRows(tmp.folder(), 0, "北京市"), 1);          // nothing deleted
            QVERIFY(shown.contains("北京市"));
            // The picked field is cleared even though no row was deleted.
            QVERIFY(d.selected->text().isEmpty());
        } else if (tag == "delete common in common") {
            QVERIFY(!shown.contains("北京市"));
        }
    }

    // Walks through typing a new list name: refused without the tick, allowed with it. It then
    // checks that the new list gets its value, that opening the name popup unticks, that the
    // chooser rejects keys, and that the name box leaves out the bank list and other templates'
    // names.
    void codeListNewListName()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        CodeListWindow d(tmp.folder(), 1401);
        // Keys go to the combo's line edit, the editable part of the list-name box.
        QLineEdit *nameEdit = d.names->lineEdit();
        // Typing a name without the tick is refused.
        QTest::keyClicks(nameEdit, "ab");
        // The typed text does not stay: the box is left empty and the last message explains the
        // tick.
        QVERIFY(d.names->currentText().isEmpty());
        QCOMPARE(messages.last(), QStringLiteral("不允许输入，添加新代码名称，请先勾选'添加代码名称'"));
        // With the tick everything is emptied and a name can be typed.
        messages.clear();
        d.newValue->setText("x");
        // Clicked at x 5, mid-height, where the check indicator sits, so the press toggles it.
        QTest::mouseClick(d.tick, Qt::LeftButton, {}, QPoint(5, d.tick->height() / 2));
        QVERIFY(d.tick->isChecked());
        QVERIFY(d.names->currentText().isEmpty() && d.values->count() == 0 && d.newValue->text().isEmpty());
        QTest::keyClicks(nameEdit, "VIP's");
        QCOMPARE(d.names->currentText(), QStringLiteral("VIP's"));
        d.newValue->setText("Gold'1");
        click(d.w, "btAdd");
        // A name and a value containing apostrophes go through intact, and the new list shows just
        // that value.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("\"VIP's\"代码添加成功，新代码在下次进入系统才能生效！")});
        QCOMPARE(itemsOf(d.values), QStringList{"Gold'1"});
        // Opening and closing the list of names unticks.
        d.names->showPopup();
        d.names->hidePopup();
        QVERIFY(!d.tick->isChecked());
        // The template chooser is never typed into.
        messages.clear();
        // A key press on the non-editable chooser gives its refusal message and leaves the
        // template unchanged.
        QTest::keyClick(d.chooser, Qt::Key_A);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("单据类型不能编辑")});
        QCOMPARE(d.chooser->currentText(), QStringLiteral("快递单(顺丰速运)"));
        // The bank list is never offered.
        Database(tmp.folder(), "setup")
            .execCommand("insert into DMTable (CheckTypeID, DMname, DMvalue) values (0, '主要银行全称', '中国银行')");
        choose(d.chooser, CodeLists::AllTemplates);
        QVERIFY(!itemsOf(d.names).contains(QStringLiteral("主要银行全称")));
        QVERIFY(!itemsOf(d.names).contains(QStringLiteral("VIP's")));   // that one is 1401's own
    }

    // ---- provinces and cities ---------------------------------------------------

    void provinceCreatedByAddingACity()
    {
        // Covers adding a province through its first city, refusing a duplicate pair and empty
        // input, cancelling, and deleting the last city so the province is gone in a new window.
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        TfrmSsSet w(tmp.folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *provinces = child<QComboBox>(w, "CoS");
        auto *cities = child<QListWidget>(w, "lstS");
        auto *panel = child<QWidget>(w, "pnlInput");
        QCOMPARE(w.windowTitle(), QStringLiteral("省市代码设置"));
        QVERIFY(provinces->count() >= 34);
        choose(provinces, QStringLiteral("广东"));
        QVERIFY(itemsOf(cities).contains(QStringLiteral(" 广州市")));   // a blank before each city

        // Add opens the input panel and locks the province box, the city list and delete until OK
        // or Cancel; the province field starts from the current province.
        click(w, "btAdd");
        QVERIFY(!panel->isHidden());
        QVERIFY(!provinces->isEnabled() && !cities->isEnabled() && !child<QPushButton>(w, "btDelete")->isEnabled());
        QCOMPARE(child<QLineEdit>(w, "txtNewS")->text(), QStringLiteral("广东"));
        // Surrounding blanks are trimmed, so the province is listed without them, and the message
        // joins province and city with two dashes.
        child<QLineEdit>(w, "txtNewS")->setText(QStringLiteral(" 新'省 "));
        child<QLineEdit>(w, "txtNewSx")->setText(QStringLiteral("新'市"));
        click(w, "btOk");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("\"新'省--新'市\"代码添加成功！")});
        QVERIFY(panel->isHidden());
        QVERIFY(provinces->isEnabled());
        QVERIFY(itemsOf(provinces).contains(QStringLiteral("新'省")));
        // The province box shows what it showed before, with its cities.
        QCOMPARE(provinces->currentText(), QStringLiteral("广东"));
        QVERIFY(itemsOf(cities).contains(QStringLiteral(" 广州市")));
        choose(provinces, QStringLiteral("新'省"));
        QCOMPARE(itemsOf(cities), QStringList{QStringLiteral(" 新'市")});

        // The same pair again: refused, the panel stays for another try.
        messages.clear();
        // Add fills the province field again from the current province, now the new one, so only
        // the city is typed.
        click(w, "btAdd");
        child<QLineEdit>(w, "txtNewSx")->setText(QStringLiteral("新'市"));
        click(w, "btOk");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("\"新'省--新'市\" 已经存在，不需要添加！")});
        // A refused pair leaves the panel open, and an empty city is refused while it stays open.
        QVERIFY(!panel->isHidden());
        child<QLineEdit>(w, "txtNewSx")->clear();
        click(w, "btOk");
        QCOMPARE(messages.last(), QStringLiteral("省和市输入不能为空！"));
        click(w, "btCancel");
        QVERIFY(panel->isHidden() && provinces->isEnabled());

        // Deleting its last city: the province is gone the next time.
        messages.clear();
        // Picking copies the entry, leading blank included, into the label that delete works from.
        pick(cities, QStringLiteral(" 新'市"));
        QCOMPARE(child<QLabel>(w, "lblOldSx")->text(), QStringLiteral(" 新'市"));
        click(w, "btDelete");
        click(w, "btDelete");   // the label still names it: success again
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("删除成功！"), QStringLiteral("删除成功！")}));
        // No city is left under the new province, and a window built afterwards no longer offers
        // it.
        QCOMPARE(cities->count(), 0);
        TfrmSsSet again(tmp.folder());
        again.show();
        QVERIFY(!itemsOf(child<QComboBox>(again, "CoS")).contains(QStringLiteral("新'省")));
    }

    void renameAndDeleteCities()
    {
        // Covers renaming and deleting the picked city under the current province, including a
        // rename whose province field matches nothing.
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        TfrmSsSet w(tmp.folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *provinces = child<QComboBox>(w, "CoS");
        auto *cities = child<QListWidget>(w, "lstS");
        choose(provinces, QStringLiteral("广东"));
        click(w, "btModify");
        click(w, "btDelete");   // nothing picked: nothing deleted, still success
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("请先选中要修改的市(县)！"), QStringLiteral("删除成功！")}));
        // The list holds one entry per distinct city in DMTable2 for this province, counted over a
        // separate connection; count is kept for the last check.
        const int count = cities->count();
        QCOMPARE(count, Database(tmp.folder(), "c")
                            .scalar("select count(distinct 二级代码) from DMTable2 where 类型='省市' and 一级代码='广东'")
                            .toInt());

        messages.clear();
        pick(cities, QStringLiteral(" 韶关市"));
        click(w, "btModify");
        // The rename field starts with the city text without its leading blank.
        QCOMPARE(child<QLineEdit>(w, "txtNewSx")->text(), QStringLiteral("韶关市"));
        child<QLineEdit>(w, "txtNewSx")->setText(QStringLiteral("韶'关市"));
        click(w, "btOk");
        QVERIFY(itemsOf(cities).contains(QStringLiteral(" 韶'关市")));
        QVERIFY(!itemsOf(cities).contains(QStringLiteral(" 韶关市")));
        // A province typed differently finds nothing to rename.
        pick(cities, QStringLiteral(" 韶'关市"));
        click(w, "btModify");
        // With another province in the field, the rename finds no row to change and reports
        // failure after the earlier success.
        child<QLineEdit>(w, "txtNewS")->setText(QStringLiteral("广西"));
        child<QLineEdit>(w, "txtNewSx")->setText(QStringLiteral("韶关"));
        click(w, "btOk");
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("修改成功！"), QStringLiteral("修改失败！")}));

        // A city picked under one province is not deleted under another.
        messages.clear();
        pick(cities, QStringLiteral(" 韶'关市"));
        // Switching province empties the picked label, so the earlier pick cannot delete anything
        // under the new province.
        choose(provinces, QStringLiteral("广西"));
        QVERIFY(child<QLabel>(w, "lblOldSx")->text().isEmpty());
        choose(provinces, QStringLiteral("广东"));
        pick(cities, QStringLiteral(" 韶'关市"));
        click(w, "btDelete");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("删除成功！")});
        // Exactly one city is gone: with 10 entries before, 9 remain.
        QCOMPARE(cities->count(), count - 1);
    }

    // ---- currencies ---------------------------------------------------------------

    void currencyAddChecks_data()
    {
        // Name and code are trimmed before the checks, so a blank-padded listed name still counts
        // as listed; each refusal has its own caption.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no name") << " " << "ABC" << "请填写要添加的币种名称！" << "输入不完整";
        QTest::newRow("no code") << "比索" << "" << "请填写要添加的币种简码！" << "输入不完整";
        QTest::newRow("name listed") << " 美元 " << "ABC" << "币种\"美元\"已经存在！" << "存在的币种";
        QTest::newRow("code listed") << "比索" << "USD" << "币种简码\"USD\"已经存在！" << "存在的币种简码";
        QTest::newRow("added") << "比'索" << "M'X" << "新币种添加成功！" << "成功";
    }

    // On a fresh window for each row, only a success appends the typed name as the last combo
    // entry.
    void currencyAddChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        TfrmCom w(tmp.folder());
        child<QLineEdit>(w, "ed_bz")->setText(name);
        child<QLineEdit>(w, "ed_jm")->setText(code);
        click(w, "btAdd");
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.messages.last().caption, caption);
        auto *names = child<QComboBox>(w, "cb_biz");
        // The last entry equals the typed name exactly when the caption is the success one; the
        // success row uses an unpadded name so that an exact match is possible.
        QCOMPARE(itemsOf(names).last() == name, caption == QStringLiteral("成功"));
    }

    void currencyOrderAndCode()
    {
        // Covers the first entry and its code, the three-character code limit, the refusals with
        // nothing chosen, moving up and down, reset, the modify rules and delete.
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        TfrmCom w(tmp.folder());
        QCOMPARE(w.windowTitle(), QStringLiteral("币种设置"));
        auto *names = child<QComboBox>(w, "cb_biz");
        auto *nameEdit = child<QLineEdit>(w, "ed_bz");
        auto *codeEdit = child<QLineEdit>(w, "ed_jm");
        QCOMPARE(names->itemText(0), QStringLiteral("人民币"));
        // listed() is read directly to see the code stored with the first entry.
        QCOMPARE(w.listed().first().code, QStringLiteral("CNY"));

        // A code longer than three characters cannot be typed.
        w.show();
        QTest::keyClicks(codeEdit, "ABCD");
        // Only three characters are accepted; the fourth key press is dropped.
        QCOMPARE(codeEdit->text(), QStringLiteral("ABC"));
        codeEdit->clear();

        // With nothing chosen, each of the three buttons refuses with its own message, recorded in
        // click order.
        for (const char *button : {"btMoveUp", "btDelete", "btModify"})
            click(w, button);
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("请先选中要移动的币种名称！"),
                                                QStringLiteral("请先选中要删除的币种！"),
                                                QStringLiteral("请先选中要修改的币种名称！")}));

        nameEdit->setText("A'1");
        codeEdit->setText("A1");
        click(w, "btAdd");
        nameEdit->setText("B'2");
        codeEdit->setText("B2");
        click(w, "btAdd");
        // New currencies go to the end, in the order they were added.
        QCOMPARE(itemsOf(names).mid(names->count() - 2), (QStringList{"A'1", "B'2"}));

        // Up once: above the currencies still at 0; the choice stays on it.
        messages.clear();
        choose(names, "B'2");
        QCOMPARE(nameEdit->text(), QStringLiteral("B'2"));
        QCOMPARE(codeEdit->text(), QStringLiteral("B2"));
        click(w, "btMoveUp");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("显示顺序上移成功！")});
        QCOMPARE(messages.messages.last().caption, QStringLiteral("成功"));
        QCOMPARE(itemsOf(names).mid(names->count() - 2), (QStringList{"B'2", "A'1"}));
        QCOMPARE(names->currentText(), QStringLiteral("B'2"));
        click(w, "btMoveDown");
        // The first move down makes it last again; the second finds it already last, and it stays
        // there.
        click(w, "btMoveDown");
        QCOMPARE(itemsOf(names).last(), QStringLiteral("B'2"));
        click(w, "btReset");
        QCOMPARE(messages.last(), QStringLiteral("顺序重置成功！"));
        QCOMPARE(names->itemText(0), QStringLiteral("人民币"));   // all at 0: order of adding

        // The name cannot be changed; the code can, and the new code then
        // counts as listed.
        messages.clear();
        choose(names, "A'1");
        nameEdit->setText("C'3");
        // Modify with a changed name is refused and puts the chosen name back into the field.
        click(w, "btModify");
        QCOMPARE(nameEdit->text(), QStringLiteral("A'1"));
        codeEdit->setText("Z'9");
        // With only the code changed, modify is accepted.
        click(w, "btModify");
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("修改不能改变币种名称！"), QStringLiteral("币种\"A'1\"修改成功！")}));
        messages.clear();
        nameEdit->setText("D4");
        codeEdit->setText("Z'9");
        // The changed code is now taken, so adding another currency with it is refused.
        click(w, "btAdd");
        QCOMPARE(messages.last(), QStringLiteral("币种简码\"Z'9\"已经存在！"));

        messages.clear();
        choose(names, "A'1");
        click(w, "btDelete");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("币种\"A'1\"删除成功！")});
        // Delete empties both fields and removes the name from the box.
        QVERIFY(nameEdit->text().isEmpty() && codeEdit->text().isEmpty());
        QVERIFY(!itemsOf(names).contains("A'1"));
    }

    // A failing statement closes the connection and shows nothing.
    void databaseErrorsShowNothing()
    {
        // Both windows exist before their tables are dropped, so their later commands hit missing
        // tables.
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        CodeListWindow d(tmp.folder(), 1401);
        TfrmCom com(tmp.folder());
        {
            Database db(tmp.folder(), "setup");
            db.execCommand("drop table DMTable");
            db.execCommand("drop table coins");
        }
        d.newValue->setText("x");
        click(d.w, "btAdd");
        child<QLineEdit>(com, "ed_bz")->setText("Peso");
        child<QLineEdit>(com, "ed_jm")->setText("MXN");
        click(com, "btAdd");
        click(com, "btReset");
        // Built after the drop and without FormCreate; its currency lookup returns an empty
        // string, and, as with the windows, no message is recorded.
        Tfm_Main main(tmp.folder(), test::offlineServices(), false);
        QCOMPARE(main.getMoneyCodeByName(QStringLiteral("人民币")), QString());
        QVERIFY(messages.messages.isEmpty());
    }

    // ---- the main window --------------------------------------------------------

    void mainWindowOpensTheWindows()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        // FormCreate is called first and must succeed before the lookups and actions below are
        // used.
        Tfm_Main main(tmp.folder(), test::offlineServices(), false);
        QVERIFY(main.FormCreate());

        QCOMPARE(main.getMoneyCodeByName(QStringLiteral("人民币")), QStringLiteral("CNY"));
        QCOMPARE(main.getMoneyNameByCode(QStringLiteral("USD")), QStringLiteral("美元"));
        // A name carrying quote characters finds nothing, and an empty code likewise gives an
        // empty name.
        QCOMPARE(main.getMoneyCodeByName(QStringLiteral("人民币' or '1'='1")), QString());
        QCOMPARE(main.getMoneyNameByCode(QString()), QString());

        QString seen;
        // With 1402 selected as the current template, BaseSet opens the code lists on it, while
        // ToolButton2 below opens them on id 0.
        main.currentTemplate().select(1402);
        // The callback is set up before trigger, so its timer fires inside the dialog's modal
        // loop.
        onNextModal([&](QWidget *w) {
            auto *d = qobject_cast<Tfm_DMConfig *>(w);
            // qobject_cast gives null for any other window, leaving seen empty so the comparison
            // fails.
            seen = d ? child<QComboBox>(*d, "Co_CheckType")->currentText() : QString();
        });
        main.action("BaseSet")->trigger();
        QCOMPARE(seen, QStringLiteral("快递单(申通快递)"));

        onNextModal([&](QWidget *w) {
            auto *d = qobject_cast<Tfm_DMConfig *>(w);
            seen = d ? QString::number(d->templateId()) : QString();
        });
        main.findChild<QToolButton *>("ToolButton2")->click();
        QCOMPARE(seen, QStringLiteral("0"));

        onNextModal([&](QWidget *w) { seen = w ? w->windowTitle() : QString(); });
        main.action("MenuSsSet")->trigger();
        QCOMPARE(seen, QStringLiteral("省市代码设置"));

        // The currency window: hidden command, one window reused.
        QVERIFY(!main.action("N21")->isVisible());
        // Both triggers of the hidden action yield the same widget pointer, so the currency window
        // is kept and shown again rather than rebuilt.
        QWidget *first = nullptr;
        QWidget *second = nullptr;
        onNextModal([&](QWidget *w) { first = w; });
        main.action("N21")->trigger();
        onNextModal([&](QWidget *w) { second = w; });
        main.action("N21")->trigger();
        QVERIFY(qobject_cast<TfrmCom *>(first));
        QCOMPARE(second, first);
        QVERIFY(messages.messages.isEmpty());
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot; the moc include
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestRefdataWindows)
#include "tst_refdata_windows.moc"
