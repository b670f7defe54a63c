/*
 * Shows a fixed-size frameless splash, centred on the primary screen, whose picture is stretched
 * to Width by Height. When the picture file cannot be loaded, a coloured caption is shown instead.
 * showForOneSecond blocks its caller in a local event loop, so the splash paints and events keep
 * flowing until it hides.
 */
#include "Boot.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace kdd::ui {

Tfm_Boot::Tfm_Boot(const QString &picturePath, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Tfm_Boot"));
    setFixedSize(Width, Height);
    auto *picture = new QLabel(this);
    picture->setGeometry(0, 0, Width, Height);
    picture->setScaledContents(true);
    const QPixmap pixmap(picturePath);
    if (pixmap.isNull()) {
        picture->setText(QStringLiteral("砚舟快递打印"));
        picture->setAlignment(Qt::AlignCenter);
        picture->setStyleSheet(QStringLiteral("background: #c4d9c4; font-size: 22pt; font-weight: bold;"));
    } else {
        picture->setPixmap(pixmap);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void Tfm_Boot::showForOneSecond()
{
    show();
    // repaint draws at once rather than queuing an update, so the picture is on screen as soon as
    // the wait begins.
    repaint();
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    hide();
}

} // namespace kdd::ui
