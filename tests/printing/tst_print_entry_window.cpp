// The entry window printing on a queue through a scheduler that answers
// from a script: an accepted job's name in the main window's status bar and
// in the print log; a refused job is an error with the scheduler's reason,
// and "打印并保存" then leaves the waybill unsaved on screen.
#include "AppFixture.h"
#include "core/printing/PrintLog.h"
#include "core/printing/PrintScheduler.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/templates/FormNumberStore.h"
#include "printer/QPrinterDevice.h"

#include <QLabel>
#include <QPushButton>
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
};

QTEST_MAIN(TestPrintEntryWindow)
#include "tst_print_entry_window.moc"
