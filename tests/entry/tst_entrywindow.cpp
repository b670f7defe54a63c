/*
 * Drives the waybill entry window through its widgets inside a full main window that
 * `test::AppFixture` builds over a temporary program folder. Tests type into boxes by object name,
 * click buttons and then check three things: the messages the fixture records, the rows committed
 * to `dataKDDTable`, and the per-template ini files. Each test builds its own `Fixture`, so no
 * database rows or window state carry over between tests. Where a check depends on focus or on
 * deferred events, the test first makes the main window active and then polls with the QTRY
 * macros.
 */
#include "AppFixture.h"
#include "ui/app/MainMDI.h"
#include "ui/app/SidePanel.h"
#include "ui/entry/CheckKDD.h"
#include "ui/entry/MutiPrint.h"
#include "core/entry/WaybillControls.h"
#include "core/storage/Database.h"
#include "core/util/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace kdd;
using namespace kdd::ui;

namespace {

// A main window with the delivered data and the entry window open.
struct Fixture : test::AppFixture
{
    // `defaultSender` is passed through unchanged as the first base argument. Only
    // `defaultSenderAndDates` sets it to true.
    explicit Fixture(bool defaultSender = false)
        : AppFixture(defaultSender, true)
    {
        entry = AppFixture::entry();
        QVERIFY(entry);
    }

    // Reads and writes go through `TfmCheckKDD`'s name-based accessors instead of concrete widget
    // types. That lets the same helper serve line edits, pick lists and date boxes alike.
    QString text(const QString &name) const { return entry->controlText(name); }
    void set(const QString &name, const QString &value) { entry->setControlText(name, value); }
    // The object name is looked up among all descendants of the entry window. The result is null
    // when no child of type `T` has that name.
    template<typename T> T *child(const char *name) const { return entry->findChild<T *>(QString::fromLatin1(name)); }
    void click(const char *button) { child<QPushButton>(button)->click(); }
    // Opens a fresh connection on every call, so the count shows only what the entry window has
    // already written through its own connection.
    int rows() const
    {
        Database db(tmp.folder(), "count");
        return db.scalar("select count(*) from dataKDDTable").toInt();
    }

    // `reopenedWaybillSavesAsNewRow` repoints this after it closes and reopens the window. Any
    // later helper call then acts on the new window.
    TfmCheckKDD *entry = nullptr;
};

} // namespace

// Each slot is an independent Qt Test case.
class TestEntryWindow : public QObject
{
    Q_OBJECT

private slots:
    // Checks two template ids: 1401 when the window opens and 1404 after the template chooser's
    // text changes. Each template carries its own width and tick captions, and the main window's
    // current template changes along with the entry window's.
    void opensOnTheDefaultTemplate()
    {
        Fixture f;
        QCOMPARE(f.entry->currentTemplate(), 1401);
        QCOMPARE(f.main->currentTemplate().id(), 1401);
        QCOMPARE(f.entry->templateChooserText(), QStringLiteral("顺丰速运"));
        QCOMPARE(f.entry->width(), 780);
        QCOMPARE(f.text("zdSKR"), kReceiverPrompt);
        QCOMPARE(f.text("zdNian"), QDate::currentDate().toString("yyyy"));
        // Four tick options, named in order and placed by the layout.
        for (int i = 0; i < 4; ++i) {
            // `isHidden` only checks that the layout did not hide the box explicitly. It does not
            // depend on whether the window is currently on screen.
            auto *box = f.entry->findChild<QCheckBox *>(QStringLiteral("defCheck%1").arg(i));
            QVERIFY(box);
            QVERIFY(!box->isHidden());
        }
        QCOMPARE(f.entry->findChild<QCheckBox *>("defCheck0")->text(), QStringLiteral("寄付"));
        QVERIFY(f.main->action("mPrint")->isEnabled());

        // Another template: its own size and options; the main window follows.
        f.child<QComboBox>("zdZYYYQC")->setCurrentText(QStringLiteral("EMS"));
        QCOMPARE(f.entry->currentTemplate(), 1404);
        QCOMPARE(f.main->currentTemplate().id(), 1404);
        QCOMPARE(f.entry->width(), 820);
        QCOMPARE(f.entry->findChild<QCheckBox *>("defCheck0")->text(), QStringLiteral("标准快递"));
        // Switching templates must not raise any dialog.
        QVERIFY(f.messages.messages.isEmpty());
    }

