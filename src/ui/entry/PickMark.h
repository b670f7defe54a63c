#pragma once

#include <QWidget>

namespace kdd::ui {

// The red dotted mark over the form the user clicks to pick a sender or a
// receiver from the address book.
class PickMark : public QWidget
{
    Q_OBJECT

public:
    explicit PickMark(const QString &name, const QString &hint, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace kdd::ui
