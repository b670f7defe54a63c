/*
 * Checks that previewJob reproduces a print job page by page: the same texts, device positions and
 * fonts the real print sends to a device. EngineRun runs PrintJob and ItemPrinter on a
 * RecordingPrintDevice in print order. Tests compare its record, or the place worked out from the
 * template row, with the PreviewText entries for the same drafts. Each test opens a fresh database
 * in a temporary folder and fills a waybill for one template; dotMatrix fixes 180 dpi and the
 * printable-area margins.
 */
#include "FilledWaybill.h"
#include "TestSupport.h"
#include "core/printing/DevicePrinters.h"
#include "core/printing/DraftPrintSource.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/JobPreview.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/storage/Database.h"
#include "core/templates/TemplateStore.h"

#include <QTest>

#include <cmath>

using namespace kdd;
using kdd::test::filledWaybill;

namespace {

// A dot-matrix printer at 180 dpi whose printable area begins 6.35 mm from
// the left and 12.7 mm from the top of the paper.
constexpr int kDpi = 180;
// Margins are in printer dots. inkMm adds them back, and expected x values add kLeft × 25.4 / kDpi
// mm.
constexpr int kLeft = 45;
constexpr int kTop = 90;

// Width and height are in tenths of a millimetre and swap with the orientation. Each orientation
// the job asks for is appended to *asked when given.
RecordingPrintDevice::Setup dotMatrix(QList<PageOrientation> *asked = nullptr)
{
    RecordingPrintDevice::Setup s;
    s.printers = {QStringLiteral("LQ-630K")};
    s.page = [asked](PageOrientation o) {
        if (asked)
            asked->append(o);
        PrinterPage p;
        p.printerName = QStringLiteral("LQ-630K");
        p.orientation = o;
        p.width = o == PageOrientation::Portrait ? 2410 : 2794;
        p.height = o == PageOrientation::Portrait ? 2794 : 2410;
        p.dpiX = p.dpiY = kDpi;
        p.physicalOffsetX = kLeft;
        p.physicalOffsetY = kTop;
        return p;
    };
    return s;
}

// The print itself: the job and item layers on a recording device.
struct EngineRun
{
    RecordingPrintDevice device;
    QStringList messages;

    // Runs the print in the order PrintJob uses: prepare, begin, then for each draft a new page
    // (except before the first), setDraft and SendCheckToPrinter, then end. pages must not be
    // empty, since the source starts from pages.first(). Item errors and job messages share
    // messages, so an empty list means a clean print.
    EngineRun(Database &db, const QList<WaybillDraft> &pages, const VisibleControls &visible,
              RecordingPrintDevice::Setup setup)
        : device(std::move(setup))
    {
        PrintJobState state;
        DevicePrinters printers(device);
        ItemPrinter items(db, device, [this](const QString &t, const QString &) { messages << t; });
        DraftPrintSource source(pages.first(), visible);
        PrintJob job(state, db, items, printers, source, [this](const JobMessage &m) { messages << m.text; });
        job.PrintPrepare();
        job.PrinterTransBegin();
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0)
                job.NewCheckPage();
            source.setDraft(pages.at(i));
            job.SendCheckToPrinter();
        }
        job.PrinterTransEnd();
    }

    // Where the printer puts the ink of text, in mm from the paper's edges.
    QPointF inkMm(const QString &text) const
    {
        // Uses the first drawn text equal to text, adds the physical offsets back and converts
        // dots to millimetres. A missing text gives NaN, which near() never accepts.
        const PrinterPage &p = device.printerPage();
        for (const auto &t : device.texts())
            if (t.text == text)
                return {(t.x + p.physicalOffsetX) * 25.4 / p.dpiX, (t.y + p.physicalOffsetY) * 25.4 / p.dpiY};
        return {qQNaN(), qQNaN()};
    }
};

// Returns null when the page index is past the end or the text is absent or repeated, so a test
// row whose text is not unique fails.
const PreviewText *findText(const JobPreview &preview, const QString &text, int page = 0)
{
    if (page >= preview.pages.size())
        return nullptr;
    const PreviewText *found = nullptr;
    for (const PreviewText &t : preview.pages.at(page))
        if (t.text == text) {
            if (found)
                return nullptr;   // not unique: the table is wrong
            found = &t;
        }
    return found;
}

