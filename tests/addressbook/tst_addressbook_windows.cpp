// The address book and the party editor driven as the user drives them:
// what they list, what a choice writes into the calling window, the
// messages (text and caption) and what reaches the database; and how the
// main window and the entry window open them.

#include "WidgetLookup.h"
#include "../office/XlsxReadBack.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "ui/addressbook/PersonInfo.h"
#include "ui/addressbook/PersonManage.h"
#include "ui/addressbook/SaveParty.h"
#include "ui/app/MainMDI.h"
#include "AppFixture.h"
#include "ui/entry/CheckKDD.h"
#include "ui/office/ExportFlow.h"
#include "core/storage/Database.h"
#include "core/util/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QWheelEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kdd;
using namespace kdd::ui;

namespace {

using test::child;

// Reads a named child's text by its type: line edit, plain text edit, combo box current text, and
// otherwise a label.
QString text(QWidget &w, const char *name)
{
    QWidget *c = child(w, name);
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return e->text();
    if (auto *m = qobject_cast<QPlainTextEdit *>(c))
        return m->toPlainText();
    if (auto *b = qobject_cast<QComboBox *>(c))
        return b->currentText();
    return qobject_cast<QLabel *>(c)->text();
}

// A program folder with five parties.
struct Book
{
    // Seeds five parties that share telephone, mobile, address and postcode, and differ in name,
    // contact, type, group and usage count: two senders and three receivers, one of them the
    // default sender.
    Book()
    {
        Database db(tmp.folder(), "seed");
        const auto add = [&](const char *name, const char *contact, const char *type, const char *group, int order) {
            db.execCommand("insert into ckPersonalInfoTable (全称,联系人,电话,手机,国家,省,市,镇区,地址,邮编,单位类型,分组,排序) "
                           "values(?,?,'0755-1','13900000000','中国','广东','深圳','南山区','科技路1号','518000',?,?,?)",
                           {name, contact, type, group, order});
        };
        add("华南电子", "张三", "发件单位", "默认寄件人", 2);
        add("O'Brien Trading", "李四", "收件单位", "老客户", 1);
        add("北方商行", "王五", "收件单位", "老客户", 5);
        add("东方书店", "赵六", "收件单位", "", 0);
        add("西部仓库", "钱七", "发件单位", "", 3);
    }
    // Each count opens its own connection to read the database as the window left it.
    int count(const QString &where = "1=1", const QVariantList &params = {}) const
    {
        Database db(tmp.folder(), "count");
        return db.scalar("select count(*) from ckPersonalInfoTable where " + where, params).toInt();
    }
    int order(const QString &name) const
    {
        Database db(tmp.folder(), "count");
        return db.scalar("select 排序 from ckPersonalInfoTable where 全称=?", {name}).toInt();
    }
    // The 全称 column of each grid row, in the order the window shows.
    QStringList names(Tfm_PersonManage &w) const
    {
        QStringList out;
        for (int r = 0; r < w.rowCount(); ++r)
            out << w.cell(r, "全称");
        return out;
    }
    // Gives -1 when the name is not shown.
    int rowOf(Tfm_PersonManage &w, const QString &name) const { return int(names(w).indexOf(name)); }

    test::TempProgramFolder tmp;
    // Records every message shown; its answers list supplies the replies to questions (see
    // deleteSelectedAsksFirst).
    test::MessageRecorder messages;
    // The dialogs the book opens; tests drive them before opening the book.
    ui::WindowServices services;
};

} // namespace

