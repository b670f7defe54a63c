// Prints waybills through the QPrinter device to real CUPS PDF queues (set
// up by cups-queue.sh as a ctest fixture) and measures where the ink lands.

#include "PdfTools.h"
#include "PrintFixture.h"
#include "TestSupport.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PaperUnits.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintFonts.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/PrinterSetupHost.h"
#include "core/printing/WaybillSource.h"
#include "printer/QPrinterDevice.h"
#include "core/templates/TemplateStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace kdd;

namespace {

// Drives the whole print path, with PrintJob feeding ItemPrinter and ItemPrinter feeding a
// QPrinterDevice, into real PDF queues, then checks both the device calls and the rendered pixels.
// TeeDevice sits between ItemPrinter and the printer; it records each drawn text with the font in
// effect at that moment. print() returns those calls together with the page layout and resolution
// it read from the printer. expectedInk turns the calls into a millimetre box from font metrics,
// and inkOf measures the dark pixels of the page that pdftoppm renders. compareInk compares the
// two and tracks the worst error, and initTestCase must first find the KDDTEST queue and make sure
// both templates exist.
const int kPortrait = 1401;    // delivered 快递单(顺丰速运)
// ensureTemplate gives this id HVPrint 1 when it has to create the template, which is the value
// the landscape test depends on.
const int kLandscape = 1404;   // delivered 快递单(EMS), HVPrint 1

// Forwards to the printer and remembers every text drawn, so the ink can be
// compared with the calls.
class TeeDevice : public PrintDevice
{
public:
    // x and y are in device dots at the printer's resolution, measured from the printable area's
    // top-left corner, because expectedInk adds the page margins to them. font is the font that
    // was selected when the call was made.
    struct Call { int x, y; QString text; PrintFont font; };
    explicit TeeDevice(QPrinterDevice &d) : m_d(d) {}
    QVector<Call> calls;

    QStringList printerNames() const override { return m_d.printerNames(); }
    QString printerName() const override { return m_d.printerName(); }
    bool selectPrinter(const QString &n) override { return m_d.selectPrinter(n); }
    void setOrientation(PageOrientation o) override { m_d.setOrientation(o); }
    PageOrientation orientation() const override { return m_d.orientation(); }
    void beginDocument(const QString &t) override { m_d.beginDocument(t); }
    void newPage() override { m_d.newPage(); }
    void endDocument() override { m_d.endDocument(); }
    void abortDocument() override { m_d.abortDocument(); }
    bool isPrinting() const override { return m_d.isPrinting(); }
    int dpiX() const override { return m_d.dpiX(); }
    int dpiY() const override { return m_d.dpiY(); }
    int physicalOffsetY() const override { return m_d.physicalOffsetY(); }
    // The font is stored before it is forwarded so that each later drawText can be tagged with it.
    // Calls made before any selectFont carry a default-constructed PrintFont.
    void selectFont(const PrintFont &f) override { m_font = f; m_d.selectFont(f); }
    int averageCharWidth() const override { return m_d.averageCharWidth(); }
    void drawText(int x, int y, const QString &t) override
    {
        // The call is recorded before it is forwarded, so it appears in calls even if the printer
        // ignores it.
        calls.append({x, y, t, m_font});
        m_d.drawText(x, y, t);
    }

private:
    QPrinterDevice &m_d;
    PrintFont m_font;
};

// A fake form with every control visible and no options ticked. Control names missing from texts
// return an empty QString through QHash::value.
class Waybill : public WaybillSource
{
public:
    int id = kPortrait;
    QHash<QString, QString> texts;
    int currentTemplateId() const override { return id; }
    QString templateChooserText() const override { return QStringLiteral("x"); }
    void revealTemplateChooser() override {}
    QString controlText(const QString &n) const override { return texts.value(n); }
    bool controlVisible(const QString &) const override { return true; }
    bool optionTicked(PrintOption) const override { return false; }
    QList<int> tickedOptions() const override { return {}; }
};

// Reports KDDTEST as the only installed printer and answers any setup request with Accepted.
class Queues : public PrinterSetupHost
{
public:
    QStringList installedPrinters() const override { return {QStringLiteral("KDDTEST")}; }
    Outcome runPrinterSetup() override { return Outcome::Accepted; }
};

struct InkBox
{
    // The sentinels make the first add() set all four edges. Until then right < left, so empty()
    // is true.
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;   // mm
    bool empty() const { return right < left; }
    void add(double l, double t, double r, double b)
    {
        left = qMin(left, l); top = qMin(top, t); right = qMax(right, r); bottom = qMax(bottom, b);
    }
};

// Ink of one page at 10 pixels per millimetre.
QImage rasterise(const QString &pdf, int page, const QString &dir)
{
    // With -singlefile, pdftoppm writes base plus ".pgm" and adds no page-number suffix, which is
    // why the same path can be loaded afterwards. Each call overwrites the file left by the
    // previous one.
    const QString base = dir + QStringLiteral("/page");
    // 254 dpi is 10 pixels per millimetre (254 / 25.4). -gray gives an 8-bit greyscale PGM. -f and
    // -l with the same number render just that page.
    test::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-gray"),
                                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-singlefile"), pdf, base});
    return QImage(base + QStringLiteral(".pgm"));
}

// Reads one byte per pixel, which matches the 8-bit greyscale image. Pixels darker than 128 count
// as ink. For example, pixel (35, 120) adds the box 3.5,12.0 to 3.6,12.1 mm.
InkBox inkOf(const QImage &image)
{
    InkBox box;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[x] < 128)
                box.add(x / 10.0, y / 10.0, (x + 1) / 10.0, (y + 1) / 10.0);
    }
    return box;
}

} // namespace

