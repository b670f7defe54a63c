/*
 * Tests PrintJob, which walks a waybill template's controls and draws each one onto a
 * RecordingPrintDevice, with fakes standing in for the waybill form and printer setup. Bench
 * stores template T with every item in kAllItems on its own row and wires ItemPrinter and PrintJob
 * so that both report into one message list as "caption|text". A page prints by calling
 * PrintPrepare, PrinterTransBegin, SendCheckToPrinter and PrinterTransEnd in that order, and a
 * batch adds NewCheckPage between pages. Tests compare the drawn texts, their positions and the
 * device's document counts.
 */
#include "PrintFixture.h"
#include "TestSupport.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PaperUnits.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/PrinterSetupHost.h"
#include "core/printing/RecordingPrintDevice.h"
#include "core/printing/WaybillSource.h"

#include <QHash>
#include <QSet>
#include <QTest>

using namespace kdd;

namespace {

// The template id every Bench stores; T + 1 has no template row.
const int T = 9201;

// Every control visible and holding its own name, unless told otherwise.
class FakeWaybill : public WaybillSource
{
public:
    // Field values each test can change before printing. Empty sets and lists mean every control
    // is shown and no option or tick box is set.
    int templateId = T;
    QString chooser = QStringLiteral("测试");
    bool revealed = false;
    QHash<QString, QString> texts;
    QSet<QString> hidden;
    QSet<PrintOption> options;
    // Indices of ticked tick boxes. Index n prints "√" at item DEFCHECKn.
    QList<int> ticked;

    int currentTemplateId() const override { return templateId; }
    QString templateChooserText() const override { return chooser; }
    void revealTemplateChooser() override { revealed = true; }
    QString controlText(const QString &name) const override { return texts.value(name, name); }
    bool controlVisible(const QString &name) const override { return !hidden.contains(name); }
    bool optionTicked(PrintOption o) const override { return options.contains(o); }
    QList<int> tickedOptions() const override { return ticked; }
};

// Reports the listed printers, counts how often printer setup runs and returns the scripted
// outcome.
class FakePrinters : public PrinterSetupHost
{
public:
    QStringList printers = {QStringLiteral("Recorder")};
    Outcome outcome = Outcome::Accepted;
    int runs = 0;
    QStringList installedPrinters() const override { return printers; }
    Outcome runPrinterSetup() override
    {
        ++runs;
        return outcome;
    }
};

// Item rows are stored in upper case while the walk's controls (kSender, kReceiver) are spelt in
// mixed case. Items must therefore be found by name regardless of case. Item i sits at 100*i.
const QStringList kAllItems = {
    "ZDHKR", "ZDHKRDZ", "CBFROMSITE", "EDTCOUNTRYFROM", "ZDHKRS", "ZDHKRXS", "ZDHKRDH", "HKRHANDSET",
    "EDTFJRTOWN", "ZDHKRLXR", "ZDHKRYB", "ZDUSERCODE", "ZDSKR", "ZDSKRDZ", "CBDESTSITE", "EDTCOUNTRYDEST",
    "ZDSKRS", "ZDSKRXS", "ZDSKRDH", "SKRHANDSET", "EDTSJRTOWN", "ZDSKRLXR", "ZDSKRYB", "ZDSIGN", "EDTMONEY",
    "EDTAMOUNT", "ZDJEDX1", "DEFCHECK0", "DEFCHECK1", "DEFCHECK2", "ZDNIAN", "ZDYUE", "ZDRI", "ZDTIME",
    "ZDBZ", "ZDWPNR", "ZDDEF1", "ZDDEF2", "ZDDEF3", "ZDDEF4", "ZDDEF5", "EDTWEIGHT"};

struct Bench
{
    test::TempProgramFolder tmp;
    // Declared after tmp so the folder exists before the database opens; members are initialised
    // in declaration order.
    Database db{tmp.folder(), QStringLiteral("job")};
    RecordingPrintDevice device;
    PrintJobState state;
    FakeWaybill waybill;
    FakePrinters printers;
    QStringList messages;
    ItemPrinter items{db, device, [this](const QString &t, const QString &c) { messages << c + '|' + t; }};
    PrintJob job;

