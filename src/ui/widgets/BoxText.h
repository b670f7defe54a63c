#pragma once

#include <QString>

class QWidget;

namespace kdd::ui {

// The text of a waybill input box, whatever its kind (line, memo, pick list,
// date as yyyy-MM-dd); empty for other widgets.
QString widgetText(const QWidget *w);

// Puts text into an input box without a change signal when it already
// holds it; a fixed pick list takes only one of its items, a date box only
// a valid yyyy-MM-dd date.
void setWidgetText(QWidget *w, const QString &text);

} // namespace kdd::ui