class TestAddressBookWindows : public QObject
{
    Q_OBJECT

private slots:
    void tabsFiltersAndTitle()
    {
        Book b;
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        // Setting the filter before show makes the first listing hold only the two senders, and
        // the title carries that count.
        w.setTypeFilter("发件单位");
        w.show();
        QCOMPARE(w.windowTitle(), QString("收发件人单位信息管理"));
        QCOMPARE(b.names(w), (QStringList{"华南电子", "西部仓库"}));
        QCOMPARE(text(w, "lbTitle"), QString("收发单位管理(2)"));
        // Tab 2 lists every type and clears the type filter.
        w.selectTab(2);
        QCOMPARE(w.rowCount(), 5);
        QCOMPARE(w.typeFilter(), QString());
        // The 收件单位 tab, a keyword and a group together.
        w.selectTab(1);
        // The padded keyword is trimmed and matches the contact 王五.
        child<QLineEdit>(w, "KeyEdit")->setText("  五 ");
        auto *group = child<QComboBox>(w, "cb_Group");
        QCOMPARE(group->itemText(0), QString("所有分组"));
        // The group list starts with 所有分组 and also holds the empty group as a choice.
        QVERIFY(group->findText("老客户") > 0 && group->findText("") > 0);
        group->setCurrentText("老客户");
        child<QPushButton>(w, "btQur")->click();
        QCOMPARE(b.names(w), QStringList{"北方商行"});
        QCOMPARE(text(w, "lbTitle"), QString("收发单位管理(1)"));
        // An apostrophe in the keyword is a plain character.
        child<QLineEdit>(w, "KeyEdit")->setText("O'B");
        child<QPushButton>(w, "btQur")->click();
        QCOMPARE(b.names(w), QStringList{"O'Brien Trading"});
        // Nothing to filter on the third tab: every party.
        w.selectTab(2);
        group->setCurrentIndex(0);
        child<QPushButton>(w, "btQur")->click();
        QCOMPARE(w.rowCount(), 5);
    }

    void titleClickSortsAscendingThenDescending()
    {
        Book b;
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        w.selectTab(2);
        // Initial sort: ascending usage.
        QCOMPARE(b.names(w).first(), QString("东方书店"));
        auto *header = child<QTableView>(w, "DBGrid1")->horizontalHeader();
        // The usage column 排序 is the fourth from the end of the model's columns.
        const int usage = w.model()->columnCount() - 4;   // 排序
        QCOMPARE(w.model()->columnName(usage), QString("排序"));
        // The first click on the usage title sorts ascending by usage (0, 1, 2, 3, 5), and the
        // second reverses it.
        emit header->sectionClicked(usage);
        QCOMPARE(w.sortOrder(), QString("ASC"));
        QCOMPARE(b.names(w), (QStringList{"东方书店", "O'Brien Trading", "华南电子", "西部仓库", "北方商行"}));
        emit header->sectionClicked(usage);
        QCOMPARE(w.sortOrder(), QString("DESC"));
        QCOMPARE(b.names(w), (QStringList{"北方商行", "西部仓库", "华南电子", "O'Brien Trading", "东方书店"}));
    }

    void choosingHandsThePartyToTheCaller_data()
    {
        QTest::addColumn<bool>("orderByUsage");
        QTest::newRow("usage counted") << true;
        QTest::newRow("usage not counted") << false;
    }
    void choosingHandsThePartyToTheCaller()
    {
        QFETCH(bool, orderByUsage);
        Book b;
        {
            Database db(b.tmp.folder(), "pad");
            // The contact is stored with surrounding spaces; the chosen party must arrive trimmed.
            // The doubled quote is SQL's escape for the apostrophe.
            db.execCommand("update ckPersonalInfoTable set 联系人='  李四 ' where 全称='O''Brien Trading'");
        }
        QList<Party> chosen;
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        w.setOrderByUsage(orderByUsage);
        // The receiver role sets the title, select mode and the 收件单位 filter. The callback gets the
        // chosen party and returns true to accept it.
        w.prepareWaybillChoice(Tfm_PersonManage::Role::Receiver, [&](const Party &p) {
            chosen << p;
            return true;
        });
        QCOMPARE(w.windowTitle(), QString("选择收件人"));
        QVERIFY(w.selectMode());
        QCOMPARE(w.typeFilter(), QString("收件单位"));
        w.updatePopup();
        // In select mode with a caller, the 选择 menu item is enabled.
        QVERIFY(w.popupMenu()->findChild<QAction *>("n_select")->isEnabled());
        w.setCurrentRow(b.rowOf(w, "O'Brien Trading"));
        w.DBGrid1DblClick();

        QCOMPARE(chosen.size(), 1);
        const Party &p = chosen.first();
        QCOMPARE(p.name, QString("O'Brien Trading"));
        QCOMPARE(p.province, QString("广东"));
        QCOMPARE(p.city, QString("深圳"));
        QCOMPARE(p.address, QString("科技路1号"));
        QCOMPARE(p.contact, QString("李四"));   // trimmed
        QCOMPARE(p.phone, QString("0755-1"));
        QCOMPARE(p.mobile, QString("13900000000"));
        QCOMPARE(p.postcode, QString("518000"));
        QCOMPARE(p.town, QString("南山区"));
        QCOMPARE(p.country, QString("中国"));
        QVERIFY(b.messages.texts().isEmpty());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // With usage counting on, the choice raises the count from 1 to 2; with it off, the count
        // stays 1.
        QCOMPARE(b.order("O'Brien Trading"), orderByUsage ? 2 : 1);
    }

