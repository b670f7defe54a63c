// A batch list printed through a real CUPS queue (cups-pdf, set up by the
// cups_queue fixture): one job, one page per receiver.
#include "PdfTools.h"
#include "TestSupport.h"
#include "core/printing/PrintFonts.h"
#include "core/batch/BatchPrinter.h"
#include "core/batch/StandaloneDraft.h"
#include "core/printing/DraftPrintSource.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/PrinterSetupHost.h"
#include "printer/QPrinterDevice.h"
#include "core/storage/Database.h"
#include "core/templates/VisibleControls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

using namespace kdd;

namespace {

// Stub printer setup host that reports KDDTEST as the only installed printer and accepts any setup
// request, so PrintJob never needs a setup dialog.
class Queues : public PrinterSetupHost
{
public:
    QStringList installedPrinters() const override { return {QStringLiteral("KDDTEST")}; }
    Outcome runPrinterSetup() override { return Outcome::Accepted; }
};

} // namespace

class TestBatchSpooler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void threeReceiversThroughTheQueue()
    {
        QPrinterDevice device;
        // Fails instead of skipping when the queue is absent, so a run without the fixture cannot
        // pass silently.
        if (!device.printerNames().contains(QStringLiteral("KDDTEST")))
            QFAIL("print queue KDDTEST missing: the cups_queue fixture (cups-queue.sh start) did not run");
        QVERIFY(device.selectPrinter(QStringLiteral("KDDTEST")));
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "spool");
        PartyRow sender;
        sender.name = QStringLiteral("砚舟文具");
        // The base draft and the visible-field set both come from template 1401; the draft carries
        // the sender and today's date into every page.
        WaybillDraft base = StandaloneDraft::forTemplate(db, tmp.folder(), 1401, sender, QDate::currentDate());
        const VisibleControls visible = VisibleControls::ofTemplate(db, tmp.folder(), 1401);
        QList<Receiver> list;
        for (const char *name : {"东方书店", "西湖书社", "南山文具"}) {
            Receiver r;
            r.name = QString::fromUtf8(name);
            list << r;
        }
        // ReceiverPages pairs the base draft with each receiver in turn; its count() and pages()
        // are what BatchPrinter sends, so three receivers give three pages.
        ReceiverPages pages(base, visible, list, {});
        QStringList messages;
        PrintJobState state;
        Queues queues;
        // The ItemPrinter and PrintJob callbacks both append to messages, so any warning from
        // either fails the emptiness check below and its text appears in the failure.
        ItemPrinter items(db, device, [&](const QString &t, const QString &) { messages << t; });
        DraftPrintSource source(base, visible);
        PrintJob job(state, db, items, queues, source, [&](const JobMessage &m) { messages << m.text; });
        // The process id in the document name lets waitForCupsPdf pick out the PDF this run
        // produced by its title.
        const QString title = QStringLiteral("kddbatch_%1").arg(QCoreApplication::applicationPid());
        job.setDocumentName(title);
        const BatchResult result = BatchPrinter(job, source, state).print(pages.count(), pages.pages());
        QVERIFY2(result.printed(), qPrintable(messages.join('\n')));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));

        const QString pdf = test::waitForCupsPdf(title);
        QVERIFY2(!pdf.isEmpty(), "no PDF from the queue");
        const QString info = test::runTool(QStringLiteral("pdfinfo"), {pdf});
        // Reads the count from pdfinfo's "Pages: N" line; three pages in the single PDF means all
        // receivers went into one job.
        QCOMPARE(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt(), 3);
        // The queue's PostScript path keeps no text encoding, so the pages
        // are told apart by their glyphs: each holds its own receiver.
        QStringList pagesText;
        for (int p = 1; p <= 3; ++p)
            pagesText << test::runTool(QStringLiteral("pdftotext"),
                              {"-f", QString::number(p), "-l", QString::number(p), pdf, "-"})
                             .trimmed();
        QVERIFY(!pagesText.at(0).isEmpty());
        // Only neighbouring pages are compared, and the first is checked for text, which is enough
        // to show that no page repeats the one before it.
        QVERIFY(pagesText.at(0) != pagesText.at(1) && pagesText.at(1) != pagesText.at(2));
        // Deletes the queue's output so PDFs from earlier runs do not accumulate.
        QFile::remove(pdf);
    }
};

QTEST_MAIN(TestBatchSpooler)
#include "tst_batch_spooler.moc"
