/*
 * Tests of the print preview window, mostly built through Fixture, which stores or clears a
 * template's paper size, fills drafts on a fake application context, opens the preview on them and
 * waits for it to become active. Each test then drives the window's sliders, spin boxes, keys and
 * buttons and reads back the PreviewSheet's texts, scale and rendered image. inkIn and meanGrey
 * judge a grabbed image of the sheet by grey level. run calls external PDF tools to inspect a
 * printed file. The last test opens previews from the entry window instead of through Fixture.
 */
#include "AppFixture.h"
#include "FakeContext.h"
#include "FilledWaybill.h"
#include "MessageRecorder.h"
#include "WidgetLookup.h"
#include "core/printing/PrintFonts.h"
#include "ui/printing/MillimetreRuler.h"
#include "ui/printing/PreviewSheet.h"
#include "ui/printing/PrintPreview.h"
#include "core/templates/BillKinds.h"
#include "core/templates/TemplatePaper.h"
#include "core/util/IniFile.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kdd;
using namespace kdd::ui;
using kdd::test::child;
using kdd::test::filledWaybill;

namespace {

// A preview of filled waybills of one template on a fake application.
struct Fixture
{
    // Sizes are in tenths of a millimetre, so {2300, 1270} is a 230 × 127 mm form; with paper
    // false the template's stored size is cleared instead.
    explicit Fixture(int id = 1401, int pages = 1, bool paper = true, PreviewPrintAction print = {})
        : templateId(id)
    {
        // The paper state is written before showPrintPreview runs, so the window opens on it.
        if (paper)
            TemplatePaper(ctx.programFolder(), id).setSize({2300, 1270});
        else
            TemplatePaper(ctx.programFolder(), id).clear();
        for (int i = 0; i < pages; ++i) {
            drafts << filledWaybill(ctx.connection(), id);
            // Only the second draft gets another receiver, so each page of a two-page job shows
            // its own text (东方书店 on page 1, 西湖书社 on page 2).
            if (i == 1)
                drafts.last().setText("zdSKR", QStringLiteral("西湖书社"));
        }
        // window stays null if showPrintPreview gives nothing or not a TfrmPrintPreview; tests
        // check it before use.
        window = qobject_cast<TfrmPrintPreview *>(
            showPrintPreview(ctx, drafts, VisibleControls::ofTemplate(ctx.connection(), ctx.programFolder(), id),
                             entryWalkPlan(), nullptr, std::move(print)));
        // A failed QVERIFY here records the failure and only returns from the constructor.
        if (window)
            QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // If the window was already destroyed (e.g. by Escape), the QPointer is null and the delete
    // does nothing.
    ~Fixture() { delete window.data(); }

    PreviewSheet *sheet() const { return window->sheet(); }
    // Widgets are looked up by object name inside the preview window.
    QSlider *slider(const char *name) const { return child<QSlider>(*window, name); }
    QSpinBox *spin(const char *name) const { return child<QSpinBox>(*window, name); }
    int indexOf(const QString &text) const
    {
        // Searches only the texts of the page currently shown and returns the first match, or -1
        // if none.
        for (int i = 0; i < sheet()->texts().size(); ++i)
            if (sheet()->texts().at(i).text == text)
                return i;
        return -1;
    }
    void typePaper(const char *box, int value)
    {
        spin(box)->setValue(value);
        // setValue alone does not emit editingFinished, so the signal is raised by hand to run the
        // window's store-on-edit path as a user would.
        emit spin(box)->editingFinished();
    }

    // Declared first so it is constructed before ctx and catches every message shown while the
    // preview is built.
    test::MessageRecorder messages;
    test::FakeContext ctx;
    int templateId;
    QList<WaybillDraft> drafts;
    // A QPointer so that a window closed and deleted by the preview itself reads as null.
    QPointer<TfrmPrintPreview> window;
};

// How many pixels of rect are ink (clearly darker than the paper).
int inkIn(const QImage &image, const QRect &rect)
{
    int ink = 0;
    // Both ranges are clamped to the image, so a box that runs past the grabbed sheet is not read
    // out of bounds; grey below 160 of 255 counts as ink.
    for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ++ink;
    return ink;
}

// Unlike inkIn it does not clamp, so rect must lie inside the image; an empty rect gives 0.
double meanGrey(const QImage &image, const QRect &rect)
{
    double sum = 0;
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x, ++n)
            sum += qGray(image.pixel(x, y));
    return n ? sum / n : 0;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits at most 30 s; a missing or failed program leaves stdout empty, so the caller's
    // contains() check fails.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestPrintPreview : public QObject
{
    Q_OBJECT

private slots:
    void drawsEveryTextWhereThePrinterPutsIt()
    {
        Fixture f;
        QVERIFY(f.window);
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.window->windowTitle(), QStringLiteral("打印预览 - 顺丰速运"));
        const double trueScale = f.window->truePixelsPerMm();
        QVERIFY(trueScale > 1.5 && trueScale < 24);
        // At 100% zoom the sheet's scale is exactly the screen's true pixels per millimetre.
        QCOMPARE(f.sheet()->scale(), trueScale);
        // Strength 0 hides the form's picture, so every dark pixel after this comes from a text.
        f.slider("tbStrength")->setValue(0);

        const QImage image = f.sheet()->grab().toImage();
        QVERIFY(f.sheet()->texts().size() > 15);
        for (int i = 0; i < f.sheet()->texts().size(); ++i) {
            const PreviewText &t = f.sheet()->texts().at(i);
            // Millimetres on the paper times the screen's pixels per millimetre.
            const QPointF expected(PreviewSheet::kMargin + t.at.x / 10 * trueScale,
                                   PreviewSheet::kMargin + t.at.y / 10 * trueScale);
            const QRectF box = f.sheet()->textRect(i);
            QVERIFY(std::abs(box.left() - expected.x()) < 0.01 && std::abs(box.top() - expected.y()) < 0.01);
            // Ink in the text's box, nowhere left of or above it.
            QVERIFY2(inkIn(image, box.toAlignedRect()) > 0, qPrintable(t.text));
        }
        // A 40 mm square starting 5 mm from the left and 150 mm from the top of the sheet must
        // hold no ink.
        const QRect empty(QPoint(int(PreviewSheet::kMargin + 5 * trueScale), int(PreviewSheet::kMargin + 150 * trueScale)),
                          QSize(int(40 * trueScale), int(40 * trueScale)));
        QCOMPARE(inkIn(image, empty), 0);

        // The ruler's 0 is the paper's edge, its millimetres the sheet's.
        auto *top = child<MillimetreRuler>(*f.window, "rulerTop");
        QCOMPARE(top->pixelsPerMm(), trueScale);
        // Both sides are brought into ruler coordinates through the window, so the ruler's origin
        // must sit on the sheet's paper edge at kMargin.
        QCOMPARE(int(std::lround(top->originPx())),
                 top->mapFrom(f.window, f.sheet()->mapTo(f.window, QPoint(PreviewSheet::kMargin, 0))).x());
    }