    explicit Bench(const WalkPlan &plan = entryWalkPlan())
        : job(state, db, items, printers, waybill, [this](const JobMessage &m) { messages << m.caption + '|' + m.text; },
              plan)
    {
        // Template T is stored under the chooser text "测试", which the FakeWaybill returns by
        // default.
        test::putTemplate(db, T, QStringLiteral("快递单(测试)"), QStringLiteral("测试"));
        // Each item on its own row, 10 mm apart, so the drawn order shows.
        for (int i = 0; i < kAllItems.size(); ++i)
            test::putItem(db, T, {kAllItems.at(i), 100, double(100 * i), 9});
    }

    void printOnePage()
    {
        job.PrintPrepare();
        job.PrinterTransBegin();
        job.SendCheckToPrinter();
        job.PrinterTransEnd();
    }

    QStringList drawn() const
    {
        QStringList out;
        for (const auto &t : device.texts())
            out << t.text;
        return out;
    }
};

// The order the walk draws the sender block in; kReceiver gives the receiver block's order.
const QStringList kSender = {"zdHKR", "zdHkrDZ", "cbFromSite", "edtCountryFrom", "zdHKRS", "zdHKRXS",
                             "zdhkrDH", "hkrHandset", "edtFJRTown", "zdHKRLXR", "zdHKRYB", "zdUserCode"};
const QStringList kReceiver = {"zdSKR", "zdSkrDZ", "cbDestSite", "edtCountryDest", "zdSKRS", "zdSKRXS",
                               "zdskrDH", "skrHandset", "edtSJRTown", "zdSKRLXR", "zdSKRYB"};

} // namespace

class TestPrintJob : public QObject
{
    Q_OBJECT

private slots:
    // Which controls print, in which order, for the entry window's options.
    void walk_data()
    {
        QTest::addColumn<QList<int>>("options");
        QTest::addColumn<QStringList>("expected");
        const QStringList common = {"edtMoney", "edtAmount", "edtWeight", "zdJEDX1", "√", "zdTime", "zdBz", "zdWPNR",
                                    "zdDef1", "zdDef2", "zdDef3", "zdDef4", "zdDef5"};
        // With no options, the sender block, receiver block and common items print. The "√" comes
        // from tick box 1, which prints although defCheck1 is hidden.
        QTest::newRow("all blocks") << QList<int>{} << kSender + kReceiver + common;
        QTest::newRow("sender only") << QList<int>{int(PrintOption::SenderOnly)} << kSender;
        // ReceiverOnly wins over PrintSign and PrintDate: only the receiver block prints.
        QTest::newRow("receiver only, sign and date ignored")
            << QList<int>{int(PrintOption::ReceiverOnly), int(PrintOption::PrintSign), int(PrintOption::PrintDate)}
            << kReceiver;
        // PrintSign adds zdSign ahead of the money fields. PrintDate adds zdNian, zdYue and zdRi
        // ahead of zdTime.
        QTest::newRow("signature and dates")
            << QList<int>{int(PrintOption::PrintSign), int(PrintOption::PrintDate)}
            << kSender + kReceiver
                   + QStringList{"zdSign", "edtMoney", "edtAmount", "edtWeight", "zdJEDX1", "√", "zdNian", "zdYue", "zdRi",
                                 "zdTime", "zdBz", "zdWPNR", "zdDef1", "zdDef2", "zdDef3", "zdDef4", "zdDef5"};
    }

