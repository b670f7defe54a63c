// The preview's picture of a real print queue's sheet (a cups-pdf queue with
// unprintable margins, set up by the cups_queue fixture) is the sheet a
// document on that queue gets.

#include "core/printing/PrinterPage.h"
#include "printer/QPrinterDevice.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QPageLayout>
#include <QTest>

#include <cmath>

using namespace kdd;

namespace {

// cups-pdf writes <HOME>/PDF/<title>…-job_<n>.pdf a moment after the job:
// the blank page goes once it is there.
void removeWhenPrinted(const QString &title)
{
    const QDir dir(QDir::homePath() + QStringLiteral("/PDF"));
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const QStringList found = dir.entryList({title + QStringLiteral("*")}, QDir::Files);
        if (!found.isEmpty()) {
            QThread::msleep(500);
            for (const QString &f : found)
                QFile::remove(dir.filePath(f));
            return;
        }
        QThread::msleep(250);
    }
}

} // namespace

class TestPreviewPrinter : public QObject
{
    Q_OBJECT

private slots:
    void sheetOfAQueueWithMargins_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }

    void sheetOfAQueueWithMargins()
    {
        QFETCH(bool, landscape);
        QPrinterDevice device;
        if (!device.selectPrinter(QStringLiteral("KDDTESTM")))
            QFAIL("print queue KDDTESTM missing: the cups_queue fixture (cups-queue.sh start) did not run");
        const PageOrientation o = landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
        const PrinterPage page = device.printerPage(o);
        QCOMPARE(page.printerName, QStringLiteral("KDDTESTM"));
        QCOMPARE(page.orientation, o);
        QCOMPARE(std::lround(page.width), landscape ? 2970L : 2100L);
        QCOMPARE(std::lround(page.height), landscape ? 2100L : 2970L);

        // What the engine reads of the printer in that orientation...
        device.setOrientation(o);
        QCOMPARE(page.dpiX, device.dpiX());
        QCOMPARE(page.dpiY, device.dpiY());
        QCOMPARE(page.physicalOffsetY, device.physicalOffsetY());
        // ...and where a document's drawing origin sits on the paper.
        const QString title = QStringLiteral("kddtest_preview_origin_%1_%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(landscape ? "l" : "p");
        device.beginDocument(title);
        QPageLayout layout = device.printer().pageLayout();
        device.endDocument();
        removeWhenPrinted(title);
        layout.setUnits(QPageLayout::Point);
        const double res = device.printer().resolution();
        QCOMPARE(page.physicalOffsetX, int(std::lround(layout.margins().left() * res / 72)));
        QCOMPARE(page.physicalOffsetY, int(std::lround(layout.margins().top() * res / 72)));
        const QRectF printable = layout.paintRect(QPageLayout::Point);
        QCOMPARE(page.printableWidth, int(std::lround(printable.width() * res / 72)));
        QCOMPARE(page.printableHeight, int(std::lround(printable.height() * res / 72)));
        // The queue's margins: 6.35 mm at the sides, 12.7 mm at the top (as
        // the paper lies for a portrait job).
        if (!landscape) {
            QVERIFY(std::abs(page.printableLeft() - 63.5) <= 1);
            QVERIFY(std::abs(page.printableTop() - 127) <= 1);
        }
    }
};

QTEST_MAIN(TestPreviewPrinter)
#include "tst_previewprinter.moc"