    void zoomsFromAQuarterToFourTimes()
    {
        Fixture f;
        const double trueScale = f.window->truePixelsPerMm();
        const int i = f.indexOf(QStringLiteral("东方书店"));
        QVERIFY(i >= 0);
        const QPointF at100 = f.sheet()->textRect(i).topLeft() - QPointF(PreviewSheet::kMargin, PreviewSheet::kMargin);
        // Slider values are percent; offsets are taken from the paper corner so that the margin,
        // which does not scale, drops out of the doubling check.
        f.slider("tbZoom")->setValue(200);
        QCOMPARE(f.sheet()->scale(), 2 * trueScale);
        const QPointF at200 = f.sheet()->textRect(i).topLeft() - QPointF(PreviewSheet::kMargin, PreviewSheet::kMargin);
        QVERIFY(std::abs(at200.x() - 2 * at100.x()) < 0.01 && std::abs(at200.y() - 2 * at100.y()) < 0.01);
        QCOMPARE(child<QLabel>(*f.window, "lbZoom")->text(), QStringLiteral("200%"));
        QCOMPARE(child<MillimetreRuler>(*f.window, "rulerLeft")->pixelsPerMm(), 2 * trueScale);
        QCOMPARE(f.sheet()->size(), f.sheet()->sizeHint());

        // Values past the slider's ends land on a quarter and four times the true scale.
        f.slider("tbZoom")->setValue(1);
        QCOMPARE(f.sheet()->scale(), trueScale / 4);
        f.slider("tbZoom")->setValue(1000);
        QCOMPARE(f.sheet()->scale(), trueScale * 4);
        // Ctrl+0 resets to 100%, and one Ctrl+Minus step from there gives 75%.
        QTest::keyClick(f.window, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(f.slider("tbZoom")->value(), 100);
        QTest::keyClick(f.window, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(f.slider("tbZoom")->value(), 75);
    }

    void pictureStrengthFadesTheFormNotTheTexts()
    {
        Fixture f;
        // The form's picture spans the paper; its heading band is printed.
        const QRect band(QPoint(PreviewSheet::kMargin + 2, PreviewSheet::kMargin + 2),
                         QSize(int(60 * f.sheet()->scale()), int(12 * f.sheet()->scale())));
        double grey[3];
        const int strengths[3] = {0, 50, 100};
        for (int k = 0; k < 3; ++k) {
            f.slider("tbStrength")->setValue(strengths[k]);
            QCOMPARE(f.sheet()->showsPicture(), strengths[k] > 0);
            grey[k] = meanGrey(f.sheet()->grab().toImage(), band);
        }
        // With the picture off the band is pure white; each higher strength makes it darker.
        QCOMPARE(grey[0], 255.0);
        QVERIFY(grey[1] < grey[0] && grey[2] < grey[1]);
        QCOMPARE(child<QLabel>(*f.window, "lbStrength")->text(), QStringLiteral("100%"));

        const int i = f.indexOf(QStringLiteral("砚舟文具店"));
        f.slider("tbStrength")->setValue(0);
        // At strength 0 a text still leaves ink, so only the form fades.
        QVERIFY(inkIn(f.sheet()->grab().toImage(), f.sheet()->textRect(i).toAlignedRect()) > 0);
    }

    void paperSizeIsATemplatePropertyStoredAtOnce()
    {
        // Template 1402 opened with its paper size cleared.
        Fixture f(1402, 1, false);
        const QString layout = layoutIniPath(f.ctx.programFolder(), 1402);
        const IniFile before(layout);
        QVERIFY(!f.window->paperSize());
        QVERIFY(f.window->notice().contains(QStringLiteral("该模板还没有纸张尺寸")));
        QVERIFY(!f.sheet()->showsPicture());
        // With no paper size the sheet takes the printer page's size, converted from tenths of a
        // millimetre to millimetres.
        QCOMPARE(f.sheet()->sheetMm(), QSizeF(f.window->preview().page.width / 10, f.window->preview().page.height / 10));
        QCOMPARE(f.spin("sePaperWidth")->text(), QStringLiteral("未设置"));

        // One side alone is not stored and not complained about.
        f.typePaper("sePaperWidth", 2410);
        QVERIFY(!TemplatePaper(f.ctx.programFolder(), 1402).size());
        QVERIFY(f.messages.messages.isEmpty());
        f.typePaper("sePaperHeight", 1270);
        QCOMPARE(*TemplatePaper(f.ctx.programFolder(), 1402).size(), QSize(2410, 1270));
        // The layout and the remembered options stay as they were.
        for (const char *section : {"view", "config"})
            QCOMPARE(IniFile(layout).values(section), before.values(section));
        QCOMPARE(f.window->paperSize(), std::optional<QSize>(QSize(2410, 1270)));
        QVERIFY(!f.window->notice().contains(QStringLiteral("纸张尺寸")));
        QVERIFY(f.sheet()->showsPicture());
        // The sheet spans the larger of the paper (241 mm) and the printer page.
        QCOMPARE(f.sheet()->sheetMm().width(), std::max(241.0, f.window->preview().page.width / 10));

        // A size no form has: told, nothing stored.
        f.typePaper("sePaperHeight", 150);
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("纸张宽/高应在 200 到 6000 之间（单位 0.1 毫米，即 20 到 600 毫米）。")});
        QCOMPARE(*TemplatePaper(f.ctx.programFolder(), 1402).size(), QSize(2410, 1270));

        // Both emptied: the size is unknown again.
        f.typePaper("sePaperWidth", 0);
        f.typePaper("sePaperHeight", 0);
        QVERIFY(!TemplatePaper(f.ctx.programFolder(), 1402).size());
        QVERIFY(f.window->notice().contains(QStringLiteral("该模板还没有纸张尺寸")));

        // Enter in a size box does not press a button.
        f.spin("sePaperWidth")->setFocus();
        // The window must survive Return in a size box, so no default button is triggered.
        QTest::keyClick(f.spin("sePaperWidth"), Qt::Key_Return);
        QVERIFY(f.window && f.window->isVisible());
    }