    void choosingWithoutACaller()
    {
        Book b;
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        w.selectTab(1);
        // Select mode without a caller: a double-click only shows the message, and the 选择 menu
        // item is disabled.
        w.setSelectMode(true);
        w.DBGrid1DblClick();
        QCOMPARE(b.messages.last(), QString("没有打开的单据！"));
        w.updatePopup();
        const auto select = w.popupMenu()->findChild<QAction *>("n_select");
        QVERIFY(select && !select->isEnabled());
    }

    void doubleClickInManagementOpensTheEditor()
    {
        Book b;
        QString shownName, shownId;
        bool fromBook = false;
        // The stub editor records what the book loaded into it and returns 0, so nothing is saved.
        b.services.partyEditor = [&](Tfrm_PersonInfo &e) {
            shownName = qobject_cast<QLineEdit *>(e.box("edtName"))->text();
            shownId = qobject_cast<QLineEdit *>(e.box("edtID"))->text();
            fromBook = e.openedFromBook();
            return 0;
        };
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        w.selectTab(0);
        w.setCurrentRow(b.rowOf(w, "西部仓库"));
        w.DBGrid1DblClick();
        QCOMPARE(shownName, QString("西部仓库"));
        QVERIFY(fromBook);
        QVERIFY(!shownId.isEmpty());
        QVERIFY(b.messages.messages.isEmpty());
    }