class TestSpooler : public QObject
{
    Q_OBJECT

    test::TempProgramFolder m_tmp;
    // Scratch directory for the rasterised pages.
    QTemporaryDir m_work;
    // The largest edge error seen by any compareInk call, printed by cleanupTestCase.
    double m_worstError = 0;

    // Makes sure the template exists: the delivered one, or a stand-in with
    // the same items when the delivered rows are missing.
    void ensureTemplate(Database &db, int id, int hvPrint)
    {
        // An existing template row is left as it is, items included.
        if (TemplateStore(db).templateRow(id))
            return;
        test::putTemplate(db, id, QStringLiteral("快递单(测试%1)").arg(id), QString::number(id), 0, 0, hvPrint);
        test::putItem(db, id, {QStringLiteral("ZDHKR"), 239, 201, 11});
        test::putItem(db, id, {QStringLiteral("ZDSKR"), 239, 655, 11});
        // The postcode item carries a fitParam, which the "postcode cells" data row exercises.
        test::ItemSpec postcode{QStringLiteral("ZDSKRYB"), 180, 1030, 11};
        postcode.fitParam = QStringLiteral("50");
        test::putItem(db, id, postcode);
    }

    // A result with an empty pdf means the queue could not be selected or no file arrived.
    struct Printed
    {
        QString pdf;
        QVector<TeeDevice::Call> calls;
        QPageLayout layout;
        int resolution = 0;
    };

