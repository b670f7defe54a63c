/*
 * Draws one page at a chosen scale and answers where things sit on it. Paper positions in tenths
 * of a millimetre become widget pixels through toWidget and toPaper, which add or remove the
 * kMargin border and multiply or divide by m_pixelsPerMm. setSheet and setScale resize the widget
 * to sizeHint and drop the cached scaled picture, so the next paint rebuilds it. paintEvent draws
 * the background, shadows, white sheets, the faded picture, the outlines, and then the texts
 * clipped to the printable area. textRect sizes fonts through screenFont, the same way paintEvent
 * does, so the overflow count and the tooltips match what is painted.
 */
#include "PreviewSheet.h"

#include "printer/QPrinterDevice.h"
#include "core/printing/PrintFonts.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>

#include <cmath>

namespace kdd::ui {

namespace {

// Millimetres per point.
constexpr double kMmPerPoint = 25.4 / 72.0;

// Tenths to millimetres with one decimal, for the tooltips: 64 gives "6.4".
QString mm(double tenths)
{
    return QString::number(tenths / 10.0, 'f', 1);
}

} // namespace

PreviewSheet::PreviewSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewSheet"));
    // paintEvent fills the whole exposed rectangle first, so Qt need not clear the background
    // before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

void PreviewSheet::setSheet(const PrinterPage &page, std::optional<QSize> paper, const QImage &picture)
{
    m_page = page;
    m_paper = paper;
    m_picture = picture;
    // An empty pixmap never matches the paper size, so paintEvent scales the new picture again.
    m_scaledPicture = QPixmap();
    // The widget's size follows the sheet, so a scroll area around it gets the new extent;
    // updateGeometry tells layouts that the hint changed.
    resize(sizeHint());
    updateGeometry();
    update();
}

void PreviewSheet::setTexts(const QList<PreviewText> &texts)
{
    m_texts = texts;
    update();
}

void PreviewSheet::setScale(double pixelsPerMm)
{
    // Zero, negative or unchanged scales are ignored, so m_pixelsPerMm stays positive and toPaper
    // never divides by zero.
    if (pixelsPerMm <= 0 || pixelsPerMm == m_pixelsPerMm)
        return;
    m_pixelsPerMm = pixelsPerMm;
    m_scaledPicture = QPixmap();
    resize(sizeHint());
    updateGeometry();
    update();
}

void PreviewSheet::setPictureStrength(int percent)
{
    m_strength = std::clamp(percent, 0, 100);
    update();
}

bool PreviewSheet::showsPicture() const
{
    // The picture needs all three: a known form size to stretch it over, a loaded image and a
    // strength above 0.
    return m_paper && !m_picture.isNull() && m_strength > 0;
}

QSizeF PreviewSheet::sheetMm() const
{
    // Each side is the larger one on its own: a 2100×2970 page with a 2300×1270 form gives 230×297
    // mm.
    double w = m_page.width, h = m_page.height;
    if (m_paper) {
        w = std::max<double>(w, m_paper->width());
        h = std::max<double>(h, m_paper->height());
    }
    return {w / 10.0, h / 10.0};
}

QSize PreviewSheet::sizeHint() const
{
    // Example: a 230 mm wide sheet at 4 px/mm is 920 px, plus 16 px on each side, so 952.
    const QSizeF s = sheetMm() * m_pixelsPerMm;
    return {int(std::ceil(s.width())) + 2 * kMargin, int(std::ceil(s.height())) + 2 * kMargin};
}

QPointF PreviewSheet::toWidget(PaperPoint at) const
{
    // Example: x = 250 (25 mm) at 4 px/mm lands at 16 + 100 = 116 px.
    return {kMargin + at.x / 10.0 * m_pixelsPerMm, kMargin + at.y / 10.0 * m_pixelsPerMm};
}

PaperPoint PreviewSheet::toPaper(QPointF p) const
{
    return {(p.x() - kMargin) / m_pixelsPerMm * 10.0, (p.y() - kMargin) / m_pixelsPerMm * 10.0};
}

QRectF PreviewSheet::paperRect(double left, double top, double width, double height) const
{
    const QPointF topLeft = toWidget({left, top});
    return {topLeft, QSizeF(width / 10.0 * m_pixelsPerMm, height / 10.0 * m_pixelsPerMm)};
}

QRectF PreviewSheet::printableRect() const
{
    // The printable area is cut to the page, so a margin the printer reports beyond the sheet
    // still stays on it.
    return paperRect(m_page.printableLeft(), m_page.printableTop(), m_page.printableAreaWidth(),
                     m_page.printableAreaHeight())
        .intersected(paperRect(0, 0, m_page.width, m_page.height));
}

QFont PreviewSheet::screenFont(const PrintFont &font) const
{
    QFont f = toQFont(font);
    // A font with no positive point size of its own keeps the size QFont gives it.
    const double points = font.pointSize > 0 ? font.pointSize : f.pointSizeF();
    // The em the printer gives the font, in screen pixels at this scale.
    const double emPixels = points * kMmPerPoint * m_pixelsPerMm;
    // Example: 10 pt is 3.53 mm, so 14.1 px at 4 px/mm; at 96 logical dpi that is 10.6 screen
    // points. The 0.5 pt floor keeps tiny zooms from making a zero-sized font.
    f.setPointSizeF(std::max(0.5, emPixels * 72.0 / logicalDpiY()));
    return f;
}

QRectF PreviewSheet::textRect(int i) const
{
    const PreviewText &t = m_texts.at(i);
    const QFontMetricsF metrics(screenFont(t.font), this);
    // The box starts at the text's top-left and is one advance wide and one line high, matching
    // paintEvent, which puts the baseline one ascent below t.at.
    return {toWidget(t.at), QSizeF(metrics.horizontalAdvance(t.text), metrics.height())};
}

int PreviewSheet::textsOutsidePrintableArea() const
{
    // Half a pixel of slack, so a text ending exactly on the edge is not counted as cut by
    // rounding.
    const QRectF printable = printableRect().adjusted(-0.5, -0.5, 0.5, 0.5);
    int outside = 0;
    for (int i = 0; i < m_texts.size(); ++i)
        if (!printable.contains(textRect(i)))
            ++outside;
    return outside;
}

void PreviewSheet::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Mid));

    const QRectF page = paperRect(0, 0, m_page.width, m_page.height);
    const QRectF paper = m_paper ? paperRect(0, 0, m_paper->width(), m_paper->height()) : QRectF();
    // Both 3 px shadows are drawn before either white sheet, so no shadow falls across the other
    // sheet.
    p.fillRect(page.translated(3, 3), palette().color(QPalette::Dark));
    if (m_paper)
        p.fillRect(paper.translated(3, 3), palette().color(QPalette::Dark));
    p.fillRect(page, Qt::white);
    if (m_paper)
        p.fillRect(paper, Qt::white);

    if (showsPicture()) {
        // The cached pixmap is rebuilt only when the paper's pixel size changes, and is stretched
        // to it without keeping the image's aspect ratio.
        const QSize size = paper.size().toSize();
        if (m_scaledPicture.size() != size)
            m_scaledPicture = QPixmap::fromImage(
                m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // The strength is the opacity: 60 draws the picture at 0.6, and it is reset to 1 so the
        // outlines and texts are drawn solid.
        p.setOpacity(m_strength / 100.0);
        p.drawPixmap(paper.topLeft(), m_scaledPicture);
        p.setOpacity(1);
    }

    // The form's edge, the printer's page (when the form does not fill it)
    // and the printable area.
    if (m_paper) {
        p.setPen(QPen(QColor(150, 110, 60), 1));
        // Shrunk by one pixel so the 1 px pen stays inside the rectangle's right and bottom edges.
        p.drawRect(paper.adjusted(0, 0, -1, -1));
    }
    // The dashed page outline appears only when there is no form or the form's rectangle differs
    // from the page.
    if (!m_paper || page != paper) {
        p.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
        p.drawRect(page.adjusted(0, 0, -1, -1));
    }
    const QRectF printable = printableRect();
    // Aligned rectangles are compared, so sub-pixel differences do not draw a dotted box on top of
    // the page edge.
    if (printable.toAlignedRect() != page.toAlignedRect()) {
        p.setPen(QPen(QColor(60, 120, 220), 1, Qt::DotLine));
        p.drawRect(printable.adjusted(0, 0, -1, -1));
    }

    // The texts, cut where the printer cuts them.
    p.setClipRect(printable);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const PreviewText &t : m_texts) {
        const QFont f = screenFont(t.font);
        p.setFont(f);
        p.setPen(t.font.color);
        const QPointF at = toWidget(t.at);
        // drawText takes the baseline, so the ascent is added to put the text's top at t.at, as
        // textRect assumes.
        p.drawText(QPointF(at.x(), at.y() + QFontMetricsF(f, this).ascent()), t.text);
    }
}

bool PreviewSheet::event(QEvent *event)
{
    // Only tooltips are handled here; every other event goes to QWidget.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const PaperPoint at = toPaper(help->pos());
    QString tip = QStringLiteral("距左 %1 毫米，距顶 %2 毫米").arg(mm(at.x), mm(at.y));
    // The first text whose box covers the pointer replaces the plain position tip; with none, the
    // tip gives the pointer's distance from the paper's left and top edges.
    for (int i = 0; i < m_texts.size(); ++i) {
        if (!textRect(i).contains(help->pos()))
            continue;
        const PreviewText &t = m_texts.at(i);
        tip = QStringLiteral("“%1”从 距左 %2 毫米、距顶 %3 毫米 起").arg(t.text, mm(t.at.x), mm(t.at.y));
        break;
    }
    QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

} // namespace kdd::ui