    // The boxes show what is stored: a refused size puts the stored one
    // back, and a side set to 未设置 takes the size away.
    void paperSizeBoxesShowWhatIsStored()
    {
        // Unlike the test above, 1402 here starts with the fixture's 2300 × 1270 stored.
        Fixture f(1402);
        const TemplatePaper stored(f.ctx.programFolder(), 1402);
        // 100 is refused: one message, the box goes back to the stored 2300, and the store keeps
        // both sides.
        f.typePaper("sePaperWidth", 100);
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.spin("sePaperWidth")->value(), 2300);
        QCOMPARE(*stored.size(), QSize(2300, 1270));

        f.messages.clear();
        // Setting one side to 0 clears the whole stored size silently, and both boxes then read
        // 未设置.
        f.typePaper("sePaperHeight", 0);
        QVERIFY(f.messages.messages.isEmpty());
        QVERIFY(!stored.size());
        QCOMPARE(f.spin("sePaperWidth")->text(), QStringLiteral("未设置"));
        QCOMPARE(f.spin("sePaperHeight")->text(), QStringLiteral("未设置"));
    }

    // A text is as wide on screen as on paper at every zoom, within a
    // pixel: the preview lays it out with the print's (unhinted) metrics.
    void textWidthsMatchThePrintAtEveryZoom()
    {
        Fixture f;
        f.slider("tbStrength")->setValue(0);
        const int dpi = f.window->preview().page.dpiY;
        QVERIFY(dpi >= 300);
        // A 1 × 1 image at the printer's resolution serves as the paint device, so QFontMetricsF
        // measures as the print would; 300 dpi gives qRound(300 / 0.0254) = 11811 dots per metre.
        QImage printer(1, 1, QImage::Format_RGB32);
        printer.setDotsPerMeterX(qRound(dpi / 0.0254));
        printer.setDotsPerMeterY(qRound(dpi / 0.0254));
        const auto printedMm = [&](const PreviewText &t) {
            // The advance in printer dots divided by dpi gives inches, times 25.4 gives
            // millimetres.
            return QFontMetricsF(toQFont(t.font), &printer).horizontalAdvance(t.text) / dpi * 25.4;
        };
        const int phone = f.indexOf(QStringLiteral("0571-88886666"));
        QVERIFY(phone >= 0);
        // The phone number must be long enough (over 15 mm) for the ink-edge check below to mean
        // something.
        QVERIFY(printedMm(f.sheet()->texts().at(phone)) > 15);
        for (int zoom : {25, 50, 100, 150, 200, 400}) {
            f.slider("tbZoom")->setValue(zoom);
            const double scale = f.sheet()->scale();
            for (int i = 0; i < f.sheet()->texts().size(); ++i) {
                const PreviewText &t = f.sheet()->texts().at(i);
                const double expected = printedMm(t) * scale;
                // Expected width is the printed millimetres times the sheet's pixels per
                // millimetre; one pixel of slack is allowed at each zoom.
                QVERIFY2(std::abs(f.sheet()->textRect(i).width() - expected) <= 1.0,
                         qPrintable(QStringLiteral("%1 at %2%: %3 px, printed %4 px")
                                        .arg(t.text).arg(zoom).arg(f.sheet()->textRect(i).width()).arg(expected)));
            }
        }
        // The ink ends where the printed ink ends: the advance less the last
        // digit's right bearing.
        const QRectF box = f.sheet()->textRect(phone);
        const PreviewText &t = f.sheet()->texts().at(phone);
        const QFontMetricsF print(toQFont(t.font), &printer);
        // Where printed ink ends: the advance less the last character's right bearing, converted
        // to millimetres and scaled from the box's left edge.
        const double printedRight
            = box.left() + (printedMm(t) - print.rightBearing(t.text.back()) / dpi * 25.4) * f.sheet()->scale();
        const QImage image = f.sheet()->grab().toImage();
        int inkRight = -1;
        // Scans one-pixel columns from the box's left to 20 px past its right, keeping the last
        // column with any ink.
        for (int x = int(box.left()); x < int(box.right()) + 20; ++x)
            if (inkIn(image, QRect(x, int(box.top()), 1, int(box.height()))) > 0)
                inkRight = x;
        // inkRight + 0.5 is the centre of that column, compared with the printed edge within 1.5
        // px.
        QVERIFY2(std::abs(inkRight + 0.5 - printedRight) <= 1.5,
                 qPrintable(QStringLiteral("ink to %1, printed to %2").arg(inkRight).arg(printedRight)));
    }

