/*
 * A Qt Test suite that drives the template design window (TfmCheckDesign) offscreen against a
 * fresh program folder and its database. The Design fixture builds the fake context, the database
 * and the window. An optional hook runs before the window is created, so tests can seed ckControl
 * rows or the layout INI that the window then loads. Helpers select list rows, send focus-out
 * events, and read back database columns and `[view]` keys. Each slot checks one behaviour:
 * selecting items, storing print positions, laying out inputs, undo and closing, and test printing
 * through PrintJob or the engine's PDF output.
 */
#include "../printing/PrintFixture.h"
#include "AppFixture.h"
#include "FakeContext.h"
#include "MessageRecorder.h"
#include "WidgetLookup.h"
#include "ui/widgets/PickMark.h"
#include "core/entry/WaybillControls.h"
#include "core/printing/DevicePrinters.h"
#include "core/printing/DraftPrintSource.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintJob.h"
#include "ui/printing/PrintPreview.h"
#include "ui/printing/PreviewSheet.h"
#include "core/printing/RecordingPrintDevice.h"
#include "core/templates/BillKinds.h"
#include "ui/templates/CheckDesign.h"
#include "ui/widgets/DesignBoxes.h"
#include "core/templates/DesignUndo.h"
#include "core/templates/VisibleControls.h"
#include "core/util/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace kdd;
using namespace kdd::ui;

namespace {

// Background of an input on the picture while it is not the current item. Tests compare it against
// the widget's Base palette colour, which turns red when the input is current.
const QColor kLightBlue(160, 176, 243);   // 15970720

// Design mode on a fresh program folder, shown offscreen.
struct Design
{
    // Records every message and question the window raises. Its queued answers reply to questions,
    // and with none queued the close-time question is answered Yes. Tests clear it just before an
    // action so only that action's output is checked.
    test::MessageRecorder messages;
    test::FakeContext ctx;
    // Declared after ctx, and members initialise in declaration order, so the folder exists before
    // the database opens on it. The window writes to the same folder, so queries here see its
    // stores.
    Database db{ctx.folder().folder(), QStringLiteral("check")};
    // Held by pointer so open() can build a fresh window after a close. Reassigning it destroys
    // the previous window.
    std::unique_ptr<TfmCheckDesign> w;

    // The template is selected in the context first, then the hook runs, then the window opens.
    // Anything the hook writes is therefore what FormCreate reads. With -1 nothing is selected and
    // the window falls back to 1401.
    explicit Design(int entryTemplate = 1401, const std::function<void(Design &)> &before = {})
    {
        ctx.current.select(entryTemplate);
        if (before)
            before(*this);
        open();
    }
    void open()
    {
        // FormCreate must run after construction and before show, since the tests expect the list
        // and picture to be filled as soon as the window is visible.
        w = std::make_unique<TfmCheckDesign>(ctx);
        w->FormCreate();
        w->show();
        // A zero wait lets queued events run, so the help message posted on show reaches the
        // recorder before a test counts messages.
        QTest::qWait(0);   // the help message
    }

    template<typename T = QWidget> T *child(const char *name) { return test::child<T>(*w, name); }
    DesignSpinBox *box(const char *name) { return child<DesignSpinBox>(name); }
    void click(const char *button) { child<QPushButton>(button)->click(); }
    // Setting the current row alone does not select anything in the window. listCtlLabelClick must
    // be called as a click would. A failing QVERIFY2 here returns only from this helper, though
    // the failure is still recorded.
    void select(const QString &label)
    {
        auto *list = child<QListWidget>("listCtlLabel");
        const auto found = list->findItems(label, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(label));
        list->setCurrentItem(found.first());
        w->listCtlLabelClick(list);
    }
    // The event goes straight to the field without moving real focus. The window stores on
    // focus-out, so this triggers a store the way tabbing away would.
    void leave(QWidget *field)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &out);
    }
    QString status() { return child<QLabel>("stCurrent")->text(); }
    // Uses the window's current template, so after switchTemplate it reads the new template's
    // layout. Before any window exists it falls back to 1401.
    QString layoutPath() const { return layoutIniPath(ctx.folder().folder(), w ? w->currentTemplate() : 1401); }
    // The "<missing>" default lets tests tell an absent key from one stored empty.
    QString view(const QString &key) const { return IniFile(layoutPath()).readString("view", key, "<missing>"); }
    // A column name cannot be a bound parameter, so it is spliced into the SQL text. The template
    // ID and item name stay bound.
    QVariant column(const QString &item, const char *column, int id = 1401)
    {
        return db.scalar(QStringLiteral("select %1 from ckControl where CheckTypeID=? and CtlName=?")
                             .arg(QString::fromLatin1(column)),
                         {id, item});
    }
    // Always replaces the whole text of template 1401's layout file. Tests call it from a before
    // hook, so the window loads it on open.
    void writeLayout(const QString &text) { QVERIFY(IniFile::writeText(layoutIniPath(ctx.folder().folder(), 1401), text)); }
};

QColor background(QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

} // namespace

