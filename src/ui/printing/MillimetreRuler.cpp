/*
 * Draws a millimetre ruler along a horizontal or vertical edge. setScale gives pixels per
 * millimetre, the pixel position of 0 mm and the length in mm, and paintEvent draws from those
 * three. tickStep and numberStep choose spacings from the current scale and font so marks and
 * labels don't crowd when zoomed out.
 */
#include "MillimetreRuler.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace kdd::ui {

namespace {

constexpr int kThickness = 24;

} // namespace

MillimetreRuler::MillimetreRuler(QWidget *parent) : QWidget(parent)
{
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    // The labels use 80% of the widget font, but never below 6 points.
    f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.8));
    setFont(f);
}

void MillimetreRuler::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    setSizePolicy(orientation == Qt::Horizontal ? QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed)
                                                : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding));
    updateGeometry();
    update();
}

void MillimetreRuler::setScale(double pixelsPerMm, double originPx, double lengthMm)
{
    // Exact equality is enough here: an unchanged scale skips the repaint.
    if (pixelsPerMm == m_pixelsPerMm && originPx == m_origin && lengthMm == m_length)
        return;
    m_pixelsPerMm = pixelsPerMm;
    m_origin = originPx;
    m_length = lengthMm;
    update();
}

int MillimetreRuler::tickStep() const
{
    // Ticks at least three pixels apart.
    for (int step : {1, 2, 5, 10})
        if (step * m_pixelsPerMm >= 3)
            return step;
    return 20;
}

int MillimetreRuler::numberStep() const
{
    // Numbers far enough apart for three digits.
    const int room = fontMetrics().horizontalAdvance(QStringLiteral("000")) + 6;
    // Vertical labels stack by line height rather than width.
    const int needed = m_orientation == Qt::Horizontal ? room : fontMetrics().height() + 4;
    for (int step : {10, 20, 50, 100})
        if (step * m_pixelsPerMm >= needed)
            return step;
    return 200;
}

QSize MillimetreRuler::sizeHint() const
{
    const int thick = std::max(kThickness, fontMetrics().horizontalAdvance(QStringLiteral("000")) + 8);
    return m_orientation == Qt::Horizontal ? QSize(100, fontMetrics().height() + 12) : QSize(thick, 100);
}

void MillimetreRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const bool across = m_orientation == Qt::Horizontal;
    const int thick = across ? height() : width();
    const int along = across ? width() : height();
    p.setPen(palette().color(QPalette::Mid));
    if (across)
        p.drawLine(0, thick - 1, along, thick - 1);
    else
        p.drawLine(thick - 1, 0, thick - 1, along);

    p.setPen(palette().color(QPalette::WindowText));
    const int tick = tickStep();
    const int number = numberStep();
    // The first tick at or past the widget's start: origin -37 px at 2 px/mm gives floor(18.5) =
    // 18, rounded down to the 5 mm step = 15. A positive origin clamps to 0.
    const int first = std::max(0, int(std::floor(-m_origin / m_pixelsPerMm)) / tick * tick);
    for (int mm = first; mm <= m_length; mm += tick) {
        const double at = m_origin + mm * m_pixelsPerMm;
        if (at > along)
            break;
        // Ticks at whole centimetres are longest, half centimetres middle, the rest shortest.
        const int len = mm % 10 == 0 ? thick / 2 : (mm % 5 == 0 ? thick / 3 : thick / 5);
        const int pos = int(std::lround(at));
        if (across)
            p.drawLine(pos, thick - 1 - len, pos, thick - 1);
        else
            p.drawLine(thick - 1 - len, pos, thick - 1, pos);
        // Only multiples of the label step get a number.
        if (mm % number != 0)
            continue;
        const QString label = QString::number(mm);
        if (across)
            p.drawText(QPoint(pos + 2, fontMetrics().ascent() + 1), label);
        else
            p.drawText(QRect(1, pos + 1, thick - 4, fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop, label);
    }
}

} // namespace kdd::ui