    // One page per entry of pages, each holding only the given controls.
    Printed print(const QString &queue, int templateId, const QList<QHash<QString, QString>> &pages,
                  const QString &title)
    {
        Printed out;
        // A Database of its own for each print job.
        Database db(m_tmp.folder(), QStringLiteral("spool"));
        QPrinterDevice device;
        // Returns with an empty pdf and no calls, which the callers' pdf.isEmpty checks report.
        if (!device.selectPrinter(queue))
            return out;
        TeeDevice tee(device);
        PrintJobState state;
        Waybill waybill;
        waybill.id = templateId;
        Queues queues;
        QStringList messages;
        // Messages from the printer and from the job are gathered and logged as warnings instead
        // of failing the test.
        ItemPrinter items(db, tee, [&](const QString &t, const QString &) { messages << t; });
        PrintJob job(state, db, items, queues, waybill, [&](const JobMessage &m) { messages << m.text; });
        job.setDocumentName(title);
        // The order of calls: PrintPrepare, PrinterTransBegin, then one SendCheckToPrinter per
        // page, and PrinterTransEnd last.
        job.PrintPrepare();
        job.PrinterTransBegin();
        for (int i = 0; i < pages.size(); ++i) {
            waybill.texts = pages.at(i);
            job.SendCheckToPrinter();
            // NewCheckPage runs only between pages, never after the last one, so N entries give N
            // pages; threePagesAreThreePages checks this.
            if (i + 1 < pages.size())
                job.NewCheckPage();
        }
        // The layout and resolution are read while the job is still open, before PrinterTransEnd.
        out.layout = device.printer().pageLayout();
        out.resolution = device.printer().resolution();
        job.PrinterTransEnd();
        if (!messages.isEmpty())
            qWarning() << messages;
        out.calls = tee.calls;
        // The PDF is looked up by the job title, which title() makes unique per process.
        out.pdf = test::waitForCupsPdf(title);
        return out;
    }

    // Where the calls put ink on the paper (mm): cell top-left + ascent is
    // the baseline; the glyphs' own bounds come from the font.
    static InkBox expectedInk(const Printed &p, QPaintDevice *metricsDevice)
    {
        // Works on a copy so that converting to points leaves p.layout unchanged.
        QPageLayout layout = p.layout;
        layout.setUnits(QPageLayout::Point);
        const double res = p.resolution;
        // Converts margins from points to dots. For example, an 18 pt margin at 600 dpi is 18 ×
        // 600 / 72 = 150 dots.
        const double originX = layout.margins().left() * res / 72.0;
        const double originY = layout.margins().top() * res / 72.0;
        InkBox box;
        for (const auto &c : p.calls) {
            // Metrics are taken on metricsDevice so they come out in the same dots as the calls.
            const QFontMetricsF m(toQFont(c.font), metricsDevice);
            const QRectF ink = m.tightBoundingRect(c.text);
            // tightBoundingRect is relative to the baseline, so its top is negative above the
            // line. Dividing dots by res and multiplying by 25.4 gives mm, so 600 dots at 600 dpi
            // is 25.4 mm.
            const double bx = originX + c.x, by = originY + c.y + m.ascent();
            box.add((bx + ink.left()) * 25.4 / res, (by + ink.top()) * 25.4 / res, (bx + ink.right()) * 25.4 / res,
                    (by + ink.bottom()) * 25.4 / res);
        }
        return box;
    }

    // The top-left corner of the first text cell drawn, in mm on the page.
    static QPointF firstCellCorner(const Printed &p)
    {
        QPageLayout layout = p.layout;
        layout.setUnits(QPageLayout::Point);
        const double res = p.resolution;
        // Needs at least one call; the caller verifies that calls is not empty before using this.
        const TeeDevice::Call &c = p.calls.first();
        return QPointF((layout.margins().left() * res / 72.0 + c.x) * 25.4 / res,
                       (layout.margins().top() * res / 72.0 + c.y) * 25.4 / res);
    }

    void compareInk(const InkBox &seen, const InkBox &expected)
    {
        QVERIFY2(!seen.empty(), "no ink on the page");
        // The error is the largest of the four edge differences, in mm.
        const double err = qMax(qMax(qAbs(seen.left - expected.left), qAbs(seen.top - expected.top)),
                                qMax(qAbs(seen.right - expected.right), qAbs(seen.bottom - expected.bottom)));
        m_worstError = qMax(m_worstError, err);
        qInfo("ink %.2f,%.2f-%.2f,%.2f mm, expected %.2f,%.2f-%.2f,%.2f mm, error %.2f mm", seen.left, seen.top,
              seen.right, seen.bottom, expected.left, expected.top, expected.right, expected.bottom, err);
        QVERIFY2(err <= 0.5, qPrintable(QStringLiteral("off by %1 mm").arg(err)));
    }

