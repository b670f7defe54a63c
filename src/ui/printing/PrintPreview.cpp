/*
 * A preview dialog for a set of drafts, measured on the engine's own printer. refresh runs
 * previewJob with a recording device that imitates that printer, then loads the form's paper size
 * and picture and hands them to the sheet; showPage puts one page's texts on it and updates the
 * notices. Zooming multiplies the screen's true pixels per millimetre, and syncRulers keeps both
 * rulers' origins on the sheet's 0 mm corner as it scrolls, moves or resizes. The paper size boxes
 * write the template's size and refresh again. Printing uses the caller's action if there is one,
 * otherwise a job over all drafts; only one preview stays open at a time.
 */
#include "PrintPreview.h"

#include "MillimetreRuler.h"
#include "PreviewSheet.h"
#include "PrintEngine.h"
#include "ui/services/AppContext.h"
#include "ui/services/Messages.h"
#include "core/printing/DraftPrintSource.h"
#include "core/templates/TemplatePaper.h"
#include "core/templates/TemplateStore.h"
#include "ui_PrintPreview.h"
#include "core/util/ProgramFolder.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace kdd::ui {

namespace {

// The slider's marks are 25 percent apart; zoomBy jumps between them.
constexpr int kZoomStep = 25;

// Millimetres from tenths, with one decimal where it matters: 230, 6.4.
QString mm(double tenths)
{
    // Examples: 2300 gives "230", 64 gives "6.4", and -0.4 gives "-0.0", then "-0", then "0".
    QString text = QString::number(tenths / 10.0, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QPointer<TfrmPrintPreview> &openPreview()
{
    // The pointer turns null once the open preview is deleted, which happens when it closes.
    static QPointer<TfrmPrintPreview> open;
    return open;
}

} // namespace

TfrmPrintPreview::TfrmPrintPreview(AppContext &main, QList<WaybillDraft> pages, VisibleControls visible,
                                   const WalkPlan &plan, PreviewPrintAction print, QWidget *parent)
    : QDialog(parent)
    , m_main(main)
    , m_db(main.programFolder(), QStringLiteral("TfrmPrintPreview"))
    , ui(std::make_unique<Ui::TfrmPrintPreview>())
    , m_pages(std::move(pages))
    , m_visible(std::move(visible))
    , m_plan(plan)
    , m_print(std::move(print))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->rulerTop->setOrientation(Qt::Horizontal);
    ui->rulerLeft->setOrientation(Qt::Vertical);
    // The corner is as wide as the left ruler and as tall as the top ruler, so both rulers line up
    // with the sheet's scroll area.
    ui->lbRulerCorner->setFixedSize(ui->rulerLeft->sizeHint().width(), ui->rulerTop->sizeHint().height());

    // Created without a parent; setWidget hands it to the scroll area.
    m_sheet = new PreviewSheet;
    m_sheet->setPictureStrength(ui->tbStrength->value());
    ui->scrollSheet->setWidget(m_sheet);
    ui->scrollSheet->setBackgroundRole(QPalette::Mid);
    // Both the viewport and the sheet are filtered: Ctrl+wheel zooms over either, and the sheet's
    // moves and resizes resync the rulers.
    ui->scrollSheet->viewport()->installEventFilter(this);
    m_sheet->installEventFilter(this);
    // Scrolling and range changes both shift where the sheet's origin sits, so each resyncs the
    // rulers.
    for (QScrollBar *bar : {ui->scrollSheet->horizontalScrollBar(), ui->scrollSheet->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &TfrmPrintPreview::syncRulers);
        connect(bar, &QScrollBar::rangeChanged, this, &TfrmPrintPreview::syncRulers);
    }

    connect(ui->tbZoom, &QSlider::valueChanged, this, &TfrmPrintPreview::tbZoomChange);
    connect(ui->tbStrength, &QSlider::valueChanged, this, &TfrmPrintPreview::tbStrengthChange);
    connect(ui->sePaperWidth, &QSpinBox::editingFinished, this, &TfrmPrintPreview::sePaperSizeExit);
    connect(ui->sePaperHeight, &QSpinBox::editingFinished, this, &TfrmPrintPreview::sePaperSizeExit);
    connect(ui->btPrevPage, &QPushButton::clicked, this, [this] { showPage(m_pageIndex - 1); });
    connect(ui->btNextPage, &QPushButton::clicked, this, [this] { showPage(m_pageIndex + 1); });
    connect(ui->btRefresh, &QPushButton::clicked, this, &TfrmPrintPreview::refresh);
    connect(ui->btPrint, &QPushButton::clicked, this, &TfrmPrintPreview::btPrintClick);
    connect(ui->btClose, &QPushButton::clicked, this, &QDialog::close);

    // Each shortcut is parented to the dialog and goes away with it.
    const auto shortcut = [this](const QKeySequence &keys, auto slot) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageUp), [this] { showPage(m_pageIndex - 1); });
    shortcut(QKeySequence(Qt::Key_PageDown), [this] { showPage(m_pageIndex + 1); });
    shortcut(QKeySequence(Qt::Key_F5), [this] { refresh(); });
    shortcut(QKeySequence::Print, [this] { ui->btPrint->click(); });
    shortcut(QKeySequence::ZoomIn, [this] { zoomBy(1); });
    // A second zoom-in key next to the platform's ZoomIn keys.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomBy(1); });
    shortcut(QKeySequence::ZoomOut, [this] { zoomBy(-1); });
    // Ctrl+0 puts the zoom back to 100 percent, true scale.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { ui->tbZoom->setValue(100); });

    const QString title = m_pages.isEmpty() ? QString() : m_pages.first().templateTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + title);
    // Gives the sheet its first scale; it stays empty until refresh.
    tbZoomChange();
}

