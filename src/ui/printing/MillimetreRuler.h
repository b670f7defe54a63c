#pragma once

#include <QWidget>

namespace kdd::ui {

// A plain ruler in millimetres along one edge of a paper shown on screen:
// a tick every millimetre (or fewer when they would crowd), longer ones
// every 5 and 10, numbers every 10 (or 20, 50). Lets a user read where a
// text lands and compare it with an item's "距左"/"距顶".
class MillimetreRuler : public QWidget
{
    Q_OBJECT

public:
    explicit MillimetreRuler(QWidget *parent = nullptr);

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    // Screen pixels per millimetre, where 0 mm lies in this widget's
    // coordinates (along the ruler), and how many millimetres to mark.
    void setScale(double pixelsPerMm, double originPx, double lengthMm);
    double pixelsPerMm() const { return m_pixelsPerMm; }
    double originPx() const { return m_origin; }

    // The steps the ruler uses at its scale: minor ticks and numbers, mm.
    int tickStep() const;
    int numberStep() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation = Qt::Horizontal;
    double m_pixelsPerMm = 4;
    double m_origin = 0;
    double m_length = 0;
};

} // namespace kdd::ui