    void deleteSelectedAsksFirst()
    {
        Book b;
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        w.selectTab(1);
        auto *grid = child<QTableView>(w, "DBGrid1");
        grid->selectRow(b.rowOf(w, "北方商行"));
        grid->selectionModel()->select(grid->model()->index(b.rowOf(w, "东方书店"), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The first question is answered no, so both selected parties stay.
        b.messages.answers = {false};
        w.btDeleteClick();
        QCOMPARE(b.messages.messages.last().caption, QString("删除确认"));
        QCOMPARE(b.count(), 5);
        grid->selectRow(b.rowOf(w, "北方商行"));
        grid->selectionModel()->select(grid->model()->index(b.rowOf(w, "东方书店"), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // No answer is queued this time, and the two rows are deleted, leaving three parties and
        // only O'Brien Trading on the receiver tab.
        w.btDeleteClick();
        QCOMPARE(b.count(), 3);
        QCOMPARE(b.names(w), QStringList{"O'Brien Trading"});
    }

    void deleteAllOfTheTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("left");
        // Tab 1 deletes the three receivers and leaves the two senders; tab 2 deletes all five.
        // Each question names what it clears.
        QTest::newRow("收件单位") << 1 << "警告:此操作将删除所有收件单位的收发件人资料,且不可恢复,建议此操作在导出备份后进行!确定立即清空吗？" << 2;
        QTest::newRow("全部单位") << 2 << "警告:此操作将删除所有的收发件人资料,且不可恢复,建议此操作在导出备份后进行!确定立即清空吗？" << 0;
    }
    void deleteAllOfTheTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, question);
        QFETCH(int, left);
        Book b;
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        w.selectTab(tab);
        // No answer is queued, and the count shows the clearing went ahead.
        w.btClearAllClick();
        QCOMPARE(b.messages.last(), question);
        QVERIFY(b.messages.messages.last().question);
        QCOMPARE(b.count(), left);
    }

    void defaultSenderIsUnique()
    {
        Book b;
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        w.selectTab(1);
        w.setCurrentRow(b.rowOf(w, "O'Brien Trading"));
        // Each choice reports success, and only the party chosen last keeps the group. The seeded
        // default sender loses it too.
        w.btSetDefaultClick();
        w.setCurrentRow(b.rowOf(w, "东方书店"));
        w.btSetDefaultClick();
        QCOMPARE(b.messages.texts(), (QStringList{"默认寄件人设置成功！", "默认寄件人设置成功！"}));
        QCOMPARE(b.count("分组='默认寄件人'"), 1);
        QCOMPARE(b.count("分组='默认寄件人' and 全称='东方书店'"), 1);
    }

    void columnWidthsRoundTrip()
    {
        Book b;
        // Without the widths file every column starts 40 wide.
        QFile::remove(b.tmp.path("config/Grid_Persons.ini"));
        {
            Tfm_PersonManage w(b.tmp.folder(), b.services);
            w.selectTab(2);
            auto *grid = child<QTableView>(w, "DBGrid1");
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                QCOMPARE(grid->columnWidth(c), 40);
            grid->setColumnWidth(1, 123);
            // The window is closed inside the block so the widths are written before the file is
            // read.
            w.reject();
        }
        // Widths are kept in the [view] section, one key per column.
        QCOMPARE(IniFile(b.tmp.path("config/Grid_Persons.ini")).readString("view", "row_1.w"), QString("123"));
        Tfm_PersonManage again(b.tmp.folder(), b.services);
        again.selectTab(2);
        QCOMPARE(child<QTableView>(again, "DBGrid1")->columnWidth(1), 123);
    }

    void exportOfAnEmptyListHasOnlyTheHeader()
    {
        Book b;
        QTemporaryDir dir;
        const QString path = dir.filePath("book.xlsx");
        // The file dialog is replaced by the fixed path, and opening the exported file only
        // returns true.
        b.services.chooseExportFile = [&](QWidget *, const QString &, const QString &) { return path; };
        b.services.openFile = [](const QString &) { return true; };
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        w.selectTab(1);
        child<QLineEdit>(w, "KeyEdit")->setText("没有这样的单位");
        w.btQurClick();
        QCOMPARE(w.rowCount(), 0);
        w.btExportClick();
        const test::XlsxContent x = test::readXlsx(path);
        QVERIFY(x.ok);
        QCOMPARE(x.rowCount, 1);
        // The ID column is left out, so 全称 is the first of the 17 exported columns, ending with
        // 开户行帐号 at index 16.
        QCOMPARE(x.cell(0, 0).text, QString("全称"));   // the key column is left out
        QVERIFY(x.cell(0, 0).bold);
        QCOMPARE(x.cell(0, 16).text, QString("开户行帐号"));
        // With rows: texts stay as stored, the apostrophe included.
        child<QLineEdit>(w, "KeyEdit")->clear();
        w.btQurClick();
        w.btExportClick();
        const test::XlsxContent full = test::readXlsx(path);
        // The header and the three receivers make four rows. The row order is not fixed, so the
        // apostrophe name is looked for in each data row.
        QCOMPARE(full.rowCount, 4);
        QVERIFY(full.row(1, 2).contains("O'Brien Trading") || full.row(2, 2).contains("O'Brien Trading")
                || full.row(3, 2).contains("O'Brien Trading"));
        QVERIFY(full.cell(1, 9).textFormat);
    }

    void widenToRevealDeleteAll()
    {
        Book b;
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        const int narrow = w.width();
        // Each click toggles the window width by 70 pixels, revealing or hiding the clear-all
        // button.
        w.lbShowClearClick();
        QCOMPARE(w.width(), narrow + 70);
        QVERIFY(child(w, "btClearAll")->geometry().right() < w.width());
        w.lbShowClearClick();
        QCOMPARE(w.width(), narrow);
    }

    void rowClickCaptionAndWheel()
    {
        Book b;
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        w.selectTab(2);
        auto *grid = child<QTableView>(w, "DBGrid1");
        emit grid->clicked(grid->model()->index(1, 1));
        // A row click puts the selected name in the title, with a prefix that depends on select
        // mode.
        QCOMPARE(w.windowTitle(), "收发单位管理-当前选中:" + w.cell(1, "全称"));
        w.setSelectMode(true);
        emit grid->clicked(grid->model()->index(2, 1));
        QCOMPARE(w.windowTitle(), "选择收发单位-当前选中:" + w.cell(2, "全称"));

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        grid->setFocus();
        w.setCurrentRow(1);
        const auto turn = [&](int dy) {
            QWheelEvent wheel(QPointF(20, 20), grid->viewport()->mapToGlobal(QPointF(20, 20)), {}, {0, dy},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &wheel);
        };
        // Wheel turns reach the grid only when it holds keyboard focus, so the test is skipped
        // where focus cannot be given.
        if (!grid->hasFocus())
            QSKIP("no keyboard focus on this platform");
        // A turn down moves the current row down by one (1 to 2); two turns up move it back up to
        // row 0.
        turn(-120);
        QCOMPARE(grid->currentIndex().row(), 2);
        turn(120);
        turn(120);
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    // ---- the party editor

    void editorEnterWalksTheBoxes()
    {
        Book b;
        Tfrm_PersonInfo e(b.tmp.folder());
        e.show();
        QApplication::setActiveWindow(&e);
        if (!QTest::qWaitForWindowActive(&e))
            QSKIP("no active window on this platform");
        const auto focusAfter = [&](const char *box, Qt::Key key) {
            QWidget *w = e.box(box);
            w->setFocus();
            QTest::keyClick(w, key);
            return QApplication::focusWidget();
        };
        // Enter moves focus along a fixed order that is not simply the next box: name to mnemonic
        // code, postcode to contact, and remark to the type.
        QCOMPARE(focusAfter("edtName", Qt::Key_Return), e.box("edtInputCode"));
        QCOMPARE(focusAfter("edtZipcode", Qt::Key_Return), e.box("edtContactor"));
        QCOMPARE(focusAfter("edtRemark", Qt::Key_Return), e.box("cbAcountType"));
        // The type is picked, never typed: any key moves on to the group.
        focusAfter("cbAcountType", Qt::Key_A);
        QCOMPARE(qobject_cast<QComboBox *>(e.box("cbAcountType"))->currentText(), QString("收件单位"));
        QVERIFY(e.box("edtGroup")->hasFocus());
        QTest::keyClick(e.box("edtGroup"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e.box("btSave"));
    }


    void editorByteLimitsInGbk_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("助记码 12 bytes") << "edtInputCode" << "一二三四五六七" << "一二三四五六";
        // ab takes 2 bytes and seven Chinese characters take 14, filling the 16-byte limit; the
        // eighth character is dropped.
        QTest::newRow("联系人 16 bytes, mixed") << "edtContactor" << "ab一二三四五六七八" << "ab一二三四五六七";
        QTest::newRow("邮编 30 bytes") << "edtZipcode" << QString(35, '9') << QString(30, '9');
        QTest::newRow("电话 40 bytes") << "edtPhone" << QString(45, '1') << QString(40, '1');
        // Twenty Chinese characters fill 40 bytes.
        QTest::newRow("手机 40 bytes") << "edtHandset" << QString(25, QChar(0x4e00)) << QString(20, QChar(0x4e00));
        QTest::newRow("其他备注 100 bytes") << "edtRemark" << QString(60, QChar(0x5907)) << QString(50, QChar(0x5907));
        QTest::newRow("全称 has no limit") << "edtName" << QString(60, QChar(0x5168)) << QString(60, QChar(0x5168));
    }
    void editorByteLimitsInGbk()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Book b;
        Tfrm_PersonInfo e(b.tmp.folder());
        auto *edit = qobject_cast<QLineEdit *>(e.box(box));
        // insert() goes through the same limit as typing.
        edit->insert(typed);
        QCOMPARE(edit->text(), kept);
    }

    void editorPutsTheTownInFrontOfTheAddressOnce()
    {
        Book b;
        Tfrm_PersonInfo e(b.tmp.folder());
        e.show();
        QApplication::setActiveWindow(&e);
        if (!QTest::qWaitForWindowActive(&e))
            QSKIP("no active window on this platform");
        auto *address = qobject_cast<QPlainTextEdit *>(e.box("edtAddress"));
        auto *town = qobject_cast<QComboBox *>(e.box("edtTown"));
        address->setPlainText("人民路1号");
        // Typed into the town box and left with Enter, then entered and left again.
        town->setFocus();
        QTest::keyClicks(town, "Humen");
        // Enter in the town box moves focus to the address and puts the town in front of it.
        QTest::keyClick(town, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), address);
        QCOMPARE(address->toPlainText(), QString("Humen人民路1号"));
        town->setFocus();
        // Entering and leaving the town box again does not repeat the town, because the address
        // already starts with it.
        e.box("edtName")->setFocus();
        QCOMPARE(address->toPlainText(), QString("Humen人民路1号"));

        // An empty town changes nothing; a Chinese one goes in front as well.
        town->setEditText(QString());
        e.edtTownExit();
        QCOMPARE(address->toPlainText(), QString("Humen人民路1号"));
        address->setPlainText("人民路1号");
        town->setEditText("虎门镇");
        e.edtTownExit();
        // Leaving twice with the Chinese town still adds it only once.
        e.edtTownExit();
        QCOMPARE(address->toPlainText(), QString("虎门镇人民路1号"));
    }