    // The first save inserts a row and gives the window a positive `recordId`. Later saves update
    // that same row, and only when a stored value has changed.
    void saveInsertsThenUpdatesInPlace()
    {
        Fixture f;
        // The apostrophe shows the value reaches SQL unchanged; it is compared again near the end
        // of this test.
        f.set("zdSKR", QStringLiteral("收方 O'Neil 公司"));
        f.set("edtMoney", "12.5");
        // Index 1 of the default template's ticks is expected to be stored in `其他选项` as its
        // caption, checked below.
        f.entry->findChild<QCheckBox *>("defCheck1")->setChecked(true);
        f.click("CheckSaves");
        QCOMPARE(f.messages.last(), QStringLiteral("新快递单保存成功！ "));
        QCOMPARE(f.rows(), 1);
        const int id = f.entry->recordId();
        QVERIFY(id > 0);
        QVERIFY(f.child<QPushButton>("btSaveAs")->isEnabled());

        f.messages.clear();
        f.click("CheckSaves");                       // unchanged: nothing happens
        QVERIFY(f.messages.messages.isEmpty());
        f.set("edtMoney", "20");
        f.click("CheckSaves");
        QCOMPARE(f.messages.last(), QStringLiteral("快递单修改保存成功（要修改成新快递单请先点击[复制]按钮）！ "));
        QCOMPARE(f.rows(), 1);
        // A separate connection reads the committed row by its `流水号`.
        Database db(f.tmp.folder(), "check");
        RowSet row = db.openQuery("select * from dataKDDTable where 流水号=?", {id});
        QCOMPARE(row.text("总费用"), QStringLiteral("20"));

        // Every stored box counts as a change, the remarks, hour and
        // stations too: the row is updated in place, never duplicated.
        const QList<QPair<QString, QString>> storedEdits = {
            {"zdBz", "备注"}, {"zdTime", "寄件时间"}, {"cbFromSite", "始发站"}, {"cbDestSite", "目的站"}};
        // Each box gets `改` plus its own object name as a value distinct from every other. The
        // matching column must then hold exactly that text.
        for (const auto &[box, column] : storedEdits) {
            f.messages.clear();
            f.set(box, QStringLiteral("改") + box);
            f.click("CheckSaves");
            QCOMPARE(f.messages.last(), QStringLiteral("快递单修改保存成功（要修改成新快递单请先点击[复制]按钮）！ "));
            QCOMPARE(f.rows(), 1);
            row = db.openQuery("select * from dataKDDTable where 流水号=?", {id});
            QCOMPARE(row.text(column), QStringLiteral("改") + box);
        }
        // The signature is not stored: changing it alone writes nothing.
        f.messages.clear();
        f.set("zdSign", QStringLiteral("新签名"));
        f.click("CheckSaves");
        QVERIFY(f.messages.messages.isEmpty());
        // `row` still holds the result of the loop's last query. These checks therefore cover
        // values stored before the signature edit.
        QCOMPARE(row.text("收件单位"), QStringLiteral("收方 O'Neil 公司"));
        QCOMPARE(row.text("其他选项"), QStringLiteral("到付"));
        QCOMPARE(row.text("票据标题"), QStringLiteral("顺丰速运"));
        QCOMPARE(row.text("寄件日期"), QDate::currentDate().toString(Qt::ISODate));
    }

    // `zdSKR` opens showing `kReceiverPrompt`, as the first test checks. Saving without touching
    // it must store an empty receiver, not the prompt text.
    void promptIsSavedAsEmptyReceiver()
    {
        Fixture f;
        f.click("CheckSaves");
        Database db(f.tmp.folder(), "check");
        QCOMPARE(db.scalar("select 收件单位 from dataKDDTable").toString(), QString());
    }