    QString title(const char *what) const
    {
        // The process id keeps titles from clashing with PDFs left by other runs in the same queue
        // folder.
        return QStringLiteral("kddtest_%1_%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
    }

private slots:
    void initTestCase()
    {
        // Runs before any device is created or anything is printed.
        installFontSubstitutions();
        // QFAIL stops the whole test case, since every test needs this queue.
        if (!QPrinterDevice().printerNames().contains(QStringLiteral("KDDTEST")))
            QFAIL("print queue KDDTEST missing: the cups_queue fixture (cups-queue.sh start) did not run");
        Database db(m_tmp.folder(), QStringLiteral("setup"));
        ensureTemplate(db, kPortrait, 0);
        ensureTemplate(db, kLandscape, 1);
    }

    // Items printed alone land where the formula puts them, on a queue
    // without and on one with an unprintable margin.
    void itemsLandOnTheirPositions_data()
    {
        // KDDTESTM is the queue with an unprintable margin. Control names are upper-cased later to
        // look up the item row.
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("company") << "KDDTEST" << "zdHKR" << "砚舟测试公司";
        QTest::newRow("postcode cells") << "KDDTEST" << "zdSKRYB" << "100080";
        QTest::newRow("company, margins") << "KDDTESTM" << "zdHKR" << "砚舟测试公司";
        QTest::newRow("receiver, margins") << "KDDTESTM" << "zdSKR" << "北京砚舟科技";
    }

    void itemsLandOnTheirPositions()
    {
        QFETCH(QString, queue);
        QFETCH(QString, control);
        QFETCH(QString, text);
        // A counter that gives each data row its own job title, and so its own PDF.
        static int job = 0;
        const QString name = title("pos") + QLatin1Char('_') + QString::number(++job);
        // Prints a single page that holds only this one control.
        const Printed p = print(queue, kPortrait, {{{control, text}}}, name);
        QVERIFY2(!p.pdf.isEmpty(), "no PDF from the queue");
        QVERIFY(!p.calls.isEmpty());

        // The calls follow the formula from the item row.
        Database db(m_tmp.folder(), QStringLiteral("check"));
        // Item rows are stored under upper-case names such as ZDHKR.
        const auto row = TemplateStore(db).printItem(kPortrait, control.toUpper());
        const auto tpl = TemplateStore(db).templateRow(kPortrait);
        QVERIFY(row && tpl);
        QPrinterDevice probe;
        probe.selectPrinter(queue);
        probe.selectFont(p.calls.first().font);
        // The probe repeats the device state: the same queue and the font of the first call, so
        // averageCharWidth is measured with that font.
        const int res = probe.dpiX();
        // The x position comes from the template's xMove plus the item's ctlX through deviceX,
        // which also takes the average character width.
        QCOMPARE(p.calls.first().x,
                 int(deviceX(tpl->xMove + row->ctlX, res, quint16(probe.averageCharWidth()))));
        // The y position comes from yMove plus ctlY through deviceY, which also takes the
        // printer's physical offset.
        QCOMPARE(p.calls.first().y, int(deviceY(tpl->yMove + row->ctlY, res, probe.physicalOffsetY())));

        const QImage page = rasterise(p.pdf, 1, m_work.path());
        QVERIFY(!page.isNull());
        const InkBox seen = inkOf(page);
        compareInk(seen, expectedInk(p, &probe.printer()));

        // The face standing in for 宋体 sets Chinese text at the top of its
        // cell, as SimSun does, so templates calibrated with SimSun print
        // where they were calibrated (a face taller above the line prints
        // every text low).
        // SimSun's average character width is half an em: its cell starts
        // one em right of the item's position.
        const QPointF corner = firstCellCorner(p);
        // Takes the corner, removes the shift that deviceX adds beyond plain paperToDevice
        // (converted to mm), and adds one em. At 11 pt, one em is 11 × 25.4 / 72 ≈ 3.88 mm.
        const double simSunLeft = corner.x() - (p.calls.first().x - paperToDevice(tpl->xMove + row->ctlX, res)) * 25.4 / res
                                  + p.calls.first().font.pointSize * 25.4 / 72.0;
        qInfo("ink starts %.2f mm below the text cell's corner, %.2f mm right of it and %.2f mm right of "
              "where SimSun's cell would start",
              seen.top - corner.y(), seen.left - corner.x(), seen.left - simSunLeft);
        // Only text whose first character is U+3400 or above, the start of the CJK ideograph
        // blocks, is held to the cell checks; the "100080" row is skipped.
        if (text.at(0).unicode() >= 0x3400) {
            QVERIFY2(qAbs(seen.top - corner.y()) <= 0.4, "Chinese text does not reach the top of its cell");
            QVERIFY2(qAbs(seen.left - simSunLeft) <= 0.4, "Chinese text does not begin where SimSun's would");
        }
        // Deletes the PDF so the queue folder does not fill up.
        QFile::remove(p.pdf);
    }

    // HVPrint 1: the job is landscape. cups-pdf turns a landscape job into a
    // portrait page holding the content a quarter turn anticlockwise.
    void landscapeTemplatePrintsLandscape()
    {
        const Printed p = print(QStringLiteral("KDDTEST"), kLandscape, {{{"zdHKR", "砚舟测试公司"}}}, title("land"));
        QVERIFY2(!p.pdf.isEmpty(), "no PDF from the queue");
        // The page layout must already be landscape before the job ends.
        QCOMPARE(p.layout.orientation(), QPageLayout::Landscape);
        const QImage page = rasterise(p.pdf, 1, m_work.path());
        QVERIFY(!page.isNull());
        const InkBox seen = inkOf(page);
        QVERIFY(!seen.empty());
        QPrinterDevice probe;
        probe.selectPrinter(QStringLiteral("KDDTEST"));
        // Set to landscape so the metrics device matches the printer that printed the job.
        probe.printer().setPageOrientation(QPageLayout::Landscape);
        const InkBox want = expectedInk(p, &probe.printer());
        // Back to the landscape sheet: (x, y) on the portrait page is
        // (paperLength − y, x) on the sheet as the printer fed it.
        const double length = page.width() > page.height() ? page.width() / 10.0 : page.height() / 10.0;
        InkBox back;
        // For example, on a portrait page 2970 pixels tall (length 297 mm), ink at 20,50 to 25,110
        // mm becomes 187,20 to 247,25 on the sheet.
        if (page.height() > page.width())
            back.add(length - seen.bottom, seen.left, length - seen.top, seen.right);
        else
            back = seen;
        // A single line of text must come out wider than it is tall once it is turned back.
        QVERIFY2(back.right - back.left > back.bottom - back.top, "the text line does not run along the long edge");
        compareInk(back, want);
        QFile::remove(p.pdf);
    }

    void threePagesAreThreePages()
    {
        const QHash<QString, QString> page = {{"zdHKR", "砚舟"}, {"zdSKR", "收件"}, {"zdSKRYB", "100080"}};
        const Printed p = print(QStringLiteral("KDDTEST"), kPortrait, {page, page, page}, title("three"));
        QVERIFY2(!p.pdf.isEmpty(), "no PDF from the queue");
        // Each of the three entries must give exactly one PDF page.
        QCOMPARE(test::pdfPageCount(p.pdf), 3);
        QFile::remove(p.pdf);
    }

    void cleanupTestCase()
    {
        // Reported even when every test passed, to show how much room is left under the 0.5 mm
        // tolerance.
        qInfo("worst position error: %.2f mm", m_worstError);
    }
};

QTEST_MAIN(TestSpooler)
#include "tst_spooler.moc"