// value() gives an empty page for an index past the end, so the result is simply empty.
QStringList textsOf(const JobPreview &preview, int page = 0)
{
    QStringList out;
    for (const PreviewText &t : preview.pages.value(page))
        out << t.text;
    return out;
}

// The default 0.1 mm is less than one 180 dpi dot, about 0.141 mm.
bool near(double a, double b, double tolerance = 0.1)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

class TestJobPreview : public QObject
{
    Q_OBJECT

private slots:
    // line and cell let the expected position add line pitches or cell widths for texts that are
    // not on the item's first line or cell.
    void textsLandWhereThePrinterPutsThem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");   // what lands there
        QTest::addColumn<int>("line");       // line of a multi-line box
        QTest::addColumn<int>("cell");       // cell of an equal-width item
        QTest::newRow("sender company") << "ZDHKR" << "砚舟文具店" << 0 << 0;
        QTest::newRow("receiver company") << "ZDSKR" << "东方书店" << 0 << 0;
        QTest::newRow("address, second line") << "ZDSKRDZ" << "SOHO现代城" << 1 << 0;
        QTest::newRow("postcode, fourth cell") << "ZDSKRYB" << "8" << 0 << 3;
        QTest::newRow("weight") << "EDTWEIGHT" << "2.5" << 0 << 0;
        QTest::newRow("tick option") << "DEFCHECK0" << "√" << 0 << 0;
    }

    void textsLandWhereThePrinterPutsThem()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, cell);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "preview");
        const int id = 1401;
        // Sets an offset of −20 across and 35 down in tenths, which the expected positions below
        // include.
        db.execCommand("update CKTypeTable set XMove=?, YMove=? where CheckTypeID=?", {-20, 35, id});
        const WaybillDraft draft = filledWaybill(db, id);
        const VisibleControls visible = VisibleControls::ofTemplate(db, tmp.folder(), id);

        // The print must report nothing, and the preview of the same draft and setup must be ready
        // with no item errors.
        const EngineRun engine(db, {draft}, visible, dotMatrix());
        QVERIFY2(engine.messages.isEmpty(), qPrintable(engine.messages.join('\n')));
        const JobPreview preview = previewJob(db, {draft}, visible, entryWalkPlan(), dotMatrix());
        QVERIFY(preview.ready);
        QVERIFY(preview.itemErrors.isEmpty());

        const PreviewText *shown = findText(preview, text);
        QVERIFY2(shown, qPrintable(text));
        // Where the recording device was asked to draw it...
        const QPointF engineMm = engine.inkMm(text);
        // PreviewText::at is in tenths of a millimetre, hence the division by 10.
        QVERIFY2(near(shown->at.x / 10, engineMm.x()), qPrintable(QString::number(shown->at.x / 10 - engineMm.x())));
        QVERIFY2(near(shown->at.y / 10, engineMm.y()), qPrintable(QString::number(shown->at.y / 10 - engineMm.y())));
        // ...which is the item's calibrated place on the paper: "距左" plus the
        // offset, the engine's left compensation and the printer's left
        // margin across; "距顶" plus the offset down, the top margin taken
        // back by the engine.
        const PrintItemRow row = *TemplateStore(db).printItem(id, item);
        // For font size 10, 10 × 180 / 72 / 2 is 12 in integer division, so 24 dots, about 3.39
        // mm. Line pitch from getFontHeight and cell width from FitParam are both in tenths.
        const double compensationMm = 2.0 * (row.fontSize * kDpi / 72 / 2) * 25.4 / kDpi;
        const double xMm = (row.ctlX - 20 + cell * row.fitParam.toInt()) / 10.0 + compensationMm + kLeft * 25.4 / kDpi;
        const double yMm = (row.ctlY + 35 + line * ItemPrinter::getFontHeight(row.fontSize)) / 10.0;
        QVERIFY2(near(shown->at.x / 10, xMm), qPrintable(QString::number(shown->at.x / 10 - xMm)));
        QVERIFY2(near(shown->at.y / 10, yMm), qPrintable(QString::number(shown->at.y / 10 - yMm)));
        QCOMPARE(shown->font.pointSize, row.fontSize);
    }

    void followsTheWholePrintOffset()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "preview");
        const int id = 1402;
        const WaybillDraft draft = filledWaybill(db, id);
        const VisibleControls visible = VisibleControls::ofTemplate(db, tmp.folder(), id);
        // The move of +50 and −30 tenths should shift every text by 5 mm and −3 mm.
        const JobPreview before = previewJob(db, {draft}, visible, entryWalkPlan(), dotMatrix());
        db.execCommand("update CKTypeTable set XMove=XMove+50, YMove=YMove-30 where CheckTypeID=?", {id});
        const JobPreview after = previewJob(db, {draft}, visible, entryWalkPlan(), dotMatrix());

        QCOMPARE(after.xMove - before.xMove, 50);
        QCOMPARE(textsOf(after), textsOf(before));
        QVERIFY(textsOf(before).size() > 15);
        // Both positions are whole printer dots: the move is exact to one dot.
        const double dot = 25.4 / kDpi;
        // Texts are paired by index, which holds because the text lists were compared equal above.
        for (qsizetype i = 0; i < before.pages.first().size(); ++i) {
            const PreviewText &a = before.pages.first().at(i), &b = after.pages.first().at(i);
            QVERIFY2(near((b.at.x - a.at.x) / 10, 5.0, dot), qPrintable(a.text));
            QVERIFY2(near((b.at.y - a.at.y) / 10, -3.0, dot), qPrintable(a.text));
        }
    }

    void showsExactlyWhatPrints_data()
    {
        // Each row hides one control or sets a sender-only or receiver-only option, and lists the
        // texts that must then be missing or shown.
        QTest::addColumn<QString>("hidden");   // a box the layout hides
        QTest::addColumn<bool>("senderOnly");
        QTest::addColumn<bool>("receiverOnly");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("present");
        QTest::newRow("everything") << QString() << false << false << QStringList()
                                    << QStringList{"砚舟文具店", "东方书店", "2.5", "√"};
        QTest::newRow("hidden receiver contact") << "zdSKRLXR" << false << false << QStringList{"李华"}
                                                 << QStringList{"王小明", "东方书店"};
        QTest::newRow("sender only") << QString() << true << false
                                     << QStringList{"东方书店", "李华", "2.5", "√", "图书"}
                                     << QStringList{"砚舟文具店", "王小明"};
        QTest::newRow("receiver only") << QString() << false << true
                                       << QStringList{"砚舟文具店", "王小明", "2.5", "√"}
                                       << QStringList{"东方书店", "李华"};
    }

    void showsExactlyWhatPrints()
    {
        QFETCH(QString, hidden);
        QFETCH(bool, senderOnly);
        QFETCH(bool, receiverOnly);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, present);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "preview");
        const int id = 1403;
        WaybillDraft draft = filledWaybill(db, id);
        draft.options.senderOnly = senderOnly;
        draft.options.receiverOnly = receiverOnly;
        VisibleControls visible = VisibleControls::ofTemplate(db, tmp.folder(), id);
        // Removing a control from the visible set is how a layout hides a box from both the print
        // and the preview.
        if (!hidden.isEmpty())
            visible.remove(hidden);

        const EngineRun engine(db, {draft}, visible, dotMatrix());
        const JobPreview preview = previewJob(db, {draft}, visible, entryWalkPlan(), dotMatrix());
        // The same texts at the same device positions as the print.
        QCOMPARE(preview.pages.size(), 1);
        // The preview matches the device one for one in drawing order, with the same device
        // coordinates and fonts, not just the same set of texts.
        QCOMPARE(preview.pages.first().size(), engine.device.texts().size());
        for (qsizetype i = 0; i < engine.device.texts().size(); ++i) {
            const auto &printed = engine.device.texts().at(i);
            const PreviewText &shown = preview.pages.first().at(i);
            QCOMPARE(shown.text, printed.text);
            QCOMPARE(shown.deviceX, printed.x);
            QCOMPARE(shown.deviceY, printed.y);
            QCOMPARE(shown.font, printed.font);
        }
        const QStringList texts = textsOf(preview);
        for (const QString &t : absent)
            QVERIFY2(!texts.contains(t), qPrintable(t));
        for (const QString &t : present)
            QVERIFY2(texts.contains(t), qPrintable(t));
    }

    void takesThePrinterSheetInTheJobsOrientation()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "preview");
        // asked gathers orientations from both previews, so its last entry is only checked right
        // after the first preview.
        QList<PageOrientation> asked;
        // EMS is fed sideways: the job turns the printer to landscape.
        const JobPreview ems = previewJob(db, {filledWaybill(db, 1404)}, VisibleControls::ofTemplate(db, tmp.folder(), 1404),
                                          entryWalkPlan(), dotMatrix(&asked));
        QVERIFY(ems.ready);
        QCOMPARE(asked.last(), PageOrientation::Landscape);
        QCOMPARE(ems.page.orientation, PageOrientation::Landscape);
        // Landscape swaps the sheet, so its width is the portrait height.
        QCOMPARE(ems.page.width, 2794.0);
        QCOMPARE(ems.page.printerName, QStringLiteral("LQ-630K"));

        const JobPreview sf = previewJob(db, {filledWaybill(db, 1401)}, VisibleControls::ofTemplate(db, tmp.folder(), 1401),
                                         entryWalkPlan(), dotMatrix(&asked));
        QCOMPARE(sf.page.orientation, PageOrientation::Portrait);
        QCOMPARE(sf.page.height, 2794.0);
        // 45 × 254 / 180 is 63.5 tenths, the physical left offset.
        QCOMPARE(sf.page.printableLeft(), kLeft * 254.0 / kDpi);
    }

    void aBatchIsOnePagePerWaybill()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "preview");
        const int id = 1401;
        QList<WaybillDraft> pages;
        // Three drafts that differ only in the receiver company give three pages, with each
        // receiver at the same place.
        for (const char *receiver : {"东方书店", "西湖书社", "南山书局"}) {
            pages << filledWaybill(db, id);
            pages.last().setText("zdSKR", QString::fromUtf8(receiver));
        }
        const JobPreview preview =
            previewJob(db, pages, VisibleControls::ofTemplate(db, tmp.folder(), id), entryWalkPlan(), dotMatrix());
        QCOMPARE(preview.pages.size(), 3);
        QVERIFY(textsOf(preview, 1).contains(QStringLiteral("西湖书社")));
        QVERIFY(!textsOf(preview, 1).contains(QStringLiteral("东方书店")));
        QVERIFY(textsOf(preview, 2).contains(QStringLiteral("南山书局")));
        QCOMPARE(findText(preview, "南山书局", 2)->at, findText(preview, "东方书店", 0)->at);
    }

    void tellsWhatPrintingWouldTell()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "preview");
        const VisibleControls visible = VisibleControls::ofTemplate(db, tmp.folder(), 1401);

        // An empty template title stops the preview before any page is built, with the one message
        // a print would show.
        WaybillDraft noTemplate = filledWaybill(db, 1401);
        noTemplate.setTemplateTitle(QString());
        JobPreview p = previewJob(db, {noTemplate}, visible, entryWalkPlan(), dotMatrix());
        QVERIFY(!p.ready);
        QCOMPARE(p.messages.size(), 1);
        QCOMPARE(p.messages.first().text, QStringLiteral("请选择快递单的类型!"));
        QVERIFY(p.pages.isEmpty());

        WaybillDraft missing = filledWaybill(db, 1401);
        // An id with no template row cannot give a whole-print offset, so the preview is not
        // ready.
        missing.setTemplateId(9999);
        p = previewJob(db, {missing}, visible, entryWalkPlan(), dotMatrix());
        QVERIFY(!p.ready);
        QCOMPARE(p.messages.first().text, QStringLiteral("Err:\"\"没有进行初始化，无法取得整体打印偏移量！"));

        // A broken item is reported as the print reports it; the others show.
        db.execCommand("update ckControl set FitParam='x' where CheckTypeID=1401 and CtlName='ZDSKRYB'");
        // The broken FitParam fails the postcode item alone. The preview stays ready, lists that
        // item's error without a caption and lacks the postcode digit 8, while the other items
        // still show.
        p = previewJob(db, {filledWaybill(db, 1401)}, visible, entryWalkPlan(), dotMatrix());
        QVERIFY(p.ready);
        QCOMPARE(p.itemErrors, QStringList{QStringLiteral("打印ZDSKRYB出现错误！")});
        QVERIFY(textsOf(p).contains(QStringLiteral("东方书店")));
        QVERIFY(!textsOf(p).contains(QStringLiteral("8")));

        // An empty list of drafts gives a preview that is not ready.
        QVERIFY(!previewJob(db, {}, visible, entryWalkPlan(), dotMatrix()).ready);
    }
};

QTEST_GUILESS_MAIN(TestJobPreview)
#include "tst_jobpreview.moc"
