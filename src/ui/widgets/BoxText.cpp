/*
 * Reads and writes the text of the waybill input widget kinds through one pair of functions,
 * testing the widget with qobject_cast in a fixed order: line edit, plain text edit, combo box,
 * date edit. Dates go in and out as ISO yyyy-MM-dd text, so a value read by widgetText can be
 * written back by setWidgetText.
 */
#include "BoxText.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kdd::ui {

QString widgetText(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(w))
        return m->toPlainText();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (auto *d = qobject_cast<const QDateEdit *>(w))
        return d->date().toString(Qt::ISODate);
    // Other widget kinds give an empty string, and setWidgetText ignores them.
    return {};
}

void setWidgetText(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // Comparing first means equal text emits no change signal and the edit is left untouched.
        if (e->text() != text)
            e->setText(text);
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
        if (m->toPlainText() != text)
            m->setPlainText(text);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        if (c->isEditable()) {
            if (c->currentText() != text)
                c->setEditText(text);
        } else {
            // Text that is not among a fixed box's items leaves the current selection as it is.
            const int i = c->findText(text);
            if (i >= 0)
                c->setCurrentIndex(i);
        }
    } else if (auto *d = qobject_cast<QDateEdit *>(w)) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        // Text in any other format, or an empty string, leaves the date as it was.
        if (date.isValid())
            d->setDate(date);
    }
}

} // namespace kdd::ui
