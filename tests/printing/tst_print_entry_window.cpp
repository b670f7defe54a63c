// The entry window printing on a queue through a scheduler that answers
// from a script: an accepted job's name in the main window's status bar and
// in the print log; a refused job is an error with the scheduler's reason,
// and "打印并保存" then leaves the waybill unsaved on screen.
#include "AppFixture.h"
#include "core/batch/ReceiverList.h"
#include "core/history/HistoryFilter.h"
#include "core/history/HistorySearch.h"
#include "core/printing/PrintLog.h"
#include "core/printing/PrintScheduler.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/storage/Settings.h"
#include "core/templates/FormNumberStore.h"
#include "printer/QPrinterDevice.h"
#include "ui/entry/MultiPrintF.h"
#include "ui/entry/MutiPrint.h"

#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

using namespace kdd;
using namespace kdd::ui;

namespace {

class ScriptedScheduler : public PrintScheduler
{
public:
    QString refuseWith;
    int submitted = 0;
    ScheduledJob submit(const SpoolDocument &d, const KeepGoing &) override
    {
        if (!refuseWith.isEmpty())
            throw SchedulerError(refuseWith);
        ++submitted;
        return {d.printer, 41 + submitted, d.pages, {}, {}};
    }
    JobStatus status(const ScheduledJob &) override { return {}; }
    JobStatus cancel(const ScheduledJob &) override { return {}; }
};

struct Fixture : test::AppFixture
{
    std::shared_ptr<ScriptedScheduler> scheduler = std::make_shared<ScriptedScheduler>();

    Fixture() : AppFixture(false, false)
    {
        SchemaUpgrade::run(tmp.folder().dataFile());
        main->printEngine().printerSetup().setPrinterLister([] { return QStringList{QStringLiteral("KDDTEST")}; });
        main->refreshPrinterList();
        QPrinterDevice &device = main->printEngine().device();
        device.setScheduler(scheduler);
        QVERIFY(device.selectPrinter(QStringLiteral("KDDTEST")));
        QVERIFY(main->m_new_kddClick());
        entry()->setControlText(QStringLiteral("zdSKR"), QStringLiteral("收方乙公司"));
    }

    void click(const char *button) { entry()->findChild<QPushButton *>(QString::fromLatin1(button))->click(); }
    int rows() const
    {
        Database db(tmp.folder(), "count");
        return db.scalar("select count(*) from dataKDDTable").toInt();
    }
    QList<PrintLogEntry> log() const
    {
        Database db(tmp.folder(), "log");
        return PrintLog(db).recent();
    }
};

} // namespace