TfrmPrintPreview::~TfrmPrintPreview()
{
    m_db.close();
}

double TfrmPrintPreview::truePixelsPerMm() const
{
    // The screen's own size when it reports a believable one; otherwise the
    // desktop's logical resolution.
    const QScreen *s = screen();
    double dpi = s ? s->physicalDotsPerInchX() : 0;
    // A missing, implausible or NaN physical dpi falls back to the logical one; the comparison
    // fails for NaN. Example: 96 dpi gives 3.78 px/mm.
    if (!(dpi >= 40 && dpi <= 600))
        dpi = logicalDpiX();
    return dpi / 25.4;
}

RecordingPrintDevice::Setup TfrmPrintPreview::imitatePrinter()
{
    // The engine's own printer decides the sheet, the resolution and the
    // width of every font, so the recorded positions are the ones it would
    // print at.
    QPrinterDevice &printer = m_main.printEngine().device();
    RecordingPrintDevice::Setup setup;
    const QString name = printer.printerName();
    // With no printer name, a placeholder name is used so the recording still has one printer.
    setup.printers = {name.isEmpty() ? QStringLiteral("预览") : name};
    // The lambdas hold the engine's device by reference and query it each time the recording asks.
    setup.page = [&printer](PageOrientation o) { return printer.printerPage(o); };
    setup.averageCharWidth = [&printer](const PrintFont &font, int) {
        // The font must be selected first: the average width is the selected font's.
        printer.selectFont(font);
        return printer.averageCharWidth();
    };
    return setup;
}

bool TfrmPrintPreview::refresh()
{
    // Not while a print runs (a message box of the job gives the focus
    // back here): the preview measures fonts on the same printer.
    if (m_refreshing || m_main.printEngine().device().isPrinting())
        return m_preview.ready;
    m_refreshing = true;
    m_preview = previewJob(m_db, m_pages, m_visible, m_plan, imitatePrinter());
    // Cleared first, so a preview that is not ready shows no form size.
    m_paper.reset();
    QImage picture;
    if (m_preview.ready) {
        const int id = m_preview.templateId;
        m_paper = TemplatePaper(m_main.programFolder(), id).size();
        try {
            // A database failure leaves the picture null and closes the connection.
            if (const std::optional<TemplateRow> row = TemplateStore(m_db).templateRow(id))
                picture = QImageReader(m_main.programFolder().imageFile(row->pictureFileName())).read();
        } catch (const DbError &) {
            m_db.close();   // the picture stays away, as on the entry window
        }
    }
    m_sheet->setSheet(m_preview.page, m_paper, picture);
    showPaperSize();
    // The page index is kept within the new count: index 4 with 3 pages becomes 2, and no pages
    // gives 0.
    showPage(std::clamp(m_pageIndex, 0, std::max(0, pageCount() - 1)));
    m_refreshing = false;
    return m_preview.ready;
}