    void editorLists()
    {
        Book b;
        Tfrm_PersonInfo e(b.tmp.folder());
        auto *province = qobject_cast<QComboBox *>(e.box("edtProvince"));
        auto *city = qobject_cast<QComboBox *>(e.box("edtCity"));
        QVERIFY(province->findText("广东") >= 0);
        QCOMPARE(qobject_cast<QComboBox *>(e.box("cbAcountType"))->currentText(), QString("收件单位"));
        // Choosing a province fills the city list.
        province->setEditText("广东");
        QVERIFY(city->count() > 0);
        city->clear();
        // The country also reloads the cities of the province.
        qobject_cast<QComboBox *>(e.box("edtCountry"))->setEditText("中国");
        QVERIFY(city->count() > 0);
    }

    void editorSaveRules()
    {
        Book b;
        int refreshes = 0;
        Tfrm_PersonInfo e(b.tmp.folder());
        e.setOpenedFromBook([&] { ++refreshes; });
        const auto set = [&](const char *box, const QString &v) { qobject_cast<QLineEdit *>(e.box(box))->setText(v); };
        set("edtName", "  新客户 ");
        set("edtContactor", "孙八");
        set("edtPhone", "020-8");
        // The padded name is stored trimmed, with usage 1, and the refresh callback runs once.
        e.btSaveClick();
        QCOMPARE(b.messages.last(), QString("新增单位记录成功了！"));
        QCOMPARE(b.count("全称='新客户' and 排序=1"), 1);
        QCOMPARE(refreshes, 1);
        // Saving again finds it by name, contact and telephone.
        e.btSaveClick();
        QCOMPARE(b.messages.last(), QString("历史客户资料更新成功！"));
        QCOMPARE(b.count("全称='新客户'"), 1);
        // 多头单位 and another contact: a second party of the same name.
        e.btCopyClick();
        set("edtContactor", "周九");
        e.btSaveClick();
        QCOMPARE(b.count("全称='新客户'"), 2);
        // Two parties share name, contact and telephone: both change, no message.
        {
            Database db(b.tmp.folder(), "dup");
            db.execCommand("insert into ckPersonalInfoTable (全称,联系人,电话) values('新客户','周九','020-8')");
        }
        b.messages.clear();
        set("edtRemark", "备注'一");
        // Both rows sharing the key take the remark, and no message is shown.
        e.btSaveClick();
        QVERIFY(b.messages.messages.isEmpty());
        QCOMPARE(b.count("扩展信息=?", {"备注'一"}), 2);
    }

