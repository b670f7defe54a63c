/*
 * Builds the about dialog from its form, fills the version and contact lines, centres it on the
 * primary screen and arms a single-shot timer that accepts it after AutoCloseMs. Every child
 * widget is filtered by the dialog. A press on a child lands in eventFilter, and a press on the
 * bare dialog lands in mousePressEvent.
 */
#include "About.h"

#include "ui_About.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace kdd::ui {

Tfm_About::Tfm_About(const QString &version, const QString &contactUrl, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
    , ui(std::make_unique<Ui::Tfm_About>())
    , m_contactUrl(contactUrl)
{
    ui->setupUi(this);
    ui->lbVersion->setText(QStringLiteral("当前版本：") + version + QStringLiteral("(SOFT)"));
    ui->lbContact->setText(QStringLiteral("联系我们：") + contactUrl);
    // Labels swallow clicks; watch them so a click anywhere closes.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // The dialog is the timer's context object, so the timer is dropped if the dialog is destroyed
    // before it fires.
    QTimer::singleShot(AutoCloseMs, this, &QDialog::accept);
}

Tfm_About::~Tfm_About() = default;

bool Tfm_About::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == ui->lbContact)
            emit contactClicked(m_contactUrl);
        accept();
        // Returning true stops the press here, so the label never handles it after the dialog is
        // accepted.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfm_About::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    accept();
}

} // namespace kdd::ui
