/*
 * Drives the main window with its outside dependencies replaced. init gives each test a
 * WindowServices whose entry window is a FakeEntry that counts print presses, with two installed
 * printers and no network. Each test hands these services to Tfm_Main through test::forwardingTo,
 * so values assigned to services after construction still reach the window, as printerCommand and
 * sidePanelAndClock rely on. Each test builds a scratch program folder, edits its configtable
 * through Database where needed, and calls FormCreate first. It then reads back menu state, status
 * panes, stored options and the texts a MessageRecorder caught in place of real message boxes.
 */
#include "AppFixture.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "ui/services/EntryDocument.h"
#include "core/entry/WaybillDraft.h"
#include "core/templates/VisibleControls.h"
#include "ui/app/MainMDI.h"
#include "ui/app/SidePanel.h"
#include "core/storage/Database.h"
#include "core/util/IniFile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace kdd;
using namespace kdd::ui;

namespace {

// Stands in for the entry window: counts the presses of its print buttons.
class FakeEntry : public QWidget, public EntryDocument
{
public:
    // Counters read by printCommandsNeedAnEntryWindow; each press method only increments its own,
    // so a count equals how many commands reached that method.
    int single = 0, batch = 0, copies = 0;
    void pressSinglePrint() override { ++single; }
    void pressBatchPrint() override { ++batch; }
    void pressCopiesPrint() override { ++copies; }
    const WaybillDraft &draft() override { return m_draft; }
    VisibleControls visibleControls() const override { return {}; }
    void edit(const DraftChange &change) override { change(m_draft, {}); }
    int currentTemplate() const override { return m_draft.templateId(); }
    void revealTemplateChooser() override {}
    bool openSavedWaybill(int) override { return false; }

private:
    WaybillDraft m_draft;
};

// Gives each data row a known start: the old row is always deleted, and a null value leaves no row
// at all, which is the "missing" case. The Database closes at scope end, before the window is
// built.
void setNeedLogin(const ProgramFolder &folder, const QVariant &value)
{
    Database db(folder, "setup");
    db.execCommand("delete from configtable where cname='进入系统需验证'");
    if (!value.isNull())
        db.execCommand("insert into configtable (cname, cvalue) values ('进入系统需验证', ?)", {value});
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so a printer list or network answer that one test assigns
    // never carries into the next.
    void init()
    {
        services = WindowServices();
        services.entryWindow = [](AppContext &) { return new FakeEntry; };
        services.installedPrinters = [] { return QStringList{"PDF", "EPSON LQ-630K"}; };
        services.internetAvailable = [] { return false; };
    }

    // "yes" and "1" both show the login panel; "no" and "0" open the entry window at start; a
    // missing row or an unrecognised value does neither.
    void needLoginDecidesTheStart_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("loginPanel");
        QTest::addColumn<bool>("entryOpens");
        QTest::newRow("yes") << QVariant("yes") << true << false;
        QTest::newRow("1") << QVariant("1") << true << false;
        QTest::newRow("no") << QVariant("no") << false << true;
        QTest::newRow("0") << QVariant("0") << false << true;
        QTest::newRow("missing") << QVariant() << false << false;
        QTest::newRow("other") << QVariant("maybe") << false << false;
    }