void TfrmPrintPreview::showPage(int index)
{
    // Index 0 is accepted with no pages, so the label can read page 0 of 0.
    if (index < 0 || (index >= pageCount() && pageCount() > 0))
        return;
    m_pageIndex = index;
    m_sheet->setTexts(pageCount() > 0 ? m_preview.pages.at(index) : QList<PreviewText>());
    ui->lbPage->setText(QStringLiteral("第 %1 页，共 %2 页").arg(pageCount() > 0 ? index + 1 : 0).arg(pageCount()));
    ui->btPrevPage->setEnabled(index > 0);
    ui->btNextPage->setEnabled(index + 1 < pageCount());
    showStatus();
    syncRulers();
}

QString TfrmPrintPreview::notice() const
{
    return ui->lbNotice->text();
}

void TfrmPrintPreview::showStatus()
{
    const PrinterPage &page = m_preview.page;
    QStringList notes;
    if (!m_preview.ready) {
        for (const JobMessage &m : m_preview.messages)
            notes << m.text;
    } else {
        if (m_main.installedPrinters().isEmpty())
            notes << QStringLiteral("没有安装打印机：按默认纸张预览，打印前请先安装打印机。");
        if (!m_paper)
            notes << QStringLiteral("该模板还没有纸张尺寸：只在打印机的纸张（%1×%2 毫米）上显示文字，不显示底图。"
                                    "填写“纸张宽/高 (0.1毫米)”后按快递单的实际大小显示底图。")
                         .arg(mm(page.width), mm(page.height));
        else if (m_paper->width() > page.width + 0.5 || m_paper->height() > page.height + 0.5)
            notes << QStringLiteral("快递单（%1×%2 毫米）比打印机当前的纸张（%3×%4 毫米）大，超出的部分打印不出来；"
                                    "请在“打印机设置”中选择能放下快递单的纸张。")
                         .arg(mm(m_paper->width()), mm(m_paper->height()), mm(page.width), mm(page.height));
        if (const int cut = m_sheet->textsOutsidePrintableArea())
            notes << QStringLiteral("有 %1 处文字超出打印机纸张的可打印区域（虚线框），打印时会被截掉。").arg(cut);
        notes << m_preview.itemErrors;
    }
    ui->lbNotice->setText(notes.join(QLatin1Char('\n')));
    ui->lbNotice->setVisible(!notes.isEmpty());

    const QString printer = page.printerName.isEmpty() ? QStringLiteral("（无）") : page.printerName;
    ui->lbPrinter->setText(
        QStringLiteral("打印机：%1　纸张 %2×%3 毫米（%4）　%5 dpi　可打印区域起点：距左 %6 毫米，距顶 %7 毫米　"
                       "整体偏移：右 %8 毫米，下 %9 毫米")
            .arg(printer, mm(page.width), mm(page.height),
                 page.orientation == PageOrientation::Landscape ? QStringLiteral("横向") : QStringLiteral("纵向"))
            .arg(page.dpiX)
            .arg(mm(page.printableLeft()), mm(page.printableTop()), mm(m_preview.xMove), mm(m_preview.yMove)));
}

void TfrmPrintPreview::showPaperSize()
{
    for (QSpinBox *box : {ui->sePaperWidth, ui->sePaperHeight}) {
        // Blocked so showing the stored size emits no signals from the boxes.
        const QSignalBlocker block(box);
        // With no stored size, both boxes show 0.
        const int value = m_paper ? (box == ui->sePaperWidth ? m_paper->width() : m_paper->height()) : 0;
        box->setValue(value);
    }
    // The boxes work only when the preview is ready, because only then is the template id known.
    const bool known = m_preview.ready;
    ui->sePaperWidth->setEnabled(known);
    ui->sePaperHeight->setEnabled(known);
}