    void escapeCloses()
    {
        Fixture f;
        QPointer<TfrmPrintPreview> window = f.window;
        QTest::keyClick(window, Qt::Key_Escape);
        // Polls until the window has been destroyed, not merely hidden.
        QTRY_VERIFY(window.isNull());
    }

    void pagesOfAJobAreNavigable()
    {
        Fixture f(1401, 2);
        auto *label = child<QLabel>(*f.window, "lbPage");
        QCOMPARE(f.window->pageCount(), 2);
        QCOMPARE(label->text(), QStringLiteral("第 1 页，共 2 页"));
        QVERIFY(!child<QPushButton>(*f.window, "btPrevPage")->isEnabled());
        QVERIFY(f.indexOf(QStringLiteral("东方书店")) >= 0);
        // PageDown moves to the second page, whose texts replace the first page's.
        QTest::keyClick(f.window, Qt::Key_PageDown);
        QCOMPARE(f.window->pageIndex(), 1);
        QCOMPARE(label->text(), QStringLiteral("第 2 页，共 2 页"));
        QVERIFY(f.indexOf(QStringLiteral("西湖书社")) >= 0);
        QVERIFY(f.indexOf(QStringLiteral("东方书店")) < 0);
        QVERIFY(!child<QPushButton>(*f.window, "btNextPage")->isEnabled());
        child<QPushButton>(*f.window, "btPrevPage")->click();
        QCOMPARE(f.window->pageIndex(), 0);
    }

