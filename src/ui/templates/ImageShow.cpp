/*
 * Shows a picture in its own top-level window of the requested size, centred on the available area
 * of the parent's screen, or of the primary screen without a parent. A click or double-click on
 * the picture, or Escape, Return, Enter or Space, closes it.
 */
#include "ImageShow.h"

#include "ui_ImageShow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>

namespace kdd::ui {

TfrmImageShow::TfrmImageShow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::TfrmImageShow>())
{
    ui->setupUi(this);
    ui->Image1->installEventFilter(this);
}

TfrmImageShow::~TfrmImageShow() = default;

void TfrmImageShow::showPicture(const QImage &picture, const QSize &size)
{
    m_picture = picture;
    ui->Image1->setPixmap(QPixmap::fromImage(picture));
    resize(size);
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    // raise and activateWindow bring an already open window to the front.
    raise();
    activateWindow();
}

bool TfrmImageShow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Image1
        && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        // The event is consumed, so the picture label does nothing further with it.
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmImageShow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace kdd::ui
