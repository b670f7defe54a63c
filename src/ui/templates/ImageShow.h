#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <memory>

namespace Ui {
class TfrmImageShow;
}

namespace kdd::ui {

// The picture window ("砚舟图示"): one picture filling a resizable window,
// centred on the screen. A click or a double click on the picture closes
// it. Template packages open one for each preview; its owner decides
// whether it is kept or freed when closed.
class TfrmImageShow : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmImageShow(QWidget *parent = nullptr);
    ~TfrmImageShow() override;

    // Shows picture with window and picture at size, centred on the
    // screen, without blocking other windows.
    void showPicture(const QImage &picture, const QSize &size);
    QImage picture() const { return m_picture; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc, Enter and Space close it too, for keyboard use.
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmImageShow> ui;
    QImage m_picture;
};

} // namespace kdd::ui