void TfrmPrintPreview::tbZoomChange()
{
    QScrollArea *area = ui->scrollSheet;
    QWidget *view = area->viewport();
    // The point in the middle of the view stays there.
    const QPointF middle = m_sheet->mapFrom(view, QPointF(view->width() / 2.0, view->height() / 2.0));
    const PaperPoint at = m_sheet->toPaper(middle);
    // Example: 3.78 px/mm at 150 percent gives 5.67 px/mm; setScale resizes the sheet before the
    // scroll bars are set.
    m_sheet->setScale(truePixelsPerMm() * ui->tbZoom->value() / 100.0);
    const QPointF moved = m_sheet->toWidget(at);
    area->horizontalScrollBar()->setValue(int(std::lround(moved.x() - view->width() / 2.0)));
    area->verticalScrollBar()->setValue(int(std::lround(moved.y() - view->height() / 2.0)));
    ui->lbZoom->setText(QStringLiteral("%1%").arg(ui->tbZoom->value()));
    syncRulers();
}

void TfrmPrintPreview::zoomBy(int steps)
{
    const int value = ui->tbZoom->value();
    // To the next mark of the slider.
    const int next = steps > 0 ? (value / kZoomStep + 1) * kZoomStep : ((value + kZoomStep - 1) / kZoomStep - 1) * kZoomStep;
    ui->tbZoom->setValue(next);
}

void TfrmPrintPreview::tbStrengthChange()
{
    m_sheet->setPictureStrength(ui->tbStrength->value());
    ui->lbStrength->setText(QStringLiteral("%1%").arg(ui->tbStrength->value()));
}

void TfrmPrintPreview::sePaperSizeExit()
{
    static bool telling = false;   // a message box takes the focus: one message at a time
    if (telling || !m_preview.ready)
        return;
    const QSize typed(ui->sePaperWidth->value(), ui->sePaperHeight->value());
    // An unchanged size, or both boxes at 0 with nothing stored, needs no write.
    if (m_paper ? typed == *m_paper : typed.isNull())
        return;
    TemplatePaper paper(m_main.programFolder(), m_preview.templateId);
    // 0 stands for no size and is always allowed; any other value must lie within TemplatePaper's
    // bounds.
    const auto bad = [](int v) { return v != 0 && (v < TemplatePaper::kMinimum || v > TemplatePaper::kMaximum); };
    if (bad(typed.width()) || bad(typed.height())) {
        telling = true;
        Messages::warn(QStringLiteral("纸张宽/高应在 %1 到 %2 之间（单位 0.1 毫米，即 %3 到 %4 毫米）。")
                           .arg(TemplatePaper::kMinimum)
                           .arg(TemplatePaper::kMaximum)
                           .arg(TemplatePaper::kMinimum / 10)
                           .arg(TemplatePaper::kMaximum / 10),
                       QStringLiteral("提示"), this);
        telling = false;
        showPaperSize();   // the boxes show what is stored
        return;
    }
    bool written = true;
    if (typed.width() == 0 || typed.height() == 0) {
        if (!m_paper)
            return;   // a new size: the other side is still to come
        // Either side of a stored size set to 未设置 takes the size away,
        // so the boxes never show half a size that is not stored.
        written = paper.clear();
    } else {
        // Both sides are non-zero here, so a full size is written.
        written = paper.setSize(typed);
    }
    if (!written) {
        // Nothing was stored, so the boxes go back to the stored size after the message.
        Messages::error(QStringLiteral("纸张尺寸无法保存：写不进文件 %1").arg(paper.layoutFile()),
                        QStringLiteral("错误"), this);
        showPaperSize();
        return;
    }
    // The preview rereads the stored size and picture.
    refresh();
}

