/*
 * A small clickable widget that paints a 2-pixel dotted ellipse in a settable colour on a
 * see-through background, and emits clicked() on a left press; the name and hint become its object
 * name and tool tip.
 */
#include "PickMark.h"

#include <QMouseEvent>
#include <QPainter>

namespace kdd::ui {

PickMark::PickMark(const QString &name, const QString &hint, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    setToolTip(hint);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PickMark::setOutlineColor(const QColor &color)
{
    if (m_outline == color)
        return;
    m_outline = color;
    update();
}

void PickMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_outline, 2, Qt::DotLine);
    p.setPen(pen);
    p.drawEllipse(rect().adjusted(1, 1, -2, -2));
}

void PickMark::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace kdd::ui