class TestPrintEntryWindow : public QObject
{
    Q_OBJECT

private slots:
    void acceptedJobIsNamedAndLogged()
    {
        Fixture f;
        f.click("printbutton");
        QCOMPARE(f.scheduler->submitted, 1);
        QCOMPARE(f.main->statusBar()->findChildren<QLabel *>().first()->text(),
                 QStringLiteral("已送出打印任务 KDDTEST-42（1 页）"));
        const QList<PrintLogEntry> log = f.log();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().kind, PrintKind::Single);
        QCOMPARE(log.first().templateName, QStringLiteral("顺丰速运"));
        Database db(f.tmp.folder(), "pages");
        QCOMPARE(PrintLog(db).pages(log.first().id).first().name, QStringLiteral("收方乙公司"));
    }

    void refusedJobIsAnErrorAndPrintAndSaveStops()
    {
        Fixture f;
        f.scheduler->refuseWith = QStringLiteral("目标“KDDTEST”不接受任务。");
        const int before = f.rows();
        f.click("btPrintAndSave");
        QVERIFY2(f.messages.last().contains(QStringLiteral("没有接受打印任务"))
                     && f.messages.last().contains(f.scheduler->refuseWith),
                 qPrintable(f.messages.last()));
        QCOMPARE(f.rows(), before);
        QCOMPARE(f.entry()->controlText(QStringLiteral("zdSKR")), QStringLiteral("收方乙公司"));
        QCOMPARE(f.log().first().state, PrintLogEntry::State::Refused);
    }

    // An empty number box takes the template's next number; only a form
    // the scheduler accepted moves the next number on, and the log keeps
    // the number of the page. A typed number that breaks the rule is
    // printed only when the seller says so.
    void formNumbersFollowThePrintedForms()
    {
        Fixture f;
        const int id = f.entry()->draft().templateId();
        const auto next = [&] {
            Database db(f.tmp.folder(), "numbers");
            return FormNumberStore(db).setting(id).next;
        };
        {
            Database db(f.tmp.folder(), "numbers");
            QVERIFY(FormNumberStore(db).save(id, {FormNumbering::Plain, QStringLiteral("000123456789"), {}}));
        }
        f.click("printbutton");
        QCOMPARE(f.entry()->controlText(QStringLiteral("zdPJBH")), QStringLiteral("000123456789"));
        QCOMPARE(next(), QStringLiteral("000123456790"));
        {
            Database db(f.tmp.folder(), "pages");
            QCOMPARE(PrintLog(db).pages(f.log().first().id).first().formNumber, QStringLiteral("000123456789"));
        }

        // Refused: the box shows the number, which stays the next one.
        f.entry()->setControlText(QStringLiteral("zdPJBH"), QString());
        f.scheduler->refuseWith = QStringLiteral("目标“KDDTEST”不接受任务。");
        f.click("printbutton");
        QCOMPARE(f.entry()->controlText(QStringLiteral("zdPJBH")), QStringLiteral("000123456790"));
        QCOMPARE(next(), QStringLiteral("000123456790"));

        // A number of another shape: asked, and "否" prints nothing.
        f.scheduler->refuseWith.clear();
        f.messages.clear();
        f.entry()->setControlText(QStringLiteral("zdPJBH"), QStringLiteral("SF12"));
        f.messages.answers << false;
        const int submitted = f.scheduler->submitted;
        f.click("printbutton");
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.messages.messages.first().question);
        QCOMPARE(f.scheduler->submitted, submitted);
        QCOMPARE(next(), QStringLiteral("000123456790"));
    }

    // A batch on a numbering template: the window shows the range before
    // printing, each page takes the next number (kept in the print log)
    // and the accepted pages move the next number on; with "记入历史单"
    // they are saved waybills with their numbers, orders and buyers, which
    // the log's pages name. A refused job uses no number and saves nothing;
    // a pad too short for the list prints nothing.
    void batchPagesTakeNumbersAndGoIntoTheHistory()
    {
        Fixture f;
        const int id = f.entry()->draft().templateId();
        Database db(f.tmp.folder(), "check");
        QVERIFY(FormNumberStore(db).save(id, {FormNumbering::Plain, QStringLiteral("000123456789"), {}}));
        QList<Receiver> list;
        for (int i = 1; i <= 3; ++i) {
            Receiver r;
            r.name = QStringLiteral("网店买家%1").arg(i);
            r.contact = QStringLiteral("买家%1").arg(i);
            r.orderNumber = QStringLiteral("T2026%1").arg(i);
            r.memberName = QStringLiteral("tb_buyer%1").arg(i);
            r.group = QStringLiteral("网店");
            list << r;
        }
        ReceiverList(db).add(list);
        const int rowsBefore = f.rows();

        f.click("btMultiPrintS");
        auto *w = f.main->findChild<TfrmMutiPrint *>();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->formNumbersText(), QStringLiteral("本批单号：000123456789 – 000123456791"));
        auto *record = w->findChild<QCheckBox *>(QStringLiteral("ckRecordHistory"));
        QCOMPARE(record->text(), QStringLiteral("记入历史单"));
        QVERIFY(!record->isChecked());
        record->click();
        QCOMPARE(Settings(db).value(QStringLiteral("ckRecordHistory")), std::optional<QString>(QStringLiteral("checked")));

        w->btStartPrintClick();
        QVERIFY2(w->lastResult().printed(), qPrintable(f.messages.texts().join('\n')));
        QCOMPARE(FormNumberStore(db).setting(id).next, QStringLiteral("000123456792"));
        const QList<PrintLogPage> pages = PrintLog(db).pages(w->lastResult().logId);
        QCOMPARE(pages.size(), 3);
        QCOMPARE(f.rows(), rowsBefore + 3);
        // The list's order is the grid's; each page's number, order and
        // buyer went together into its saved waybill.
        for (const PrintLogPage &p : pages) {
            QVERIFY(p.waybillId > 0);
            RowSet row = db.openQuery(
                "select 快递单号, 订单号, 会员名, 收件单位, 票据标题 from dataKDDTable where 流水号=?", {p.waybillId});
            QCOMPARE(row.text("快递单号"), p.formNumber);
            QCOMPARE(row.text("收件单位"), p.name);
            const QString n = p.name.right(1);
            QCOMPARE(row.text("订单号"), QStringLiteral("T2026") + n);
            QCOMPARE(row.text("会员名"), QStringLiteral("tb_buyer") + n);
            QCOMPARE(row.text("票据标题"), QStringLiteral("顺丰速运"));
        }
        QCOMPARE(pages.first().formNumber, QStringLiteral("000123456789"));
        QCOMPARE(pages.last().formNumber, QStringLiteral("000123456791"));
        // The history finds them as any saved waybill: by number, by receiver.
        HistoryFilter byNumber;
        byNumber.number = QStringLiteral("000123456790");
        byNumber.exact = true;
        QCOMPARE(HistorySearch(db).count(buildHistoryConditions(byNumber)), 1);
        HistoryFilter byReceiver;
        byReceiver.receiver = QStringLiteral("网店买家");
        QCOMPARE(HistorySearch(db).count(buildHistoryConditions(byReceiver)), 3);

        // Refused: nothing used, nothing saved.
        f.scheduler->refuseWith = QStringLiteral("目标“KDDTEST”不接受任务。");
        w->btStartPrintClick();
        QVERIFY(!w->lastResult().printed());
        QCOMPARE(FormNumberStore(db).setting(id).next, QStringLiteral("000123456792"));
        QCOMPARE(f.rows(), rowsBefore + 3);

        // Two forms left on the pad, three receivers: nothing is sent.
        f.scheduler->refuseWith.clear();
        QVERIFY(FormNumberStore(db).save(id, {FormNumbering::Plain, QStringLiteral("000123456792"),
                                              QStringLiteral("000123456793")}));
        const int submitted = f.scheduler->submitted;
        f.messages.clear();
        w->btStartPrintClick();
        QCOMPARE(f.scheduler->submitted, submitted);
        QVERIFY2(f.messages.last().contains(QStringLiteral("只剩 2 张")), qPrintable(f.messages.last()));
        QCOMPARE(f.rows(), rowsBefore + 3);
    }

    // Copies go onto consecutive forms, the range shown, and move the next
    // number on by the copies accepted.
    void copiesTakeConsecutiveNumbers()
    {
        Fixture f;
        const int id = f.entry()->draft().templateId();
        Database db(f.tmp.folder(), "check");
        QVERIFY(FormNumberStore(db).save(id, {FormNumbering::S10, QStringLiteral("RA473124829CN"), {}}));
        f.click("btMultiPrintF");
        auto *w = f.main->findChild<TfrmMutiPrintF *>();
        QVERIFY(w);
        w->setCount(2);
        w->btStartClick();
        QVERIFY2(w->lastResult().printed(), qPrintable(f.messages.texts().join('\n')));
        QCOMPARE(w->formNumbersText(), QStringLiteral("本批单号：RA473124829CN – RA473124832CN"));
        const QList<PrintLogPage> pages = PrintLog(db).pages(w->lastResult().logId);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(1).formNumber, QStringLiteral("RA473124832CN"));
        QCOMPARE(FormNumberStore(db).setting(id).next, FormNumberRule(FormNumbering::S10).advance(QStringLiteral("RA473124832CN"), 1).value());
        QCOMPARE(f.log().first().kind, PrintKind::Copies);
    }
};

QTEST_MAIN(TestPrintEntryWindow)
#include "tst_print_entry_window.moc"