    // Three print-and-save rounds with different numbers and weights. After each round the window
    // must have a stored row, an empty number box and be an unsaved copy again.
    void printAndSaveThreeTimes()
    {
        Fixture f;
        for (int i = 1; i <= 3; ++i) {
            f.set("zdPJBH", QStringLiteral("SF%1").arg(i));
            f.set("edtWeight", QString::number(i));
            f.click("btPrintAndSave");
            QCOMPARE(f.text("zdPJBH"), QString());
            QCOMPARE(f.entry->windowTitle(), QStringLiteral("已复制保存过的单据为一张新单~"));
            // -1 marks a waybill that has no row yet.
            QCOMPARE(f.entry->recordId(), -1);
        }
        QCOMPARE(f.rows(), 3);
        Database db(f.tmp.folder(), "check");
        // The inner `order by 流水号` fixes the concatenation order. The expected result is
        // `SF1,SF2,SF3`, in the order the rows were saved.
        QCOMPARE(db.scalar("select group_concat(快递单号) from (select 快递单号 from dataKDDTable order by 流水号)").toString(),
                 QStringLiteral("SF1,SF2,SF3"));
        // No printer here: every print said so, and no save message was shown.
        QCOMPARE(f.messages.texts().count(QStringLiteral("你需要安装打印机才能打印！")), 3);
        // A successful save during print-and-save gives no "saved" message of its own.
        QVERIFY(!f.messages.texts().contains(QStringLiteral("新快递单保存成功！ ")));
    }

    // Another program holds the database's write lock past the busy
    // timeout: the save says the database is busy (not that a value is too
    // long), and print-and-save keeps the waybill as typed, its number too,
    // so saving again once the lock is gone stores it.
    void busyDatabaseKeepsWhatWasTyped()
    {
        Fixture f;
        f.set("zdPJBH", QStringLiteral("SF900"));
        f.set("zdSKR", QStringLiteral("收方"));
        {
            // A second connection on the same folder stands in for the other program.
            Database other(f.tmp.folder(), "other program");
            // The transaction lasts until this block ends, where `lock` and `other` are destroyed.
            // Every save attempted inside the block meets the lock.
            Database::Transaction lock(other);
            f.messages.clear();
            f.click("btPrintAndSave");
            QVERIFY(f.messages.texts().contains(DbError::busyMessage()));
            QVERIFY(!f.messages.texts().contains(QStringLiteral("有可能是某项数据太长或含有非法字符!")));
            QVERIFY(!f.messages.texts().contains(QStringLiteral("未保存单据不需要复制即为一张新单！")));
            QCOMPARE(f.text("zdPJBH"), QStringLiteral("SF900"));
            QCOMPARE(f.text("zdSKR"), QStringLiteral("收方"));
            QCOMPARE(f.entry->recordId(), -1);
        }
        // Nothing from the failed attempt was committed.
        QCOMPARE(f.rows(), 0);
        // With the lock released, a plain save inserts what is still in the boxes.
        f.click("CheckSaves");
        QCOMPARE(f.messages.last(), QStringLiteral("新快递单保存成功！ "));
        Database db(f.tmp.folder(), "check");
        QCOMPARE(db.scalar("select 快递单号||'/'||收件单位 from dataKDDTable").toString(), QStringLiteral("SF900/收方"));
    }

