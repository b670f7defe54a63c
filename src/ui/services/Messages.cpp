/*
 * Routes every message box through one static handler: when a handler is installed it gets the
 * Message and its return value is the answer, otherwise a QMessageBox is built and run modally.
 * inform, warn, error, ask and answeredNo differ only in how they fill the Message before calling
 * show.
 */
#include "Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QMessageBox>

namespace kdd::ui {

namespace {
Messages::Handler &handler()
{
    // A function-local static, so it exists before first use and stays empty until setHandler is
    // called.
    static Messages::Handler h;
    return h;
}
} // namespace

void Messages::setHandler(Handler h)
{
    handler() = std::move(h);
}

void Messages::inform(const QString &text, const QString &caption, QWidget *parent)
{
    show({text, caption, Icon::Information, false}, parent);
}

void Messages::warn(const QString &text, const QString &caption, QWidget *parent)
{
    show({text, caption, Icon::Warning, false}, parent);
}

void Messages::error(const QString &text, const QString &caption, QWidget *parent)
{
    show({text, caption, Icon::Error, false}, parent);
}

bool Messages::ask(const QString &text, const QString &caption, Icon icon, QWidget *parent)
{
    return show({text, caption, icon, true}, parent);
}

bool Messages::answeredNo(const QString &text, const QString &caption, Icon icon, QWidget *parent)
{
    Message m{text, caption, icon, true};
    // Esc is made to mean Yes and the result is inverted, so only an explicit No returns true.
    m.escapeIsYes = true;
    return !show(m, parent);
}

bool Messages::show(const Message &m, QWidget *parent)
{
    if (handler())
        return handler()(m);
    // Without a parent, the active window is used so the box opens over it.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(m.caption);
    box.setText(m.text);
    switch (m.icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (m.question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Yes is the default button, so Enter answers Yes.
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        if (m.escapeIsYes)
            box.setEscapeButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    // Qt's margins let a long line run up to the box's edge; give the text
    // room on every side (the layout is rebuilt by the setters above, so
    // this comes last).
    if (QLayout *layout = box.layout())
        layout->setContentsMargins(18, 16, 28, 14);
    // An OK box always returns true; a question returns true only when Yes was chosen, including
    // by Esc when escapeIsYes is set.
    return box.exec() == QMessageBox::Yes || (!m.question);
}

} // namespace kdd::ui