// Each private slot is one test case. A slot ending in _data supplies the rows for the slot of the
// same name, which reads them with QFETCH.
class TestDesignWindow : public QObject
{
    Q_OBJECT

private slots:
    // Opens on the entry window's template, sized around its picture, with
    // every input showing its label and the help told once.
    void opensOnTheEntryTemplate()
    {
        // Two extra templates whose names differ only in full-width versus ASCII parentheses. The
        // chooser check below expects the ASCII one listed and the full-width one left out.
        Design d(1402, [](Design &d) {
            test::putTemplate(d.db, 9409, QStringLiteral("快递单（全角）"), QStringLiteral("全角快递"));
            test::putTemplate(d.db, 9408, QStringLiteral("快递单(半角)"), QStringLiteral("半角快递"));
        });
        QCOMPARE(d.w->currentTemplate(), 1402);
        QCOMPARE(d.w->windowTitle(), QStringLiteral("快递单设计调整（申通快递）-ID=1402"));
        // The window's width is the label list (110) plus the picture panel (800), so 910 for this
        // template. The maximum height equal to the height fixes the window vertically.
        QCOMPARE(d.child("listCtlLabel")->width(), 110);
        QCOMPARE(d.child("panelImgBg")->width(), 800);
        QCOMPARE(d.w->width(), 800 + 110);
        QVERIFY(d.w->maximumHeight() == d.w->height());
        QCOMPARE(d.child<QLabel>("lbRule")->text(),
                 QStringLiteral("单纯移动项目不能改变项目打印位置,需要改变打印位置，请设置项目的打印参数“距顶”和“距左”，"
                                "参数测量设置示意图请点击黄条."));
        QCOMPARE(d.status(), QStringLiteral("没有选中调整项目！"));
        QVERIFY(!d.w->currentItem());

        // Inputs on the picture show their labels as read-only text instead of values. Drop-down
        // inputs show the label as their current text.
        QCOMPARE(d.child<QLineEdit>("zdHKR")->text(), QStringLiteral("寄方单位"));
        QVERIFY(d.child<QLineEdit>("zdHKR")->isReadOnly());
        QCOMPARE(d.child<QComboBox>("cbDestSite")->currentText(), QStringLiteral("目的站"));
        QCOMPARE(d.child("shpskr")->toolTip(), QStringLiteral("点击选取收件人"));
        QCOMPARE(d.child<QLineEdit>("zdZYYYQC")->text(), QStringLiteral("申通快递"));
        QCOMPARE(background(d.child("zdHKR")), kLightBlue);

        QStringList chooser;
        auto *cb = d.child<QComboBox>("CB_yhzc");
        for (int i = 0; i < cb->count(); ++i)
            chooser << cb->itemText(i);
        QVERIFY(chooser.contains(QStringLiteral("半角快递")));
        QVERIFY(!chooser.contains(QStringLiteral("全角快递")));

        // The font list must be non-empty and hold no name starting with '@'. Only the ends are
        // compared: the first entry must not sort before the last when case is ignored.
        auto *fonts = d.child<QComboBox>("CtlFontName");
        QVERIFY(fonts->count() > 0);
        for (int i = 0; i < fonts->count(); ++i)
            QVERIFY(!fonts->itemText(i).startsWith('@'));
        QVERIFY(fonts->itemText(0).compare(fonts->itemText(fonts->count() - 1), Qt::CaseInsensitive) >= 0);

        // The help message counts once. Hiding and showing the window again, with a zero wait for
        // queued events, must not repeat it.
        QCOMPARE(d.messages.messages.size(), 1);
        QVERIFY(d.messages.last().startsWith(QStringLiteral(":)提示：仅在模板细节更改时才需进入设计模式")));
        d.w->hide();
        d.w->show();
        QTest::qWait(0);
        QCOMPARE(d.messages.messages.size(), 1);
    }

    void opensOnTheDefaultTemplateWithoutEntryWindow()
    {
        Design d(-1);
        QCOMPARE(d.w->currentTemplate(), 1401);
    }

    // Selecting from the list or on the picture: the panel shows the row,
    // the list follows the picture, the current input is red.
    void selectingItems()
    {
        // Selecting by label fills the panel from the item's ckControl row: ctlX and ctlY from
        // CtlX and CtlY, plus font size and name. The status line shows the label and the chosen
        // input turns red.
        Design d;
        d.select(QStringLiteral("寄方单位"));
        QCOMPARE(d.w->currentItem(), d.child("zdHKR"));
        QCOMPARE(d.box("ctlX")->value(), d.column("zdHKR", "CtlX").toInt());
        QCOMPARE(d.box("ctlY")->value(), d.column("zdHKR", "CtlY").toInt());
        QCOMPARE(d.child<QSpinBox>("CtlFontSize")->value(), 11);
        QCOMPARE(d.child<QComboBox>("CtlFontName")->currentText(), QStringLiteral("宋体"));
        QCOMPARE(d.child<QLineEdit>("leName")->text(), QStringLiteral("zdHKR"));
        QCOMPARE(d.status(), QStringLiteral("当前调整:寄方单位"));
        QCOMPARE(background(d.child("zdHKR")), QColor(Qt::red));

        // A click on an input in the picture selects it and moves the list to its label. The input
        // that was current goes back to kLightBlue.
        QTest::mouseClick(d.child("zdSKR"), Qt::LeftButton);
        QCOMPARE(d.w->currentItem(), d.child("zdSKR"));
        QCOMPARE(d.child<QListWidget>("listCtlLabel")->currentItem()->text(), QStringLiteral("收方单位"));
        QCOMPARE(d.w->currentLabel(), QStringLiteral("收方单位"));
        QCOMPARE(background(d.child("zdHKR")), kLightBlue);

        // A PickMark has no background to recolour, so its outline shows the state instead: blue
        // normally, red while current, blue again once another item is chosen.
        auto *mark = d.child<PickMark>("shpskr");
        QCOMPARE(mark->outlineColor(), QColor(Qt::blue));
        QTest::mouseClick(mark, Qt::LeftButton);
        QCOMPARE(d.w->currentItem(), mark);
        QCOMPARE(mark->outlineColor(), QColor(Qt::red));
        d.select(QStringLiteral("寄方单位"));
        QCOMPARE(mark->outlineColor(), QColor(Qt::blue));

        // Wrapping and cells follow the row.
        d.select(QStringLiteral("物品内容"));
        QVERIFY(d.child<QCheckBox>("ckWordBreak")->isChecked());
        QCOMPARE(d.child<QSpinBox>("WrapNum")->value(), 24);
        QCOMPARE(d.child<QCheckBox>("ckWordBreak")->text(), QStringLiteral("超过        个汉字强制折行打印,换行字号为:"));
        QVERIFY(!d.child("WrapNum")->isHidden());
        QVERIFY(!d.child<QCheckBox>("ckFitPrint")->isChecked());
        QCOMPARE(d.child<QSpinBox>("FitParam")->value(), 20);
        QVERIFY(d.child("FitParam")->isHidden());
    }