    void editorSavingOnADeletedPartySavesNothing()
    {
        Book b;
        Database db(b.tmp.folder(), "edit");
        Party p = Party::fromRow(db.openQuery("select * from ckPersonalInfoTable where 全称='东方书店'"));
        Tfrm_PersonInfo e(b.tmp.folder());
        e.loadParty(p);
        // The loaded party is deleted behind the editor; saving it neither shows a message nor
        // inserts it again, leaving four.
        db.execCommand("delete from ckPersonalInfoTable where ID=?", {p.id});
        e.btSaveClick();
        QVERIFY(b.messages.messages.isEmpty());
        QCOMPARE(b.count(), 4);
        // The same party edited while it exists changes it.
        Party q = Party::fromRow(db.openQuery("select * from ckPersonalInfoTable where 全称='北方商行'"));
        e.loadParty(q);
        qobject_cast<QLineEdit *>(e.box("edtName"))->setText("北方商行'总店");
        // A loaded party that still exists is updated by its ID, even under a new name with an
        // apostrophe, and the update gets its own message text.
        e.btSaveClick();
        QCOMPARE(b.messages.last(), QString("历史单位资料更新成功！"));
        QCOMPARE(b.count("全称=? and ID=?", {"北方商行'总店", q.id}), 1);
    }

    void editorFromTheBookRefreshesIt()
    {
        Book b;
        QString type;
        b.services.partyEditor = [&](Tfrm_PersonInfo &e) {
            type = qobject_cast<QComboBox *>(e.box("cbAcountType"))->currentText();
            qobject_cast<QLineEdit *>(e.box("edtName"))->setText("南方工厂");
            e.btSaveClick();
            return 1;
        };
        Tfm_PersonManage w(b.tmp.folder(), b.services);
        w.selectTab(0);
        // Adding from the sender tab opens the editor with the type 发件单位; the party saved there
        // shows in the refreshed list.
        w.btAddClick();
        QCOMPARE(type, QString("发件单位"));
        QVERIFY(b.names(w).contains("南方工厂"));
    }