    void walk()
    {
        QFETCH(QList<int>, options);
        QFETCH(QStringList, expected);
        Bench b;
        for (int o : options)
            b.waybill.options.insert(PrintOption(o));
        b.waybill.ticked = {1};
        b.waybill.hidden = {"defCheck1"};   // a tick box prints whatever its visibility
        b.printOnePage();
        QCOMPARE(b.drawn(), expected);
        QVERIFY(b.messages.isEmpty());
        QCOMPARE(b.device.documentsEnded(), 1);
        // printReady is cleared once the document ends, and a single document was ended.
        QVERIFY(!b.state.printReady);
    }

    // Ticked options print "√" at the item named like their box, in order.
    void tickOptions()
    {
        Bench b;
        b.waybill.ticked = {0, 2};
        b.printOnePage();
        QList<int> ys;
        for (const auto &t : b.device.texts())
            if (t.text == QStringLiteral("√"))
                ys << t.y;
        // DEFCHECK0 and DEFCHECK2 are items 27 and 29, so the ticks sit at paper y 2700 and 2900,
        // in tick order.
        QCOMPARE(ys, (QList<int>{int(paperToDevice(100 * kAllItems.indexOf("DEFCHECK0"), 180)),
                                 int(paperToDevice(100 * kAllItems.indexOf("DEFCHECK2"), 180))}));
    }

    void skippedTexts()
    {
        Bench b;
        // The receiver prompt text and whitespace-only text are skipped. Surrounding spaces and
        // the line break are trimmed, so zdHKR draws "公司".
        b.waybill.texts = {{"zdSKR", kReceiverPrompt}, {"zdHKRS", "  \t"}, {"zdHKR", " 公司 \r\n"}};
        b.waybill.hidden = {"zdSKRS"};
        b.waybill.options = {PrintOption::SenderOnly};
        b.printOnePage();
        QCOMPARE(b.drawn().first(), QStringLiteral("公司"));
        QVERIFY(!b.drawn().contains("zdHKRS"));
        // Clears the recorded texts so the second page's drawn list starts fresh.
        b.device.clear();
        b.waybill.options = {PrintOption::ReceiverOnly};
        b.printOnePage();
        QCOMPARE(b.drawn().first(), QStringLiteral("zdSkrDZ"));
        QVERIFY(!b.drawn().contains("zdSKRS"));
    }

    // Lines of a multi-line box print one pitch apart (empty lines leave no
    // gap); "##" breaks where the walk honours it and prints where not.
    void lineBreaks()
    {
        Bench b;
        b.waybill.options = {PrintOption::ReceiverOnly};
        b.waybill.texts = {{"zdSkrDZ", "北京市\r\n\r\n海淀区\r\n中关村"}, {"zdSKR", "甲##乙"}, {"zdSKRS", "甲##乙"}};
        b.printOnePage();
        const QStringList drawn = b.drawn();
        // The receiver walk is zdSKR, zdSkrDZ, cbDestSite, edtCountryDest, zdSKRS. zdSKR splits at
        // "##", the address drops its empty line, and zdSKRS keeps "甲##乙" at index 7 after
        // edtCountryDest.
        QCOMPARE(drawn.mid(0, 6), QStringList({"甲", "乙", "北京市", "海淀区", "中关村", "cbDestSite"}));
        QCOMPARE(drawn.at(7), QStringLiteral("甲##乙"));
        const auto &t = b.device.texts();
        const int top = 100 * kAllItems.indexOf("ZDSKRDZ");
        // The address item is 13, so top is 1300 and its lines fall at 1300, 1331 and 1362. The
        // empty line adds no gap.
        for (int j = 0; j < 3; ++j)   // 9 points: 3.1 mm
            QCOMPARE(t.at(2 + j).y, int(paperToDevice(top + 31 * j, 180)));
    }

    void orientation_data()
    {
        // HVPrint value in the template row. Only 1 gives landscape; 0, empty, 2 and text give
        // portrait.
        QTest::addColumn<QVariant>("hvPrint");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("2") << QVariant(2) << false;
        QTest::newRow("text") << QVariant(QStringLiteral("横向")) << false;
    }