    void followsAChangedOffsetWhenShownAgain()
    {
        Fixture f;
        const double scale = f.sheet()->scale();
        const QList<PreviewText> before = f.sheet()->texts();
        // Adding 50 to XMove moves every text 5 mm right once F5 reloads the preview.
        f.ctx.connection().execCommand("update CKTypeTable set XMove=XMove+50 where CheckTypeID=1401");
        QTest::keyClick(f.window, Qt::Key_F5);
        const QList<PreviewText> after = f.sheet()->texts();
        QCOMPARE(after.size(), before.size());
        // The allowed error is one printer dot: at 300 dpi, 25.4 / 300 ≈ 0.085 mm.
        const double dot = 25.4 / f.window->preview().page.dpiX;
        for (int i = 0; i < before.size(); ++i) {
            // Widget distance between the old and new positions, divided by pixels per millimetre,
            // gives the shift in millimetres.
            const double moved = (f.sheet()->toWidget(after.at(i).at).x() - f.sheet()->toWidget(before.at(i).at).x()) / scale;
            QVERIFY2(std::abs(moved - 5.0) <= dot, qPrintable(before.at(i).text));
        }
        QVERIFY(child<QLabel>(*f.window, "lbPrinter")->text().contains(QStringLiteral("整体偏移：右 5 毫米")));
    }