    // ---- keeping the party typed on a waybill

    void savePartyFromForm_data()
    {
        QTest::addColumn<bool>("receiver");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("editorShown");
        QTest::addColumn<QString>("storedName");
        // Columns: role, name, contact, whether the caller asks to complete the party in the
        // editor, parties added, last message, whether the editor showed, and the name expected in
        // storage.
        QTest::newRow("new receiver stored at once") << true << "新客户'甲" << "孙八" << false << 1 << "收件人资料保存成功！" << false << "新客户'甲";
        // A sender with only a contact is stored under the name 单位不详.
        QTest::newRow("sender with only a contact") << false << "" << "周九" << false << 1 << "寄件人资料保存成功！" << false << "单位不详";
        // The prompt text counts as an empty name, so with no contact nothing is stored.
        QTest::newRow("receiver prompt and no contact")
            << true << "单击我或红圈选择收件人...:)" << "" << false << 0 << "收件人单位和联系人不能同时为空！" << false << "";
        // An existing name and contact is refused with a message, and the editor opens on the
        // stored party, so its ID is filled.
        QTest::newRow("existing name and contact")
            << true << "北方商行" << "王五" << false << 0
            << "\"北方商行\"已经存在!\n请修改后再保存，如果想复制一条请点击【多头单位】按钮再修改！" << true << "";
        QTest::newRow("existing name, no contact") << true << "东方书店" << "" << true << 0
            << "\"东方书店\"已经存在!\n请修改后再保存，如果想复制一条请点击【多头单位】按钮再修改！" << true << "";
        // With complete set and a new party, the editor opens on the typed data, unsaved, with no
        // message and no ID.
        QTest::newRow("completed in the editor first") << true << "新客户乙" << "孙八" << true << 0 << "" << true << "";
    }
    void savePartyFromForm()
    {
        QFETCH(bool, receiver);
        QFETCH(QString, name);
        QFETCH(QString, contact);
        QFETCH(bool, complete);
        QFETCH(int, added);
        QFETCH(QString, message);
        QFETCH(bool, editorShown);
        QFETCH(QString, storedName);
        Book b;
        // The role picks the waybill control names; the address is padded and holds an apostrophe,
        // and is expected stored and shown trimmed.
        QHash<QString, QString> boxes{{receiver ? "zdSKR" : "zdHKR", name},
                                      {receiver ? "zdSKRLXR" : "zdHKRLXR", contact},
                                      {receiver ? "zdSkrDZ" : "zdHkrDZ", " 中山路'2号 "},
                                      {receiver ? "edtCountryDest" : "edtCountryFrom", "中国"}};
        bool shown = false;
        QString editorType, editorId, editorAddress;
        b.services.partyEditor = [&](Tfrm_PersonInfo &e) {
            shown = true;
            editorType = qobject_cast<QComboBox *>(e.box("cbAcountType"))->currentText();
            editorId = qobject_cast<QLineEdit *>(e.box("edtID"))->text();
            editorAddress = qobject_cast<QPlainTextEdit *>(e.box("edtAddress"))->toPlainText();
            return 0;
        };
        const int before = b.count();
        // The pending party is read from the control names through the lookup given.
        const PendingParty pending = pendingFromWaybill(receiver, [&](const QString &n) { return boxes.value(n); });
        // The result is the number of parties added.
        QCOMPARE(ui::savePartyFromForm(b.tmp.folder(), b.services, complete, pending), added);
        QCOMPARE(b.messages.last(), message);
        QCOMPARE(shown, editorShown);
        QCOMPARE(b.count(), before + added);
        if (!storedName.isEmpty()) {
            QCOMPARE(b.count("全称=? and 地址=? and 国家='中国' and 单位类型=?",
                             {storedName, "中山路'2号", receiver ? "收件单位" : "发件单位"}),
                     1);
        }
        if (editorShown && message.isEmpty()) {
            QCOMPARE(editorType, QString("收件单位"));
            QVERIFY(editorId.isEmpty());
            QCOMPARE(editorAddress, QString("中山路'2号"));
        } else if (editorShown) {
            QVERIFY(!editorId.isEmpty());
        }
    }