    // An item without a row keeps what the panel showed; the first store
    // makes its row from those values, under its label.
    void itemWithoutRowKeepsPanelAndFirstStoreInserts()
    {
        // Deleting the row before the window opens leaves this item with nothing stored. Selecting
        // zdHKR first then decides what the panel shows when the empty item is chosen.
        Design d(1401, [](Design &d) { d.db.execCommand("delete from ckControl where CtlName='ZDDEF5'"); });
        d.select(QStringLiteral("寄方单位"));
        d.select(QStringLiteral("自定义5"));
        const int x = d.column("zdHKR", "CtlX").toInt();
        const int y = d.column("zdHKR", "CtlY").toInt();
        QCOMPARE(d.status(), QStringLiteral("还没有该项打印配置信息！"));
        QCOMPARE(d.box("ctlX")->value(), x);
        d.messages.clear();
        d.click("btSaveCheck");
        // The first store inserts a row from the panel's values, carried over from zdHKR. It takes
        // font size 11 and uses the list label as CtlCName.
        QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("' 自定义5' 打印细节修改成功！")});
        QCOMPARE(d.column("ZDDEF5", "CtlX").toInt(), x);
        QCOMPARE(d.column("ZDDEF5", "CtlY").toInt(), y);
        QCOMPARE(d.column("ZDDEF5", "CtlFontSize").toInt(), 11);
        QCOMPARE(d.column("ZDDEF5", "CtlCName").toString(), QStringLiteral("自定义5"));
        d.click("btSaveCheck");   // unchanged: the update still matches the row
        QCOMPARE(d.messages.last(), QStringLiteral("' 自定义5' 打印细节修改成功！"));
        // Storing twice must not add a second row for the same template and item.
        QCOMPARE(d.db.scalar("select count(*) from ckControl where CheckTypeID=1401 and CtlName='ZDDEF5'").toInt(), 1);
    }

    // Each step button moves the print position by 10 units, which is 1 mm at 0.1 mm per unit.
    // Going below 0 is refused with a message: 9 − 10 = −1 is refused, while 10 − 10 = 0 is
    // stored. At the top 3500 + 10 = 3510 is stored, but 3501 + 10 = 3511 is refused without any
    // message.
    void millimetreSteps_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("message");
        const QString below = QStringLiteral("测量数值不可能小于0，请查看打印参数示意图原理~");
        QTest::newRow("up at 9") << "btPrtTop" << "CtlY" << 9 << 9 << below;
        QTest::newRow("up at 10") << "btPrtTop" << "CtlY" << 10 << 0 << "";
        QTest::newRow("left at 9") << "btPrtLeft" << "CtlX" << 9 << 9 << below;
        QTest::newRow("down at 3500") << "btPrtBottom" << "CtlY" << 3500 << 3510 << "";
        QTest::newRow("right at 3500") << "btPrtRight" << "CtlX" << 3500 << 3510 << "";
        QTest::newRow("right at 3501") << "btPrtRight" << "CtlX" << 3501 << 3501 << "";
    }
    void millimetreSteps()
    {
        QFETCH(QString, button);
        QFETCH(QString, column);
        QFETCH(int, start);
        QFETCH(int, stored);
        QFETCH(QString, message);
        // The fetched column name is spliced into the update, so one before hook seeds either CtlX
        // or CtlY.
        Design d(1401, [&](Design &d) {
            d.db.execCommand(QStringLiteral("update ckControl set %1=? where CheckTypeID=1401 and CtlName='ZDHKR'").arg(column),
                             {start});
        });
        d.select(QStringLiteral("寄方单位"));
        d.messages.clear();
        d.click(button.toLatin1().constData());
        QCOMPARE(d.column("ZDHKR", column.toLatin1().constData()).toInt(), stored);
        // An empty message in the data row means the click must raise nothing at all.
        QCOMPARE(d.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void stepsNeedAnItem()
    {
        Design d;
        d.messages.clear();
        d.click("btPrtRight");
        QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("请选择左侧需要设置的项目！")});
    }

    // Picker and chooser controls have no print position. Saving is refused with a message and the
    // row count must not change.
    void itemsWithoutPrintSettingsAreRefused_data()
    {
        QTest::addColumn<QString>("label");
        for (const char *label : {"寄件日期选择", "快递单类型", "速递单号", "点击选取收件人", "点击选取寄件人"})
            QTest::newRow(label) << QString::fromUtf8(label);
    }
    void itemsWithoutPrintSettingsAreRefused()
    {
        QFETCH(QString, label);
        Design d;
        const int rows = d.db.scalar("select count(*) from ckControl").toInt();
        d.select(label);
        // The hidden tick box's background turns red for these items to flag them as not printed.
        QCOMPARE(d.child("ckHidden")->palette().color(QPalette::Window), QColor(Qt::red));
        d.messages.clear();
        d.click("btSaveCheck");
        QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("非打印项目，不需要保存打印位置参数~~")});
        QCOMPARE(d.db.scalar("select count(*) from ckControl").toInt(), rows);
    }

    // Leaving a field stores without a word; an empty box or no item stores
    // nothing.
    void silentStores()
    {
        // With no item chosen, each kind of field gives its own prompt: a position box on leaving,
        // a tick box on leaving, and the font size on any change.
        Design d;
        d.leave(d.box("ctlX"));
        QCOMPARE(d.messages.last(), QStringLiteral("请选择左侧需要配置的项目！"));
        d.leave(d.child("ckBold"));
        QCOMPARE(d.messages.last(), QStringLiteral("请点击选择左边列表中的数据项目！"));
        d.child<QSpinBox>("CtlFontSize")->setValue(12);
        QCOMPARE(d.messages.last(), QStringLiteral("请先点击要设置字体的项目,不可见项目在左侧列表点击。"));

        d.select(QStringLiteral("寄方单位"));
        d.messages.clear();
        // Leaving one field stores the whole panel, so the bold tick set on another control is
        // stored with the new X. Nothing is reported.
        d.box("ctlX")->setValue(250);
        d.child<QCheckBox>("ckBold")->setChecked(true);
        d.leave(d.box("ctlX"));
        QCOMPARE(d.column("ZDHKR", "CtlX").toInt(), 250);
        QCOMPARE(d.column("ZDHKR", "Bold").toInt(), 1);
        QVERIFY(d.messages.messages.isEmpty());

        // Half-typed: nothing in the box.
        d.box("ctlY")->findChild<QLineEdit *>()->clear();
        d.box("ctlX")->setValue(300);
        d.leave(d.box("ctlY"));
        QCOMPARE(d.column("ZDHKR", "CtlX").toInt(), 250);

        // Wrapping ticked by hand shows its numbers and stores on leaving.
        d.child<QCheckBox>("ckWordBreak")->click();
        QCOMPARE(d.child<QCheckBox>("ckWordBreak")->text(), QStringLiteral("超过        个汉字强制折行打印,折行字号为:"));
        d.child<QSpinBox>("WrapNum")->setValue(15);
        d.leave(d.child("WrapNum"));
        QCOMPARE(d.column("ZDHKR", "BreakNum").toString(), QStringLiteral("15"));
        QCOMPARE(d.column("ZDHKR", "CtlX").toInt(), 300);
        // Unticking changes the caption again, clears BreakNum to empty and resets BreakFontSize
        // to 0.
        d.child<QCheckBox>("ckWordBreak")->click();
        QCOMPARE(d.child<QCheckBox>("ckWordBreak")->text(), QStringLiteral("必要时强制折行打印"));
        d.leave(d.child("ckWordBreak"));
        QCOMPARE(d.column("ZDHKR", "BreakNum").toString(), QString());
        QCOMPARE(d.column("ZDHKR", "BreakFontSize").toInt(), 0);
        QVERIFY(d.messages.messages.isEmpty());
    }

    // A fraction stored elsewhere shows with one decimal and stays exact
    // until the user changes that box; a step moves it by exactly 1 mm.
    void fractionalPositions()
    {
        // Values written directly, with a fraction that has two decimals in Y. The window has not
        // touched them before the item is selected.
        Design d(1401, [](Design &d) {
            d.db.execCommand("update ckControl set CtlX=123.4, CtlY=56.75 where CheckTypeID=1401 and CtlName='ZDHKR'");
        });
        d.select(QStringLiteral("寄方单位"));
        QCOMPARE(d.box("ctlX")->text(), QStringLiteral("123.4"));
        // Saving without touching a box writes the stored values back unchanged, so CtlY stays
        // 56.75 even though the box shows one decimal.
        d.click("btSaveCheck");
        QCOMPARE(d.column("ZDHKR", "CtlX").toDouble(), 123.4);
        QCOMPARE(d.column("ZDHKR", "CtlY").toDouble(), 56.75);
        // One step adds exactly 10 units: 123.4 becomes 133.4, with no rounding to a whole number.
        d.click("btPrtRight");
        QCOMPARE(d.column("ZDHKR", "CtlX").toDouble(), 133.4);
        QCOMPARE(d.box("ctlX")->text(), QStringLiteral("133.4"));

        // Typing makes it a whole number.
        auto *y = d.box("ctlY");
        y->setFocus();
        y->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(y, "60");
        d.leave(y);
        QCOMPARE(d.column("ZDHKR", "CtlY").toDouble(), 60.0);
        // SQLite's typeof confirms the typed value went in as an integer rather than a real.
        QCOMPARE(d.db.scalar("select typeof(CtlY) from ckControl where CheckTypeID=1401 and CtlName='ZDHKR'").toString(),
                 QStringLiteral("integer"));
    }

    void keys()
    {
        Design d;
        d.select(QStringLiteral("寄方单位"));
        auto *size = d.child<QSpinBox>("CtlFontSize");
        size->setFocus();
        size->findChild<QLineEdit *>()->selectAll();
        // The font size box drops non-digits as they are typed, so "1a-b2" leaves "12".
        QTest::keyClicks(size, "1a-b2");
        QCOMPARE(size->text(), QStringLiteral("12"));
        d.box("ctlX")->setFocus();
        QTest::keyClick(d.box("ctlX"), Qt::Key_Return);
        // QTRY_COMPARE polls because Return moves focus to the next box without necessarily doing
        // so inside the key event.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.box("ctlY")));
    }

    // The font samples put their size into the item; the diagram opens in
    // the picture window.
    void fontSamplesAndDiagram()
    {
        Design d;
        // Without an item, the font label only prompts and the sample panel stays closed.
        QTest::mouseClick(d.child("lbFont"), Qt::LeftButton);
        QCOMPARE(d.messages.last(), QStringLiteral("请先点中要设置的打印项目！"));
        QVERIFY(d.child("pnlFontSample")->isHidden());
        d.select(QStringLiteral("寄方单位"));
        QTest::mouseClick(d.child("lbFont"), Qt::LeftButton);
        QVERIFY(!d.child("pnlFontSample")->isHidden());
        // Each sample label is drawn in its own point size. Clicking sample 13 stores 13 as the
        // item's font size and closes the panel.
        QCOMPARE(d.child<QLabel>("lbSample14")->text(), QStringLiteral("14号字,ABC abc"));
        QCOMPARE(d.child<QLabel>("lbSample14")->font().pointSize(), 14);
        QTest::mouseClick(d.child("lbSample13"), Qt::LeftButton);
        QVERIFY(d.child("pnlFontSample")->isHidden());
        QCOMPARE(d.column("ZDHKR", "CtlFontSize").toInt(), 13);

        // Clicking the rule text opens the diagram window at 600x360, and clicking its image hides
        // it. The alert label reopens the same window instead of making a new one.
        QTest::mouseClick(d.child("lbRule"), Qt::LeftButton);
        TfrmImageShow *diagram = d.w->imageWindow();
        QVERIFY(diagram && diagram->isVisible());
        QCOMPARE(diagram->windowTitle(), QStringLiteral("砚舟图示"));
        QCOMPARE(diagram->size(), QSize(600, 360));
        QTest::mouseClick(diagram->findChild<QLabel *>("Image1"), Qt::LeftButton);
        QVERIFY(!diagram->isVisible());
        QTest::mouseClick(d.child("lbAlert"), Qt::LeftButton);
        QCOMPARE(d.w->imageWindow(), diagram);   // made once, kept
    }

    // Hidden inputs too small to click grow when selected.
    void hiddenTinyInputs_data()
    {
        // The rows give a stored hidden size and the size shown once the input is selected. 10x5
        // is shown as 25x15, while 22x16 is left exactly as stored.
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("10x5 grows") << QSize(10, 5) << QSize(25, 15);
        QTest::newRow("22x16 kept") << QSize(22, 16) << QSize(22, 16);
    }
    void hiddenTinyInputs()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, shown);
        // The layout marks zdDef5 as not visible (v=0) with the row's stored size, before the
        // window reads it.
        Design d(1401, [&](Design &d) {
            IniFile ini(layoutIniPath(d.ctx.folder().folder(), 1401));
            QVERIFY(ini.writeValues("view", {{"zdDef5.x", "40"}, {"zdDef5.y", "50"},
                                             {"zdDef5.w", QString::number(stored.width())},
                                             {"zdDef5.h", QString::number(stored.height())}, {"zdDef5.v", "0"}}));
        });
        d.select(QStringLiteral("自定义5"));
        QWidget *input = d.child("zdDef5");
        // Selecting a hidden input resizes it but leaves it hidden. The layout boxes report the
        // shown size, not the stored one.
        QVERIFY(input->isHidden());
        QCOMPARE(input->size(), shown);
        QCOMPARE(QSize(d.box("leW")->value(), d.box("leH")->value()), shown);
        QVERIFY(d.child<QCheckBox>("ckHidden")->isChecked());
    }

    // Layout: single inputs, move-all, hiding, and what the boxes demand.
    void inputLayout()
    {
        Design d(1401, [](Design &d) {
            // Two inputs are laid out at known places, so the moves below can be checked against
            // the written view keys.
            d.writeLayout("[view]\nzdHKR.x=40\nzdHKR.y=30\nzdHKR.w=200\nzdHKR.h=14\nzdHKR.v=1\n"
                          "zdSKR.x=40\nzdSKR.y=200\nzdSKR.w=200\nzdSKR.h=20\nzdSKR.v=1\n");
        });
        // No item: arrows speak, move-all stays silent and writes nothing.
        d.messages.clear();
        d.click("btRunU");
        QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("请选择左侧需要配置的项目！")});
        // Move-all applies only to inputs already listed in configItems. With nothing listed yet,
        // a move writes nothing.
        d.child<QCheckBox>("ckAllMove")->click();
        d.messages.clear();
        d.click("btRunD");
        QVERIFY(d.messages.messages.isEmpty());
        QCOMPARE(d.view("zdHKR.y"), QStringLiteral("30"));

        // Never laid out here: move-all moves nothing.
        d.select(QStringLiteral("寄方单位"));
        // The Y layout box is disabled for this item until an arrow has moved it.
        QVERIFY(!d.box("leY")->isEnabled());
        d.click("btRunD");
        QCOMPARE(d.view("zdHKR.y"), QStringLiteral("30"));
        QCOMPARE(d.view("configItems"), QStringLiteral("<missing>"));
        d.child<QCheckBox>("ckAllMove")->click();

        // Up by 5 from 30 stores 25, below the box's minimum.
        d.child<QSlider>("barMM")->setValue(5);
        d.click("btRunU");
        QCOMPARE(d.view("zdHKR.y"), QStringLiteral("25"));
        QCOMPARE(d.box("leY")->value(), 25);
        QCOMPARE(d.child("zdHKR")->y(), 25);
        d.click("btRunL");
        d.click("btRunU");
        QCOMPARE(d.view("zdHKR.x") + ',' + d.view("zdHKR.y"), QStringLiteral("35,20"));
        // Once an input has been laid out it is listed in configItems with a trailing comma.
        QCOMPARE(d.view("configItems"), QStringLiteral("zdHKR,"));

        // Height 14 minus one: 13 on screen, 14 stored.
        d.click("btHJian");
        QCOMPARE(d.child("zdHKR")->height(), 13);
        QCOMPARE(d.view("zdHKR.h"), QStringLiteral("14"));

        // Only the listed input moves with move-all.
        d.child<QCheckBox>("ckAllMove")->click();
        d.click("btRunD");
        QCOMPARE(d.view("zdHKR.y"), QStringLiteral("25"));
        QCOMPARE(d.view("zdSKR.y"), QStringLiteral("200"));
        QCOMPARE(d.child("zdHKR")->y(), 25);
        QCOMPARE(d.box("leY")->value(), 25);
        d.child<QCheckBox>("ckAllMove")->click();

        // A box left as typed; an empty one is reported, nothing written.
        d.box("leW")->setValue(150);
        d.leave(d.box("leW"));
        QCOMPARE(d.view("zdHKR.w"), QStringLiteral("150"));
        // With the X box emptied, the explicit save reports the missing value and writes nothing,
        // so x stays 35.
        d.box("leX")->findChild<QLineEdit *>()->clear();
        d.messages.clear();
        d.click("btSaveFace");
        QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("请设定输入区距左参数！")});
        QCOMPARE(d.view("zdHKR.x"), QStringLiteral("35"));
    }

    // A hidden input is stored hidden, and the entry walk then skips it.
    void hidingAnInput()
    {
        Design d;
        d.select(QStringLiteral("重量"));
        // Ticking hidden hides the input at once, writes v=0 and adds the input to configItems.
        d.child<QCheckBox>("ckHidden")->click();
        QVERIFY(d.child("edtWeight")->isHidden());
        QCOMPARE(d.view("edtWeight.v"), QStringLiteral("0"));
        QVERIFY(d.view("configItems").contains("edtWeight,"));

        // A draft with both weight and amount filled is printed through a PrintJob.
        // VisibleControls reads the layout just written, so the hidden weight is left out while
        // the amount prints.
        WaybillDraft draft;
        draft.setTemplateId(1401);
        draft.setTemplateTitle(QStringLiteral("顺丰速运"));
        draft.setText("edtWeight", "2.5");
        draft.setText("edtAmount", "3");
        RecordingPrintDevice device;
        PrintJobState state;
        DevicePrinters printers(device);
        ItemPrinter items(d.db, device, [](const QString &, const QString &) {});
        DraftPrintSource source(draft, VisibleControls::ofTemplate(d.db, d.ctx.folder().folder(), 1401));
        PrintJob job(state, d.db, items, printers, source, [](const JobMessage &) {});
        // The job calls run in this order: prepare, begin the printer transaction, send the page,
        // end the transaction.
        job.PrintPrepare();
        job.PrinterTransBegin();
        job.SendCheckToPrinter();
        job.PrinterTransEnd();
        QStringList texts;
        for (const auto &t : device.texts())
            texts << t.text;
        QVERIFY(texts.contains("3"));
        QVERIFY(!texts.contains("2.5"));
    }

    // The test page prints each label at its item, in the walk's order,
    // with its own rules for hidden inputs and "##".
    void testPageTextsAndOrder()
    {
        // Every control except the tick-box group gets a layout line at y = 5, 10, 15 and so on,
        // with three of them hidden. ckControl is then refilled with one row per control at x =
        // 10, 20, 30 and so on.
        Design d(1401, [](Design &d) {
            QString ini = QStringLiteral("[view]\n");
            int y = 0;
            for (const WaybillControl &c : WaybillControls::all()) {
                if (c.kind == ControlKind::TickBoxes)
                    continue;
                const bool hidden = c.name == "zdHKR" || c.name == "zdSKR" || c.name == "edtWeight";
                ini += QStringLiteral("%1.x=10\n%1.y=%2\n%1.w=80\n%1.h=18\n%1.v=%3\n")
                           .arg(c.name).arg(y += 5).arg(hidden ? 0 : 1);
            }
            d.writeLayout(ini);
            d.db.execCommand("delete from ckControl where CheckTypeID=1401");
            int x = 0;
            for (const WaybillControl &c : WaybillControls::all())
                test::putItem(d.db, 1401, {c.printItem(), double(x += 10), 100});
            // The four tick options get rows at x = 2000, 3000, 4000 and 5000, so where the tick
            // mark lands shows which option was used.
            for (int i = 0; i < 4; ++i)
                test::putItem(d.db, 1401, {WaybillControls::tickItemName(i), double(2000 + 1000 * i), 100});
            // Four labels are given a "##" inside them, to check how the test page treats that
            // marker.
            const QList<QPair<const char *, const char *>> labels = {
                {"zdHKR", "寄方##单位"}, {"zdhkrDH", "寄方##电话"}, {"edtCountryFrom", "寄方##国家"}, {"zdDef1", "自定义##1"}};
            for (const auto &l : labels)
                d.db.execCommand("update NameDict set CtlLabel=? where CtlName=?", {QString::fromUtf8(l.second), l.first});
        });
        // Ticking option 1 means the test page must print its mark at that option's own row.
        d.w->findChild<QCheckBox *>("defCheck1")->setChecked(true);

        RecordingPrintDevice device;
        PrintJobState state;
        DevicePrinters printers(device);
        QStringList errors;
        // Both the item printer's errors and the job's messages go into one list, which must stay
        // empty.
        ItemPrinter items(d.db, device, [&](const QString &t, const QString &) { errors << t; });
        // The draft and the set of shown inputs both come from the window, so the page follows its
        // current state. designTestPagePlan supplies the order the page prints in.
        const WaybillDraft draft = d.w->testPageDraft();
        DraftPrintSource source(draft, d.w->shownInputs());
        PrintJob job(state, d.db, items, printers, source, [&](const JobMessage &m) { errors << m.text; },
                     designTestPagePlan());
        job.PrintPrepare();
        job.PrinterTransBegin();
        job.SendCheckToPrinter();
        job.PrinterTransEnd();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QStringList texts;
        for (const auto &t : device.texts())
            texts << t.text;
        // The list fixes both the order and the exact text of each printed piece. A hidden input
        // such as zdHKR still prints its label, and some "##" labels come out as two separate
        // texts.
        const QStringList expected = {
            "寄方##单位", "寄方地址", "始发站", "寄方##国家", "寄方所在省", "寄方所在县/市", "寄方", "电话",
            "寄件方手机", "发件人镇/区", "寄方联系人", "寄方邮编", "快递帐号或用户代码", "收方单位", "收件方地址",
            "目的站", "收方所在国家", "收方所在省", "收方所在县/市", "收方联系电话", "收方手机", "收件人镇/区",
            "收方联系人", "收方邮编", "寄件人签名", "总费用", "件数", "√", "寄出年", "寄出月", "寄出日", "寄出时",
            "备注说明", "物品内容", "自定义", "1", "自定义2", "自定义3", "自定义4", "自定义5"};
        QCOMPARE(texts, expected);
        // The ticked option prints at its own item, not the first option's.
        QVERIFY(device.texts().at(texts.indexOf("√")).x > 2000);
    }

    // The window's own test print goes through the program's print engine.
    void testPrintThroughTheEngine()
    {
        Design d;
        const QString pdf = d.ctx.folder().path("test-page.pdf");
        // A single printer named "PDF" is listed and the device writes to a file. The engine's own
        // print path then produces a PDF that pdftotext can read.
        d.ctx.printEngine().printerSetup().setPrinterLister([] { return QStringList{"PDF"}; });
        d.ctx.printEngine().printerSetup().refreshPrinters();
        d.ctx.printEngine().device().setOutputPdfFile(pdf);
        d.child<QCheckBox>("defCheck0")->setChecked(true);
        d.messages.clear();
        d.click("btTestPrint");
        QVERIFY2(d.messages.messages.isEmpty(), qPrintable(d.messages.texts().join('\n')));
        // After the test print the engine's printReady flag must be clear again.
        QVERIFY(!d.ctx.printEngine().state().printReady);
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(20000));
        // NFKC normalisation folds compatibility forms in the extracted text, so the plain labels
        // can be matched.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        for (const char *label : {"寄方单位", "收件方地址", "物品内容", "√"})
            QVERIFY2(text.contains(QString::fromUtf8(label)), label);
        // The waybill number field is never printed on the test page.
        QVERIFY(!text.contains(QStringLiteral("速递单号")));   // never printed
    }

    // The test page on the preview device: the same texts the test print
    // puts on paper, and "打印" there prints the test page.
    void testPagePreview()
    {
        Design d;
        const QString pdf = d.ctx.folder().path("preview-page.pdf");
        d.ctx.printEngine().printerSetup().setPrinterLister([] { return QStringList{"PDF"}; });
        d.ctx.printEngine().printerSetup().refreshPrinters();
        d.ctx.printEngine().device().setOutputPdfFile(pdf);
        d.messages.clear();
        d.click("btTestPreview");
        auto *preview = d.w->findChild<TfrmPrintPreview *>();
        QVERIFY(preview && preview->isVisible());
        // The preview must show one page holding the same labels as the test print. No PDF is
        // written until the preview's own print button is pressed.
        QCOMPARE(preview->pageCount(), 1);
        QStringList shown;
        for (const PreviewText &t : preview->sheet()->texts())
            shown << t.text;
        for (const char *label : {"寄方单位", "收件方地址", "物品内容"})
            QVERIFY2(shown.contains(QString::fromUtf8(label)), label);
        QVERIFY(!shown.contains(QStringLiteral("速递单号")));
        QVERIFY(!QFile::exists(pdf));

        // Printing from the preview must print the test page with no messages and create the PDF
        // file.
        test::child<QPushButton>(*preview, "btPrint")->click();
        QVERIFY2(d.messages.messages.isEmpty(), qPrintable(d.messages.texts().join('\n')));
        QVERIFY(QFile::exists(pdf));
        preview->close();
    }

    // Undo puts rows and layout back; closing after changes asks.
    void undoAndClosing()
    {
        Design d;
        // The snapshot holds all of the template's rows and the layout file's bytes. Comparing
        // both tells whether undo restored everything.
        const TemplateSnapshot before = DesignUndo::capture(d.db, d.ctx.folder().folder(), 1401);
        const auto same = [&] {
            const TemplateSnapshot now = DesignUndo::capture(d.db, d.ctx.folder().folder(), 1401);
            return now.rows == before.rows && now.layoutBytes == before.layoutBytes;
        };
        // One change touches both stores: a print step up changes the row, and an arrow down
        // changes the layout.
        const auto change = [&] {
            d.select(QStringLiteral("寄方单位"));
            d.click("btPrtTop");
            d.click("btRunD");
            QVERIFY(!same());
        };

        d.messages.clear();
        // Undo with no changes since entering design mode only reports that.
        d.click("btUndo");
        QCOMPARE(d.messages.last(), QStringLiteral("进入设计模式以来还没有做过调整。"));
        change();
        // Undo asks first; the queued true confirms it. The panel is then reloaded from the
        // restored row while the same item stays current.
        d.messages.answers << true;
        d.click("btUndo");
        QVERIFY(same());
        QCOMPARE(d.messages.last(), QStringLiteral("已恢复到进入设计模式时的样子。"));
        QCOMPARE(d.w->currentItem(), d.child("zdHKR"));
        QCOMPARE(d.box("ctlY")->value(), d.column("zdHKR", "CtlY").toInt());

        // Closing after changes: "No" undoes them.
        change();
        d.messages.clear();
        // Closing after changes asks one question, and answering false rolls everything back.
        d.messages.answers << false;
        d.w->close();
        QCOMPARE(d.messages.messages.size(), 1);
        QVERIFY(d.messages.messages.first().question);
        QVERIFY(same());

        // "Yes" keeps them; without changes nothing is asked.
        d.open();
        change();
        d.messages.clear();
        d.w->close();
        QVERIFY(!same());
        d.open();
        d.messages.clear();
        d.w->close();
        QVERIFY(d.messages.messages.isEmpty());
    }

    // Esc on the closing question, or its close button, keeps the visit's
    // work: only an explicit "否" undoes it (the real message box).
    void dismissingTheClosingQuestionKeeps_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("close button") << false;
    }
    void dismissingTheClosingQuestionKeeps()
    {
        QFETCH(bool, escape);
        Design d;
        d.select(QStringLiteral("寄方单位"));
        d.click("btPrtBottom");
        const int moved = d.column("zdHKR", "CtlY").toInt();
        // Clearing the handler makes the window show a real QMessageBox. close() then blocks in
        // that box's modal loop, and the polling timer fires inside it to find and dismiss the
        // box.
        Messages::setHandler({});
        QString asked;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked = box->text();
            // Esc and the title-bar close both dismiss without choosing "否", so the moved row must
            // survive.
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        poll.start(20);
        d.w->close();
        poll.stop();
        QVERIFY(asked.startsWith(QStringLiteral("本次调整已经保存。保留这些调整吗？")));
        QCOMPARE(d.column("zdHKR", "CtlY").toInt(), moved);
    }

    // A number outside a box's range is refused with a message naming the
    // range and nothing is stored; the box shows what is stored again.
    void numbersOutsideTheRangeAreRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Position boxes count in 0.1 mm from 0 to 5000. Font size runs from 6 to 25, and layout
        // width from 15 to 1000 pixels.
        QTest::newRow("距左 5500") << "ctlX" << "5500" << "距左应在 0 到 5000 之间（单位 0.1 毫米），输入的 5500 没有保存。";
        QTest::newRow("字号 99") << "CtlFontSize" << "99" << "字号应在 6 到 25 之间，输入的 99 没有保存。";
        QTest::newRow("填写区宽 2000") << "leW" << "2000" << "填写区宽应在 15 到 1000 之间（单位 像素），输入的 2000 没有保存。";
    }
    void numbersOutsideTheRangeAreRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Design d;
        d.select(QStringLiteral("寄方单位"));
        const TemplateSnapshot before = DesignUndo::capture(d.db, d.ctx.folder().folder(), 1401);
        auto *field = d.box(box.toLatin1().constData());
        const QString shown = field->text();
        field->setFocus();
        field->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(field, typed);
        // The box accepts the out-of-range digits as typed. The refusal comes only when the box is
        // left.
        QCOMPARE(field->text(), typed);
        d.messages.clear();
        d.leave(field);
        QCOMPARE(d.messages.texts(), QStringList{message});
        // After the refusal the box shows its previous text again, and neither the rows nor the
        // layout have changed.
        QCOMPARE(field->text(), shown);
        const TemplateSnapshot after = DesignUndo::capture(d.db, d.ctx.folder().folder(), 1401);
        QCOMPARE(after.rows, before.rows);
        QCOMPARE(after.layoutBytes, before.layoutBytes);
    }

    // What the offset window changes belongs to the visit's undo.
    void undoCoversTheOffsets()
    {
        Design d;
        // Opening the offset window starts the visit's undo coverage of the template table. The
        // direct updates then change both this template's row and template 1404's row.
        d.click("btPrintMove");
        d.db.execCommand("update CKTypeTable set XMove=30, TWidth=900 where CheckTypeID=1401");
        d.db.execCommand("update CKTypeTable set YMove=-20 where CheckTypeID=1404");
        d.messages.clear();
        d.messages.answers << true;
        d.click("btUndo");
        QVERIFY(d.messages.messages.first().question);
        // Undo puts both back: 1401 returns to XMove 0 and TWidth 780, and 1404's YMove returns to
        // 0.
        QCOMPARE(d.db.scalar("select XMove || ',' || TWidth from CKTypeTable where CheckTypeID=1401").toString(),
                 QStringLiteral("0,780"));
        QCOMPARE(d.db.scalar("select YMove from CKTypeTable where CheckTypeID=1404").toInt(), 0);
    }

    // "不填写或不打印这个项目！" with no current item does nothing.
    void hidingWithoutAnItemDoesNothing()
    {
        Design d;
        const QString before = IniFile(d.layoutPath()).text();
        auto *hidden = d.child<QCheckBox>("ckHidden");
        QVERIFY(!hidden->isChecked());
        // With no current item the click is undone: the box stays unticked and the layout text
        // stays byte for byte the same.
        hidden->click();
        QVERIFY(!hidden->isChecked());
        QCOMPARE(IniFile(d.layoutPath()).text(), before);
    }

    // Input boxes stay on the picture, by arrow and by typed place.
    void boxesStayOnThePicture()
    {
        Design d;
        d.select(QStringLiteral("寄方单位"));
        // Forty clicks of 40 pixels would go far past the left edge, so x is clamped to 0. The
        // screen, the layout file and the box all agree on that 0.
        d.child<QSlider>("barMM")->setValue(40);
        for (int i = 0; i < 40; ++i)
            d.click("btRunL");
        QCOMPARE(d.child("zdHKR")->x(), 0);
        QCOMPARE(d.view("zdHKR.x"), QStringLiteral("0"));
        QCOMPARE(d.box("leX")->value(), 0);
        // A Y of 1000 is clamped so the input's bottom edge sits at 420. The stored y is 420 minus
        // the input's height.
        d.box("leY")->setValue(1000);
        d.leave(d.box("leY"));
        QWidget *input = d.child("zdHKR");
        QCOMPARE(input->y() + input->height(), 420);
        QCOMPARE(d.view("zdHKR.y"), QString::number(420 - input->height()));
    }

    // Tab walks the boxes the seller types into, never the labelled inputs
    // of the picture.
    void tabSkipsThePicture()
    {
        Design d;
        // Keyboard focus moves only in the active window, so the test waits for activation before
        // tabbing.
        d.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
        d.child("listCtlLabel")->setFocus(Qt::TabFocusReason);
        QWidget *picture = d.child("panelImgBg");
        QStringList reached;
        // Sixty tabs from the list must never reach any widget inside the picture panel. Along the
        // way they must reach the ctlX box.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QVERIFY2(!picture->isAncestorOf(focus), qPrintable(focus->objectName()));
            reached << focus->objectName();
        }
        QVERIFY(reached.contains("ctlX"));
    }

    void maintenancePanelAndOffset()
    {
        Design d;
        QWidget *bar = d.child("StatusBar1");
        // Five clicks on the status bar leave the command panel closed, and the sixth opens it.
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(bar, Qt::LeftButton);
        QVERIFY(d.child("pnlCommand")->isHidden());
        QTest::mouseClick(bar, Qt::LeftButton);
        QVERIFY(!d.child("pnlCommand")->isHidden());

        // A statement with a table that does not exist is reported with the table's name in the
        // message. A valid one runs against the same database.
        d.child<QLineEdit>("edtCommand")->setText("  update nosuch set a=1 ");
        d.click("btRunSQL");
        QVERIFY(d.messages.last().startsWith(QStringLiteral("命令不正确！")));
        QVERIFY(d.messages.last().contains("nosuch"));
        d.child<QLineEdit>("edtCommand")->setText("update CKTypeTable set ShowOrd=9 where CheckTypeID=1402");
        d.click("btRunSQL");
        QCOMPARE(d.db.scalar("select ShowOrd from CKTypeTable where CheckTypeID=1402").toInt(), 9);
        d.click("btShowID");
        QCOMPARE(d.messages.last(), QStringLiteral("1401"));

        // The offset window opens on the designed template; the current
        // template stays what it was.
        d.ctx.current.select(-1);
        d.click("btPrintMove");
        QCOMPARE(d.ctx.commands, QStringList{"JZDconfig"});
        QCOMPARE(d.ctx.current.takeOpening(), d.w->currentTemplate());
        QCOMPARE(d.ctx.current.id(), -1);
    }

    // Back from the maintenance page with no item chosen: the list has the
    // focus, and a click on an input of the picture selects it without
    // asking for an item first.
    void backFromTheMaintenancePage()
    {
        Design d;
        d.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
        auto *pages = d.child<QTabWidget>("topPanel");
        d.child("ctlX")->setFocus(Qt::TabFocusReason);
        // Switching away from the first page and back moves focus to the list. The next click on
        // the picture then selects its input with no prompt.
        pages->setCurrentIndex(1);
        d.messages.clear();
        pages->setCurrentIndex(0);
        QCOMPARE(QApplication::focusWidget(), d.child("listCtlLabel"));
        QTest::mouseClick(d.child("zdSKR"), Qt::LeftButton);
        QCOMPARE(d.w->currentItem(), d.child("zdSKR"));
        QVERIFY2(d.messages.messages.isEmpty(), qPrintable(d.messages.texts().join('\n')));
    }

    // Switching template inside design mode: nothing current, the new
    // picture's size, the new caption.
    void switchingTemplate()
    {
        Design d;
        d.select(QStringLiteral("寄方单位"));
        // Switching by name loads template 1404. It clears the current item and sizes the window
        // from its picture, 820 wide plus the 110 list.
        d.w->switchTemplate(QStringLiteral("EMS"));
        QCOMPARE(d.w->currentTemplate(), 1404);
        QVERIFY(!d.w->currentItem());
        QCOMPARE(d.status(), QStringLiteral("没有选中调整项目！"));
        QCOMPARE(d.w->windowTitle(), QStringLiteral("快递单设计调整（EMS）-ID=1404"));
        QCOMPARE(d.w->width(), 820 + 110);
        QCOMPARE(d.child<QLineEdit>("zdZYYYQC")->text(), QStringLiteral("EMS"));
    }

    // From the entry window: its template, and its layout afterwards.
    void fromTheEntryWindow()
    {
        test::AppFixture f(false, true);
        auto *entry = f.entry();
        QVERIFY(entry);
        const int before = entry->control("zdHKR")->y();
        bool ran = false;
        // The design button opens the window modally, so the click does not return until it
        // closes. The zero-delay timer runs inside that modal loop to drive the window.
        QTimer::singleShot(0, [&] {
            auto *design = qobject_cast<TfmCheckDesign *>(QApplication::activeModalWidget());
            QVERIFY(design);
            ran = true;
            QCOMPARE(design->currentTemplate(), 1401);
            auto *list = design->findChild<QListWidget *>("listCtlLabel");
            list->setCurrentItem(list->findItems(QStringLiteral("寄方单位"), Qt::MatchExactly).first());
            design->listCtlLabelClick(list);
            design->findChild<QSlider *>("barMM")->setValue(7);
            design->findChild<QPushButton *>("btRunD")->click();
            design->close();   // keeps the change (the recorder answers Yes)
        });
        entry->findChild<QPushButton *>("btDesign")->click();
        QVERIFY(ran);
        // After the window closes, the entry window reloads its layout, so zdHKR sits 7 pixels
        // lower.
        QCOMPARE(entry->control("zdHKR")->y(), before + 7);
    }
};

QTEST_MAIN(TestDesignWindow)
#include "tst_design_window.moc"