    void needLoginDecidesTheStart()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, loginPanel);
        QFETCH(bool, entryOpens);
        test::TempProgramFolder tmp;
        setNeedLogin(tmp.folder(), value);
        test::MessageRecorder messages;
        Tfm_Main w(tmp.folder(), test::forwardingTo(services), false);
        QVERIFY(w.FormCreate());
        QCOMPARE(w.isLoginPanelVisible(), loginPanel);
        QCOMPARE(w.options().entryOpensAtStart(), entryOpens);
        const QList<QAction *> menus = w.menuBar()->actions();
        // Six top-level menus: the first five follow the login panel and are disabled while it
        // shows, and the sixth stays enabled in every row.
        QCOMPARE(menus.size(), 6);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(menus.at(i)->isEnabled(), !loginPanel);
        QVERIFY(menus.at(5)->isEnabled());          // help stays available
        // Only for the missing row is the status text in pane 0 checked.
        if (value.isNull())
            QCOMPARE(w.statusText(0), QStringLiteral("参数未找到！进入系统需验证"));
        // With the login panel showing, the entry window does not open.
        QCOMPARE(w.m_new_kddClick(), !loginPanel);
        // No row, including the missing and the unrecognised value, raises a message box.
        QVERIFY(messages.messages.isEmpty());
    }

    void onlyOneEntryWindow()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        Tfm_Main w(tmp.folder(), test::forwardingTo(services), false);
        QVERIFY(w.FormCreate());
        // The print menu item follows the entry window: off before it opens, on after, and off
        // again once it is closed.
        QVERIFY(!w.action("mPrint")->isEnabled());
        QVERIFY(w.m_new_kddClick());
        QVERIFY(w.action("mPrint")->isEnabled());
        // A second new-entry click while one is open is refused and returns false, with exactly
        // one notice and its caption.
        QVERIFY(!w.m_new_kddClick());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("请先关闭打开的单据！")});
        QCOMPARE(messages.messages.first().caption, QStringLiteral("提示"));

        w.closeAllDocuments();
        // QTRY_ polls while processing events, since the close may not be complete until queued
        // events run; afterwards the current template is back to -1 and a new entry window may
        // open.
        QTRY_VERIFY(!w.action("mPrint")->isEnabled());
        QTRY_COMPARE(w.currentTemplate().id(), -1);
        QVERIFY(w.m_new_kddClick());
    }

    void printCommandsNeedAnEntryWindow()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        Tfm_Main w(tmp.folder(), test::forwardingTo(services), false);
        QVERIFY(w.FormCreate());
        w.action("mPrintSigle")->trigger();
        w.action("mPrintMultiS")->trigger();
        w.action("mPrintMultiF")->trigger();
        // With no entry window all three commands only warn; the third, for copies, has its own
        // wording.
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("没有填开单据，打印什么呢？"),
                                                QStringLiteral("没有填开单据，打印什么呢？"),
                                                QStringLiteral("还没有填开单据呢，打印什么呢？")}));

        QVERIFY(w.m_new_kddClick());
        auto *entry = dynamic_cast<FakeEntry *>(w.entryWindow());
        QVERIFY(entry);
        w.action("mPrintSigle")->trigger();
        w.action("mPrintMultiS")->trigger();
        w.action("mPrintMultiF")->trigger();
        w.findChild<QToolButton *>("tbtPrint")->click();
        // Single counts 2 because the tbtPrint tool button reaches the same single press as
        // mPrintSigle; batch and copies each got one trigger.
        QCOMPARE(entry->single, 2);
        QCOMPARE(entry->batch, 1);
        QCOMPARE(entry->copies, 1);
    }

    void switchingAnOptionCreatesItsRow()
    {
        test::TempProgramFolder tmp;
        {
            Database db(tmp.folder(), "setup");
            // With the row deleted first, the first toggle has to create it.
            db.execCommand("delete from configtable where cname='启用默认寄件人'");
        }
        test::MessageRecorder messages;
        Tfm_Main w(tmp.folder(), test::forwardingTo(services), false);
        QVERIFY(w.FormCreate());
        QAction *item = w.action("mUseDefaultCPR");
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(w.options().useDefaultSender);
        Database db(tmp.folder(), "check");
        // The choice is stored as the text yes or no.
        QCOMPARE(db.scalar("select cvalue from configtable where cname='启用默认寄件人'").toString(), QStringLiteral("yes"));
        item->trigger();
        QVERIFY(!item->isChecked());
        QCOMPARE(db.scalar("select cvalue from configtable where cname='启用默认寄件人'").toString(), QStringLiteral("no"));
        // Toggling twice updates the created row instead of adding a second one.
        QCOMPARE(db.scalar("select count(*) from configtable where cname='启用默认寄件人'").toInt(), 1);

        // "1" in the database shows as on, like "yes".
        db.execCommand("update configtable set cvalue='1' where cname='打印前弹出打印机设置'");
        // LoadSysParam rereads the table after the direct update, so both the menu check mark and
        // popPrinterSetup show "1" as on.
        w.LoadSysParam();
        QVERIFY(w.action("mPopPrint")->isChecked());
        QVERIFY(w.popPrinterSetup());
    }

    void billPrinterIgnoresLetterCase()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        Tfm_Main w(tmp.folder(), test::forwardingTo(services), false);
        QVERIFY(w.FormCreate());
        // The stored name differs from the installed one only in letter case; setDefaultPrinter
        // matches it, reports the installed spelling and shows no message.
        w.setConfigByname("defaultprinter", "epson lq-630k");
        w.setDefaultPrinter();
        QCOMPARE(w.currentPrinterName(), QStringLiteral("EPSON LQ-630K"));
        QVERIFY(messages.messages.isEmpty());

        // No stored bill printer and several installed: the user is told.
        w.setConfigByname("defaultprinter", "");
        // An empty stored name with two printers installed leaves no single choice, so a notice is
        // shown.
        w.setDefaultPrinter();
        QVERIFY(messages.last().startsWith(QStringLiteral("没有设置默认的票据打印机！")));
    }

    void printerCommand()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        Tfm_Main w(tmp.folder(), test::forwardingTo(services), false);
        QVERIFY(w.FormCreate());
        // The lambda captures answer by reference, so each PrinterConfigClick sees the value set
        // just before it: 1 makes printing ready, 0 clears it, and -1 shows an error and leaves
        // the flag as it was, which setPrintReady(true) sets up to show.
        int answer = 1;
        services.printerSetupDialog = [&](QPrinter &, QWidget *) { return answer; };
        w.PrinterConfigClick();
        QVERIFY(w.printReady());
        answer = 0;
        w.PrinterConfigClick();
        QVERIFY(!w.printReady());
        answer = -1;
        w.setPrintReady(true);
        w.PrinterConfigClick();
        QVERIFY(w.printReady());
        QCOMPARE(messages.last(), QStringLiteral("打开打印机设置对话框出错，请确认打印机是否可用！"));

        // With no printers installed the click ends in its own notice, not the dialog error.
        services.installedPrinters = [] { return QStringList(); };
        w.PrinterConfigClick();
        QCOMPARE(messages.last(), QStringLiteral("没有检测到任何打印机驱动，无法设置！"));
    }

    void sidePanelAndClock()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        Tfm_Main w(tmp.folder(), test::forwardingTo(services), false);
        QVERIFY(w.FormCreate());
        // At an 800-pixel screen width the side panel is collapsed to its fixed collapsed width.
        w.fitSidePanelToScreen(800);
        QVERIFY(w.sidePanel()->isCollapsed());
        QCOMPARE(w.sidePanel()->width(), SidePanel::CollapsedWidth);

        // Network reported up and template 1401 selected before the ticks, so after them pane 2
        // shows the time, the side panel address carries defaultkdd=1401, and getINIConfigByname
        // returns that same address.
        services.internetAvailable = [] { return true; };
        w.currentTemplate().select(1401);
        for (int i = 0; i < 16; ++i)
            w.clockTick();
        QVERIFY(w.statusText(2).startsWith(QStringLiteral(" 当前时间：")));
        const QString address = w.sidePanel()->currentAddress();
        QVERIFY(address.endsWith(QStringLiteral("/service.htm?defaultkdd=1401&version=9.2.7")));
        QCOMPARE(w.getINIConfigByname(), address);
    }

    void exitAsksFirst()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        Tfm_Main w(tmp.folder(), test::forwardingTo(services), false);
        QVERIFY(w.FormCreate());
        QSignalSpy ended(&w, &Tfm_Main::programEndRequested);
        // Answers are used in order: the first confirmation is declined and no end signal is sent;
        // the second is accepted and the signal is sent once.
        messages.answers = {false, true};
        w.action("ExitSystem")->trigger();
        QCOMPARE(ended.count(), 0);
        w.action("ExitSystem")->trigger();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(messages.messages.first().text, QStringLiteral("   真的要退出快递打印系统吗？   "));
        QCOMPARE(messages.messages.first().caption, QStringLiteral("确认"));
    }

    void alertShowsNothingWithoutCaption()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        Tfm_Main w(tmp.folder(), test::forwardingTo(services), false);
        // An empty caption makes alert return false without recording a message or using up an
        // answer.
        QVERIFY(!w.alert("x", "", true));
        QVERIFY(messages.messages.isEmpty());
        messages.answers = {false};
        QVERIFY(!w.alert("x", "提示", true));
        // Here alert returns true although the answer list is already used up; both captioned
        // calls are recorded.
        QVERIFY(w.alert("y", "提示", false));
        QCOMPARE(messages.messages.size(), 2);
    }

    void refusesToRunFromTemporaryFolder()
    {
        test::TempProgramFolder tmp;       // lives under the system temp folder
        test::MessageRecorder messages;
        // The last constructor argument turns the temporary-folder check on; the other tests pass
        // false because their scratch folders sit under the system temp folder too.
        Tfm_Main w(tmp.folder(), test::forwardingTo(services), true);
        QVERIFY(!w.FormCreate());
        QVERIFY(messages.last().startsWith(QStringLiteral("请不要从压缩包中直接运行软件")));
    }

private:
    // What the main window under test is given; the tests change it.
    WindowServices services;
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