void TfrmPrintPreview::printPages()
{
    // One job for all drafts: the same source gets each draft in turn, with a new page between
    // drafts, inside one Prepare, TransBegin and TransEnd.
    if (m_pages.isEmpty())
        return;
    DraftPrintSource source(m_pages.first(), m_visible);
    std::unique_ptr<PrintJob> job = m_main.printEngine().makeJob(m_db, source, m_plan);
    // More than one draft prints as a batch.
    if (m_pages.size() > 1)
        job->setKind(PrintKind::Batch);
    job->PrintPrepare();
    job->PrinterTransBegin();
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        if (i > 0)
            job->NewCheckPage();
        source.setDraft(m_pages.at(i));
        job->SendCheckToPrinter();
    }
    job->PrinterTransEnd();
}

void TfrmPrintPreview::btPrintClick()
{
    // The print action may close the dialog, which deletes it; the guard keeps the button from
    // being touched afterwards, and disabling it blocks a second click during the print.
    QPointer<TfrmPrintPreview> alive(this);
    ui->btPrint->setEnabled(false);
    if (m_print)
        m_print();
    else
        printPages();
    if (alive)
        ui->btPrint->setEnabled(true);
}

void TfrmPrintPreview::syncRulers()
{
    // Rulers may be asked to sync before the sheet exists.
    if (!m_sheet)
        return;
    const QSizeF sheet = m_sheet->sheetMm();
    // The sheet's 0 mm corner is mapped into the dialog and then into each ruler's own
    // coordinates, which the ruler takes as its origin.
    const QPoint origin = m_sheet->mapTo(this, QPoint(PreviewSheet::kMargin, PreviewSheet::kMargin));
    ui->rulerTop->setScale(m_sheet->scale(), ui->rulerTop->mapFrom(this, origin).x(), sheet.width());
    ui->rulerLeft->setScale(m_sheet->scale(), ui->rulerLeft->mapFrom(this, origin).y(), sheet.height());
}

void TfrmPrintPreview::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Coming back from calibration or design mode: show what is stored now.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        refresh();
}

void TfrmPrintPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    syncRulers();
}

void TfrmPrintPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // True scale belongs to the screen the window is on.
    if (QWindow *window = windowHandle(); window && !m_followsScreen) {
        connect(window, &QWindow::screenChanged, this, &TfrmPrintPreview::tbZoomChange);
        m_followsScreen = true;
    }
    syncRulers();
}

bool TfrmPrintPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Only Ctrl+wheel is taken, so the scroll area does not also scroll; a plain wheel passes
        // on.
        if (wheel->modifiers() & Qt::ControlModifier) {
            zoomBy(wheel->angleDelta().y() > 0 ? 1 : -1);
            return true;
        }
    } else if (watched == m_sheet && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        syncRulers();
    }
    return QDialog::eventFilter(watched, event);
}

QWidget *showPrintPreview(AppContext &main, QList<WaybillDraft> pages, VisibleControls visible, const WalkPlan &plan,
                          QWidget *parent, PreviewPrintAction print)
{
    // No drafts, no preview.
    if (pages.isEmpty())
        return nullptr;
    auto *preview = new TfrmPrintPreview(main, std::move(pages), std::move(visible), plan, std::move(print), parent);
    // A preview that is not ready is never shown: its messages go to the user over the parent, the
    // dialog is deleted, and null is returned.
    if (!preview->refresh()) {
        const PrintJob::MessageSink tell = jobMessagesToUser(parent);
        for (const JobMessage &m : preview->preview().messages)
            tell(m);
        delete preview;
        return nullptr;
    }
    // Any preview already open is closed, and so deleted, before this one takes its place.
    if (QPointer<TfrmPrintPreview> &open = openPreview(); open)
        open->close();
    openPreview() = preview;
    // Large enough for a form at true scale on most screens.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // At most 1180×900, and never more than nine tenths of the screen's free area.
        preview->resize(std::min(1180, room.width() * 9 / 10), std::min(900, room.height() * 9 / 10));
    }
    preview->show();
    preview->raise();
    preview->activateWindow();
    return preview;
}

} // namespace kdd::ui