    // ---- the callers

    void mainWindowAndEntryWindowOpenTheBook()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        {
            Database db(tmp.folder(), "setup");
            // Both the default sender and ordering by usage are turned on, so a choice raises the
            // usage count.
            db.execCommand("update configtable set cvalue='yes' where cname='启用默认寄件人'");
            db.execCommand("update configtable set cvalue='yes' where cname='客户随使用频度自动排序'");
            db.execCommand("insert into ckPersonalInfoTable (全称,联系人,地址,手机,单位类型,排序) "
                           "values('东方书店','赵六','书院路9号','13900000000','收件单位',0)");
        }
        // The book as the main window and the entry window run it.
        std::function<int(Tfm_PersonManage &)> runBook;
        ui::WindowServices services = test::quietServices();
        // The book runs through runBook, which is captured by reference and replaced later in the
        // test.
        services.addressBook = [&](Tfm_PersonManage &w) { return runBook(w); };
        Tfm_Main main(tmp.folder(), services, false);
        main.FormCreate();
        main.show();

        QStringList openings;
        runBook = [&](Tfm_PersonManage &w) {
            // Each opening records its type filter and whether it is in select mode.
            openings << w.typeFilter() + "|" + QString::number(w.selectMode());
            return 0;
        };
        // The menu item and the tool button both open the book on the sender tab, outside select
        // mode.
        main.action("PersonalInfoManage")->trigger();
        QCOMPARE(openings, QStringList{"发件单位|0"});
        main.findChild<QToolButton *>("ToolButton7")->click();
        QCOMPARE(openings.size(), 2);

        // No default sender yet: Yes to the question opens the book to set one.
        QVERIFY(main.m_new_kddClick());
        QCOMPARE(messages.messages.first().caption, QString("调入默认寄件人"));
        QCOMPARE(openings, (QStringList{"发件单位|0", "发件单位|0", "发件单位|0"}));
        QString openedOn;
        auto *entry = qobject_cast<TfmCheckKDD *>(main.entryWindow());
        // A box the choice does not fill is set first, to show that choosing a receiver leaves it
        // as it was.
        entry->setControlText("zdSFKHBM", "K9");
        runBook = [&](Tfm_PersonManage &w) {
            openedOn = w.windowTitle();
            w.setCurrentRow(0);
            w.DBGrid1DblClick();
            return w.result();
        };
        // The receiver mark opens the book in select mode, and the double-click on row 0 fills the
        // receiver boxes.
        QTest::mouseClick(entry->control("shpskr"), Qt::LeftButton);
        QCOMPARE(openedOn, QString("选择收件人"));
        QCOMPARE(entry->controlText("zdSKR"), QString("东方书店"));
        QCOMPARE(entry->controlText("zdSKRLXR"), QString("赵六"));
        QCOMPARE(entry->controlText("zdSkrDZ"), QString("书院路9号"));
        QCOMPARE(entry->controlText("skrHandset"), QString("13900000000"));
        QCOMPARE(entry->controlText("zdSFKHBM"), QString("K9"));
        {
            Database db(tmp.folder(), "check");
            // The usage count rises from 0 to 1 because usage ordering was turned on in the
            // configuration.
            QCOMPARE(db.scalar("select 排序 from ckPersonalInfoTable where 全称='东方书店'").toInt(), 1);
        }
        // The sender mark opens the sender tab.
        QTest::mouseClick(entry->control("shpHKR"), Qt::LeftButton);
        QCOMPARE(openedOn, QString("选择寄件单位"));

        // The typed receiver kept in the address book.
        entry->setControlText("zdSKR", "新客户丙");
        entry->setControlText("zdSKRLXR", "吴十");
        messages.clear();
        // The receiver typed on the waybill is stored with the type 收件单位.
        entry->findChild<QPushButton *>("btSaveSKR")->click();
        QCOMPARE(messages.last(), QString("收件人资料保存成功！"));
        Database db(tmp.folder(), "check2");
        QCOMPARE(db.scalar("select 单位类型 from ckPersonalInfoTable where 全称='新客户丙'").toString(), QString("收件单位"));
        main.closeAllDocuments();
    }
};

QTEST_MAIN(TestAddressBookWindows)
#include "tst_addressbook_windows.moc"
