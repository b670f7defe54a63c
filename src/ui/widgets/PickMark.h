#pragma once

#include <QColor>
#include <QWidget>

namespace kdd::ui {

// The red dotted mark over the form the user clicks to pick a sender or a
// receiver from the address book.
class PickMark : public QWidget
{
    Q_OBJECT

public:
    explicit PickMark(const QString &name, const QString &hint, QWidget *parent = nullptr);

    // Red on the entry window; design mode shows the current item red and
    // the others blue.
    QColor outlineColor() const { return m_outline; }
    void setOutlineColor(const QColor &color);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_outline = Qt::red;
};

} // namespace kdd::ui