    // Copy needs a saved waybill. New clears the receiver side and the remarks but keeps the
    // sender and the hour.
    void copyAndNew()
    {
        Fixture f;
        QVERIFY(!f.child<QPushButton>("btSaveAs")->isEnabled());
        // Calling the slot directly gets around the disabled button, so the refusal message can be
        // checked.
        f.entry->btSaveAsClick();
        QCOMPARE(f.messages.last(), QStringLiteral("未保存单据不需要复制即为一张新单！"));
        f.set("zdHKR", QStringLiteral("寄方"));
        f.set("zdSKR", QStringLiteral("收方"));
        f.set("zdBz", QStringLiteral("备注"));
        f.set("zdTime", "10");
        f.click("btNew");
        QCOMPARE(f.text("zdSKR"), QString());
        QCOMPARE(f.text("zdBz"), QString());
        QCOMPARE(f.text("zdHKR"), QStringLiteral("寄方"));   // the sender stays
        QCOMPARE(f.text("zdTime"), QStringLiteral("10"));
        // The title shows the id -1 of a waybill that has no row.
        QCOMPARE(f.entry->windowTitle(), QStringLiteral("新快递单-ID=-1"));
    }

    // A saved row dated yesterday is opened from history and saved again. The old row must stay
    // untouched, and the copy is stored as a new row dated today.
    void reopenedWaybillSavesAsNewRow()
    {
        Fixture f;
        const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        int id = 0;
        {
            Database db(f.tmp.folder(), "setup");
            // `票据标题` selects the template, and `其他选项` selects which tick is set. `始发站`, `目的站` and
            // `自定义1` are given values that must not come back into the form.
            db.execCommand("insert into dataKDDTable (寄件单位, 收件单位, 始发站, 目的站, 收件国家, 自定义1, 重量, 寄件日期, "
                           "票据标题, 其他选项, 寄件时间, 备注) values ('寄方','收方','杭州','深圳','中国','x','1',?,'EMS','保价','9','易碎')",
                           {yesterday});
            // The largest `流水号` is the row just inserted, because the table starts empty.
            id = db.scalar("select max(流水号) from dataKDDTable").toInt();
        }
        f.entry->close();
        // Polls until the main window no longer reports an entry window. Only then can a new one
        // be opened.
        QTRY_VERIFY(!f.main->entryWindow());
        QVERIFY(f.main->m_new_kddClick());
        f.entry = qobject_cast<TfmCheckKDD *>(f.main->entryWindow());
        QVERIFY(f.entry->openSavedWaybill(id));
        // 1404 is the id that the same chooser text selected in `opensOnTheDefaultTemplate`.
        QCOMPARE(f.entry->currentTemplate(), 1404);
        QCOMPARE(f.text("zdHKR"), QStringLiteral("寄方"));
        QCOMPARE(f.text("zdBz"), QStringLiteral("易碎"));
        // `SelDate` is expected to show the stored ISO date of yesterday.
        QCOMPARE(f.text("SelDate"), yesterday);
        QVERIFY(f.entry->findChild<QCheckBox *>("defCheck3")->isChecked());
        QVERIFY(f.text("cbDestSite") != QStringLiteral("深圳"));        // stations are not restored
        QVERIFY(f.text("zdDef1") != QStringLiteral("x"));
        QVERIFY(f.entry->isSaved() && f.entry->fromHistory());

        // Queued answers for the question dialogs, used in order: `false` answers the first
        // question with No.
        f.messages.answers = {false};
        f.set("edtWeight", "2");
        f.click("CheckSaves");
        QCOMPARE(f.rows(), 1);                                          // "No": nothing stored

        f.messages.clear();
        // Two Yes answers: one to the "from history" question and one to the date mismatch. The
        // third recorded message follows those two.
        f.messages.answers = {true, true};
        f.click("CheckSaves");
        QCOMPARE(f.messages.messages.size(), 3);
        QVERIFY(f.messages.messages.at(0).text.startsWith(QStringLiteral("该单据来自历史单据")));
        QVERIFY(f.messages.messages.at(1).text.startsWith(QStringLiteral("票据的日期与当前日期不符！")));
        QCOMPARE(f.rows(), 2);
        Database db(f.tmp.folder(), "check");
        // The original row keeps weight 1. The new row, now the window's `recordId`, carries
        // today's date instead of yesterday's.
        QCOMPARE(db.scalar("select 重量 from dataKDDTable where 流水号=?", {id}).toString(), QStringLiteral("1"));
        QCOMPARE(db.scalar("select 寄件日期 from dataKDDTable where 流水号=?", {f.entry->recordId()}).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
    }

    // Remembered options are written to `kdd<template id>.ini` under `[config]` and are reloaded
    // whenever the chooser switches templates.
    void rememberedOptionsBelongToTheirTemplate()
    {
        Fixture f;
        auto *sign = f.child<QCheckBox>("ckPrintSign");
        auto *style = f.child<QComboBox>("cbJEDXFormat");
        sign->setChecked(true);
        style->setCurrentText(QStringLiteral("000.0     限百位到角"));
        f.click("btRmember");
        QCOMPARE(f.messages.last(), QStringLiteral("打印勾选及选项已记住！"));
        // A ticked box is stored as the string `1`.
        QCOMPARE(IniFile(f.tmp.folder().configFile("kdd1401.ini")).readString("config", "ckPrintSign"), QStringLiteral("1"));

        f.child<QComboBox>("zdZYYYQC")->setCurrentText(QStringLiteral("申通快递"));
        QVERIFY(!sign->isChecked());
        // A template with nothing remembered shows the unticked box and the lower-case style.
        QCOMPARE(style->currentText(), QStringLiteral("打印小写金额"));
        // Returning to the first template restores what `btRmember` saved for it.
        f.child<QComboBox>("zdZYYYQC")->setCurrentText(QStringLiteral("顺丰速运"));
        QVERIFY(sign->isChecked());
        QCOMPARE(style->currentText(), QStringLiteral("000.0     限百位到角"));
    }

    // A layout file full of garbage: the seller is told which file, instead
    // of a form without input boxes and no word.
    void damagedLayoutFileIsReported()
    {
        // The layout file of the template that the chooser switch below selects is overwritten
        // with bytes that cannot be parsed.
        Fixture f;
        const QString path = f.tmp.folder().configFile("kdd1402.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("\x00\x01\x02PK\x03\x04garbage", 16));
        file.close();
        f.messages.clear();
        f.child<QComboBox>("zdZYYYQC")->setCurrentText(QStringLiteral("申通快递"));
        // Exactly one message appears, and it names the damaged file's full path.
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY(f.messages.last().startsWith(QStringLiteral("快递单模板的界面布局文件已损坏：")));
        QVERIFY(f.messages.last().contains(path));
        f.messages.clear();
        f.child<QComboBox>("zdZYYYQC")->setCurrentText(QStringLiteral("顺丰速运"));
        // A template with an intact layout switches without any message.
        QVERIFY(f.messages.messages.isEmpty());
    }

    // The amount box is converted to capitals when focus leaves it. The conversion follows the
    // chosen style and is redone when the style changes.
    void amountInCapitalsFollowsTheStyle()
    {
        Fixture f;
        // An active window is needed for `setFocus` to move focus, and so for the focus-out
        // conversions to run.
        QApplication::setActiveWindow(f.main.get());
        auto *amount = f.child<QLineEdit>("zdJEDX1");
        auto *style = f.child<QComboBox>("cbJEDXFormat");
        style->setCurrentText(QStringLiteral("00000.00  限万位到分"));
        amount->setFocus();
        amount->setText("123.5");
        f.child<QLineEdit>("zdTime")->setFocus();
        // Style `00000.00` pads 123.5 to 00123.50 and writes each digit as a capital, decimal
        // point dropped, giving `零零壹贰叁伍零`.
        QTRY_COMPARE(amount->text(), QStringLiteral("零零壹贰叁伍零"));
        style->setCurrentText(QStringLiteral("000.0     限百位到角"));
        // With `000.0` the same value becomes 123.5, which gives four capitals.
        QCOMPARE(amount->text(), QStringLiteral("壹贰叁伍"));
        style->setCurrentText(QStringLiteral("打印小写金额"));
        QCOMPARE(amount->text(), QStringLiteral("123.5"));

        style->setCurrentText(QStringLiteral("00000.00  限万位到分"));
        amount->setFocus();
        // Style reset to five-plus-two digits, then focus returns to the box.
        QTRY_COMPARE(amount->text(), QStringLiteral("123.5"));          // entering shows the typed number
        // Full-width digits are refused on leaving. The message appears and the text stays as
        // typed.
        amount->setText(QStringLiteral("１２"));
        f.child<QLineEdit>("zdTime")->setFocus();
        QTRY_COMPARE(f.messages.last(), QStringLiteral("请输入有效数字，例如：116.5。 不接受全角数字,请尽量用小键盘输入~"));
        QCOMPARE(amount->text(), QStringLiteral("１２"));

        // A text the number test lets through but no capitals can show.
        f.messages.clear();
        amount->setFocus();
        // Two decimal points: the text is refused in the same way and left as it is.
        amount->setText(QStringLiteral("1.2.3"));
        f.child<QLineEdit>("zdTime")->setFocus();
        QTRY_COMPARE(f.messages.last(), QStringLiteral("请输入有效数字，例如：116.5。 不接受全角数字,请尽量用小键盘输入~"));
        QCOMPARE(amount->text(), QStringLiteral("1.2.3"));
    }

    // While the focus is in the entry window its buttons' Alt keys win over
    // the main window's menus "历史单管理(&S)" and "系统管理(&M)".
    void altKeysPressTheButtons()
    {
        // Alt+S saves and Alt+M opens the batch window. In neither case may a menu popup be left
        // open.
        Fixture f;
        QApplication::setActiveWindow(f.main.get());
        f.set("zdSKR", QStringLiteral("收方"));
        // Focus is placed in the number box so the key press goes to the entry window.
        QWidget *box = f.entry->control("zdPJBH");
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(f.messages.last(), QStringLiteral("新快递单保存成功！ "));
        QCOMPARE(f.rows(), 1);
        QVERIFY(!QApplication::activePopupWidget());
        f.messages.clear();
        f.entry->control("zdPJBH")->setFocus();
        // The key goes to whichever widget holds focus after the first save.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
        // The batch button answered: the batch list window opened.
        QTRY_VERIFY(f.main->findChild<TfrmMutiPrint *>() && f.main->findChild<TfrmMutiPrint *>()->isVisible());
        QVERIFY(!QApplication::activePopupWidget());
    }

    // Tab walks each side as an address is written: company, contact,
    // telephone, mobile, province, city, town, address, postcode, country;
    // a pick list passes Tab on to the next box.
    void tabFollowsEachSide()
    {
        // Starting at the first visible sender box, each Tab must reach the next visible box in
        // postal-address order.
        Fixture f;
        QApplication::setActiveWindow(f.main.get());
        const QStringList side = {"zdHKR",   "zdHKRLXR",   "zdhkrDH", "hkrHandset", "zdHKRS",        "zdHKRXS",
                                  "edtFJRTown", "zdHkrDZ", "zdHKRYB", "edtCountryFrom"};
        // Only boxes the current template shows are expected in the walk. At least six must remain
        // for the check to mean anything.
        QStringList expected;
        for (const QString &name : side)
            if (f.entry->controlVisible(name))
                expected << name;
        QVERIFY(expected.size() >= 6);
        // The box the focus is in, or the one a pick list covers.
        const auto focusedBox = [&]() -> QString {
            QWidget *w = QApplication::focusWidget();
            if (!w)
                return {};
            // Focus may sit in a combo box or in a child of one, such as its editor. In both cases
            // the combo itself is taken.
            QWidget *pick = qobject_cast<QComboBox *>(w) ? w : w->parentWidget();
            // A combo box that is not in the `WaybillControls` catalogue is a pick list laid over
            // a box. It is mapped back to the catalogued box at the same geometry.
            if (qobject_cast<QComboBox *>(pick) && !WaybillControls::find(pick->objectName()))
                for (const QString &name : side)
                    if (f.entry->control(name)->geometry() == pick->geometry())
                        return name;
            return w->objectName();
        };
        // `Qt::TabFocusReason` makes the first box receive focus as if it had been reached by Tab.
        f.entry->control(expected.first())->setFocus(Qt::TabFocusReason);
        QStringList visited{expected.first()};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << focusedBox();
        }
        QCOMPARE(visited, expected);
    }

    // Two receiver parties with the codes `ab` and `abc` are stored after the window opens.
    // Entering `%ab` in the pick list and then leaving it must fill the whole receiver side from
    // the first party.
    void receiverFillsFromShortcutCode()
    {
        Fixture f;
        {
            Database db(f.tmp.folder(), "setup");
            db.execCommand("insert into ckPersonalInfoTable (全称,助记码,省,市,地址,电话,手机,邮编,联系人,国家,镇区,单位类型) "
                           "values ('深圳阿布公司','ab','广东','深圳市','科技园1号','0755-1','13800000000','518000','阿布','中国','南山区','收件单位')");
            db.execCommand("insert into ckPersonalInfoTable (全称,助记码,单位类型) values ('阿伯公司','abc','收件单位')");
        }
        QApplication::setActiveWindow(f.main.get());
        // The merge option joins telephone and mobile with a backslash, and the station option
        // copies the city into `cbDestSite`.
        f.child<QCheckBox>("ckHandset2Phone")->setChecked(true);
        f.child<QCheckBox>("ckDestSiteIsCity")->setChecked(true);
        f.child<QLineEdit>("zdSKR")->setFocus();
        auto *pick = f.child<QComboBox>("cb_SKR");
        QTRY_VERIFY(pick->isVisible());
        // The list is read on entering the box, so it holds the parties
        // stored after the window opened.
        QVERIFY(pick->findText(QStringLiteral("深圳阿布公司")) >= 0);
        QVERIFY(pick->findText(QStringLiteral("阿伯公司")) >= 0);
        pick->setEditText("%ab");
        f.child<QLineEdit>("zdTime")->setFocus();
        QTRY_VERIFY(!pick->isVisible());
        QCOMPARE(f.text("zdSKR"), QStringLiteral("深圳阿布公司"));
        QCOMPARE(f.text("zdSkrDZ"), QStringLiteral("科技园1号"));
        QCOMPARE(f.text("zdSKRXS"), QStringLiteral("深圳市"));
        QCOMPARE(f.text("edtSJRTown"), QStringLiteral("南山区"));
        QCOMPARE(f.text("zdskrDH"), QStringLiteral("0755-1\\13800000000"));
        QCOMPARE(f.text("cbDestSite"), QStringLiteral("深圳市"));
        f.child<QCheckBox>("ckHandset2Phone")->setChecked(false);
        // Unticking the merge option rewrites the telephone box at once, without refilling the
        // party.
        QCOMPARE(f.text("zdskrDH"), QStringLiteral("0755-1"));

        // With the lists switched off the box keeps what is typed.
        f.child<QCheckBox>("ckListOff")->setChecked(true);
        f.child<QLineEdit>("zdHKR")->setFocus();
        // Nothing can be polled for here, since the check is that the list never appears. The
        // short wait gives the list time to show if it were going to.
        QTest::qWait(50);
        QVERIFY(!f.child<QComboBox>("cb_hKR")->isVisible());
    }

    // The party has only a mobile number. With the template's mobile box hidden, filling the
    // receiver puts the mobile into the telephone box.
    void hiddenMobileBoxPrintsInTheTelephone()
    {
        Fixture f;
        {
            Database db(f.tmp.folder(), "setup");
            db.execCommand("insert into ckPersonalInfoTable (全称,手机,单位类型) values ('只有手机','13900000000','收件单位')");
        }
        f.entry->control("skrHandset")->hide();
        // Setting the company text to a stored party's full name fills its side.
        f.set("zdSKR", QStringLiteral("只有手机"));
        QCOMPARE(f.text("zdskrDH"), QStringLiteral("13900000000"));
    }

    // Prints through the real print path into a PDF and reads the texts back.
    void printsWhatTheOptionsAsk()
    {
        Fixture f;
        // Replaces the system printer list with a single `PDF` entry. `refreshPrinterList` then
        // re-reads it so the print button has a printer.
        f.main->printEngine().printerSetup().setPrinterLister([] { return QStringList{"PDF"}; });
        f.main->refreshPrinterList();
        const auto printToText = [&](const QString &name) {
            const QString pdf = f.tmp.path(name + ".pdf");
            // Each call writes its own file, so one print's text cannot leak into the next.
            f.main->printEngine().device().setOutputPdfFile(pdf);
            f.click("printbutton");
            QProcess p;
            p.start("pdftotext", {"-layout", pdf, "-"});
            // Waits up to 20 seconds for the external tool. Its standard output holds the page
            // text because `-` was given as the output.
            p.waitForFinished(20000);
            // Some CJK fonts map glyphs to radical code points (⽅ for 方).
            return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        };
        f.set("zdHKR", QStringLiteral("寄方甲公司"));
        f.set("zdPJBH", "SF0001");
        QString text = printToText("prompt");
        QVERIFY2(text.contains(QStringLiteral("寄方甲公司")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("单击我")));           // the prompt never prints
        QVERIFY(!text.contains("SF0001"));                           // nor the pre-printed number

        f.set("zdSKR", QStringLiteral("收方乙公司"));
        f.set("zdSKRLXR", QStringLiteral("王五"));
        f.entry->control("zdSKRLXR")->hide();                      // hidden boxes do not print
        // Only the receiver side is printed, which is why the sender company must be missing from
        // the second PDF.
        f.child<QCheckBox>("ckPrintSJROnly")->setChecked(true);
        text = printToText("receiver");
        QVERIFY(text.contains(QStringLiteral("收方乙公司")));
        QVERIFY(!text.contains(QStringLiteral("寄方甲公司")));
        QVERIFY(!text.contains(QStringLiteral("王五")));
        QVERIFY(f.child<QPushButton>("printbutton")->isEnabled());
        QVERIFY(!f.main->printReady());
    }

    // First a folder without a default sender: the window asks about it, and the date box drives
    // the year, month and day boxes. Then a stored default sender fills the sender side of a newly
    // opened window.
    void defaultSenderAndDates()
    {
        {
            Fixture f(true);                            // no default sender yet: asked
            QVERIFY(f.messages.messages.first().text.startsWith(QStringLiteral("系统当前还没有设置默认寄件人")));
            f.entry->findChild<QDateEdit *>("SelDate")->setDate(QDate(2009, 6, 1));
            // 2009-06-01 splits into `2009`, `06` and `01`, so the three boxes joined read
            // `20090601`.
            QCOMPARE(f.text("zdNian") + f.text("zdYue") + f.text("zdRi"), QStringLiteral("20090601"));
        }
        test::TempProgramFolder seed;
        Fixture f2(true);
        Database db(f2.tmp.folder(), "setup");
        // The group `默认寄件人` marks the default sender. Its telephone equals its mobile.
        db.execCommand("insert into ckPersonalInfoTable (全称,分组,电话,手机,省,单位类型) values ('默认店铺','默认寄件人','138','138','浙江','发件单位')");
        f2.entry->close();
        QTRY_VERIFY(!f2.main->entryWindow());
        f2.messages.clear();
        QVERIFY(f2.main->m_new_kddClick());
        auto *entry = qobject_cast<TfmCheckKDD *>(f2.main->entryWindow());
        QCOMPARE(entry->controlText("zdHKR"), QStringLiteral("默认店铺"));
        QCOMPARE(entry->controlText("zdHKRS"), QStringLiteral("浙江"));
        QCOMPARE(entry->controlText("zdhkrDH"), QString());     // the same number as the mobile
        // With a default sender present, no question is asked.
        QVERIFY(f2.messages.messages.isEmpty());
    }
};

// `QTEST_MAIN` creates a `QApplication`, which the widget tests need.
QTEST_MAIN(TestEntryWindow)
#include "tst_entrywindow.moc"