    void orientation()
    {
        QFETCH(QVariant, hvPrint);
        QFETCH(bool, landscape);
        Bench b;
        // The device starts in the opposite orientation, so PrintPrepare must set it in both
        // directions.
        b.device.setOrientation(landscape ? PageOrientation::Portrait : PageOrientation::Landscape);
        b.db.execCommand("update CKTypeTable set HVPrint=? where CheckTypeID=?", {hvPrint, T});
        b.job.PrintPrepare();
        QVERIFY(b.state.printReady);
        QCOMPARE(b.device.orientation() == PageOrientation::Landscape, landscape);
    }

    // Every refused preparation: its message, not ready, nothing printed.
    void refusedPreparation_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no template chosen") << "chooser" << "提示|请选择快递单的类型!";
        QTest::newRow("no printer") << "printers" << "错误|你需要安装打印机才能打印！";
        // Template id T + 1 has no template row; the quoted name in the message is empty.
        QTest::newRow("template row missing") << "row" << "提示|Err:\"\"没有进行初始化，无法取得整体打印偏移量！";
        QTest::newRow("database error") << "database" << "提示|Err:数据库连接错误，无法取得整体打印偏移量！";
        // A cancelled printer setup, or one that ends with no printers, stops the job without any
        // message.
        QTest::newRow("set-up cancelled") << "cancel" << "";
        QTest::newRow("no printer after refresh") << "refresh" << "";
    }

    void refusedPreparation()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        Bench b;
        // Printer setup only runs when popPrinterSetup is set, so only the two set-up faults need
        // it.
        b.state.popPrinterSetup = fault == "cancel" || fault == "refresh";
        if (fault == "chooser")
            b.waybill.chooser.clear();
        else if (fault == "printers")
            b.printers.printers.clear();
        else if (fault == "row")
            b.waybill.templateId = T + 1;
        else if (fault == "database")
            b.db.execCommand("alter table CKTypeTable rename to Gone");
        else if (fault == "cancel")
            b.printers.outcome = PrinterSetupHost::Outcome::Cancelled;
        else if (fault == "refresh")
            b.printers.outcome = PrinterSetupHost::Outcome::NoPrinters;
        b.printOnePage();
        QCOMPARE(b.messages, message.isEmpty() ? QStringList{} : QStringList{message});
        QVERIFY(!b.state.printReady);
        QCOMPARE(b.device.documentsEnded(), 0);
        QVERIFY(b.device.texts().isEmpty());
        // The template chooser is revealed only when no template is chosen.
        QCOMPARE(b.waybill.revealed, fault == "chooser");
    }

    // The dialog that cannot open has told the user already; the job prints.
    void setupDialogUnavailableStillPrints()
    {
        Bench b;
        b.state.popPrinterSetup = true;
        // CannotOpen: setup runs once and printing still goes ahead.
        b.printers.outcome = PrinterSetupHost::Outcome::CannotOpen;
        b.printOnePage();
        QCOMPARE(b.printers.runs, 1);
        QCOMPARE(b.device.documentsEnded(), 1);
        QVERIFY(!b.device.texts().isEmpty());
    }

    // Batch print: one document, one page per receiver, offsets read once
    // per job, item rows read as each item prints.
    void batchOfTwentyIsOneDocument()
    {
        Bench b;
        // With offsets -30 and 20, each page's items move by those amounts. xMove and yMove report
        // the offsets read for the job.
        b.db.execCommand("update CKTypeTable set XMove=-30, YMove=20 where CheckTypeID=?", {T});
        b.waybill.options = {PrintOption::ReceiverOnly};
        b.job.PrintPrepare();
        b.job.PrinterTransBegin();
        for (int i = 0; i < 20; ++i) {
            b.waybill.texts["zdSKR"] = QString::number(i);
            b.job.SendCheckToPrinter();
            if (i < 19)
                b.job.NewCheckPage();
        }
        b.job.PrinterTransEnd();
        QCOMPARE(b.device.documentsEnded(), 1);
        QCOMPARE(b.device.pages(), 20);
        QCOMPARE(b.job.xMove(), -30);
        QCOMPARE(b.job.yMove(), 20);
        // The last kReceiver.size() texts are the final page's receiver block, which starts with
        // zdSKR. That page is page 19, and its y is 1200 + 20 = 1220 paper units.
        const auto &last = b.device.texts().at(b.device.texts().size() - kReceiver.size());
        QCOMPARE(last.page, 19);
        QCOMPARE(last.text, QStringLiteral("19"));
        QCOMPARE(last.y, int(paperToDevice(100 * kAllItems.indexOf("ZDSKR") + 20, 180)));
    }

    // Without PrintPrepare, the later steps start no document and report nothing.
    void notReadyStepsDoNothing()
    {
        Bench b;
        b.job.PrinterTransBegin();
        b.job.SendCheckToPrinter();
        b.job.NewCheckPage();
        b.job.PrinterTransEnd();
        QVERIFY(!b.device.isPrinting());
        QCOMPARE(b.device.documentsEnded(), 0);
        QVERIFY(b.messages.isEmpty());
    }

    // One item's failure is told and the walk goes on.
    void itemFailureDoesNotStopWalk()
    {
        Bench b;
        // A non-numeric FitParam makes item ZDSKRYB fail. Its message names the item, and the
        // other 10 receiver controls still draw.
        b.db.execCommand("update ckControl set FitParam='abc' where CheckTypeID=? and CtlName='ZDSKRYB'", {T});
        b.waybill.options = {PrintOption::ReceiverOnly};
        b.printOnePage();
        QCOMPARE(b.messages, QStringList{"错误|打印ZDSKRYB出现错误！"});
        QCOMPARE(b.drawn().size(), kReceiver.size() - 1);
        QCOMPARE(b.device.documentsEnded(), 1);
    }

    void abortAbandonsDocument()
    {
        Bench b;
        b.job.PrintPrepare();
        b.job.PrinterTransBegin();
        // Aborting after the transaction begins counts one aborted document and no ended one.
        b.job.AbortPrint();
        QVERIFY(!b.device.isPrinting());
        QCOMPARE(b.device.documentsAborted(), 1);
        QCOMPARE(b.device.documentsEnded(), 0);
    }

    // Design mode's test page: labels of every item, its own order and
    // rules; the entry window's options do not apply.
    void designTestPage()
    {
        // Under the design plan, hidden controls still print except zdSKRS, and SenderOnly is
        // ignored. "##" stays in the text while a line break splits it. edtWeight, zdSign and
        // zdNian print without options, but zdJEDX1 does not.
        Bench b(designTestPagePlan());
        b.waybill.options = {PrintOption::SenderOnly};
        b.waybill.hidden = {"zdHKR", "zdHkrDZ", "zdSkrDZ", "zdSKR", "zdSKRS"};
        b.waybill.texts = {{"zdHKR", "寄方##单位"}, {"zdSkrDZ", "收件方\n地址"}};
        b.printOnePage();
        const QStringList drawn = b.drawn();
        QCOMPARE(drawn.mid(0, 3), QStringList({"寄方##单位", "zdHkrDZ", "cbFromSite"}));
        QVERIFY(drawn.contains("zdSKR"));
        QVERIFY(!drawn.contains("zdSKRS"));
        QVERIFY(drawn.contains("收件方") && drawn.contains("地址"));
        QVERIFY(drawn.contains("edtWeight") && drawn.contains("zdSign") && drawn.contains("zdNian"));
        QVERIFY(!drawn.contains("zdJEDX1"));
    }
};

QTEST_GUILESS_MAIN(TestPrintJob)
#include "tst_printjob.moc"