    void printsThroughTheNormalPrintPath()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("preview.pdf");
        Fixture f(1401, 2);
        PrintEngine &engine = f.ctx.printEngine();
        // The printer list is fixed to one queue, and output goes to a PDF file so the print can
        // be inspected.
        engine.printerSetup().setPrinterLister([] { return QStringList{QStringLiteral("Recorder")}; });
        engine.printerSetup().refreshPrinters();
        engine.device().setOutputPdfFile(pdf);
        child<QPushButton>(*f.window, "btPrint")->click();
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('\n')));
        QVERIFY(QFile::exists(pdf));
        // Two drafts must give a two-page PDF.
        QVERIFY(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\b")));
        // pdftotext gives some ideographs as their radical look-alikes.
        const QString text = run("pdftotext", {pdf, "-"}).normalized(QString::NormalizationForm_KC);
        QVERIFY(text.contains(QStringLiteral("东方书店")) && text.contains(QStringLiteral("西湖书社")));
        QVERIFY(f.window->isVisible());
        // The window stays open after printing, and the engine's printReady flag is false.
        QVERIFY(!engine.state().printReady);

        // A caller printing more than it shows brings its own print.
        int printed = 0;
        // With a print action passed in, Ctrl+P calls it once in place of the window's own print.
        Fixture batch(1401, 1, true, [&printed] { ++printed; });
        QTest::keyClick(batch.window, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(printed, 1);
    }

    void aJobThatCannotBePreparedOpensNothing()
    {
        test::MessageRecorder messages;
        test::FakeContext ctx;
        WaybillDraft draft = filledWaybill(ctx.connection(), 1401);
        // An empty template title makes the job fail to prepare: showPrintPreview returns null
        // with one message and leaves no preview visible.
        draft.setTemplateTitle(QString());
        QVERIFY(!showPrintPreview(ctx, {draft}, VisibleControls(), entryWalkPlan(), nullptr));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("请选择快递单的类型!")});
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TfrmPrintPreview *>(w) || !w->isVisible());
    }

    void theEntryWindowPreviewsItsWaybill()
    {
        test::AppFixture f(false, true);
        TfmCheckKDD *entry = f.entry();
        entry->setControlText("zdSKR", QStringLiteral("东方书店"));
        entry->setControlText("zdSKRLXR", QStringLiteral("李华"));
        // Scans visible previews; two visible previews give null, so two open at once fails the
        // QVERIFY that follows.
        const auto openPreview = [] {
            TfrmPrintPreview *open = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TfrmPrintPreview *>(w); p && p->isVisible())
                    open = open ? nullptr : p;   // one at a time
            return open;
        };
        const auto texts = [](TfrmPrintPreview *p) {
            QStringList out;
            for (const PreviewText &t : p->sheet()->texts())
                out << t.text;
            return out;
        };

        auto *button = child<QPushButton>(*entry, "btPreview");
        QCOMPARE(button->text(), QStringLiteral("打印预览"));
        button->click();
        TfrmPrintPreview *first = openPreview();
        QVERIFY(first);
        QVERIFY(texts(first).contains(QStringLiteral("东方书店")));
        QVERIFY(texts(first).contains(QStringLiteral("李华")));

        // Ctrl+F2 in a box: the waybill as it is now, in place of the old preview.
        QPointer<TfrmPrintPreview> old = first;
        entry->setControlText("zdSKR", QStringLiteral("西湖书社"));
        auto *box = qobject_cast<QLineEdit *>(entry->control("zdSKRLXR"));
        entry->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(entry->window()));
        box->setFocus();
        // Ctrl+F2 from an entry box must close the old preview and open one with the entry's
        // current text.
        QTest::keyClick(box, Qt::Key_F2, Qt::ControlModifier);
        QTRY_VERIFY(old.isNull());
        TfrmPrintPreview *second = openPreview();
        QVERIFY(second);
        QVERIFY(texts(second).contains(QStringLiteral("西湖书社")));
        QVERIFY(!texts(second).contains(QStringLiteral("东方书店")));
        QVERIFY(f.messages.messages.isEmpty());
        // Closes the second preview so no window outlives the test.
        second->close();
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
