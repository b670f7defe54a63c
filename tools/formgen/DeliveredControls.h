#pragma once

// The waybill controls as the delivered forms lay them out and print them.
// Names, kinds, labels and the print order come from the control catalogue
// (core/entry/WaybillControls.h); the forms add the font each item prints
// in.

#include "core/entry/WaybillControls.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kdd::formgen {

// NameDict lists this many tick options (勾选项1 …), more than any
// delivered form has, so that a template with more options still lays
// them out.
inline constexpr int kTickLabels = 6;

// The controls a form has a box for, in catalogue order, the tick options
// expanded to defCheck0 … defCheck<ticks - 1>: every control but the
// customer numbers, which the entry window keeps hidden (they only come
// from the address book).
QStringList formControls(int ticks);

// One print item of the delivered forms.
struct DeliveredItem
{
    QString control;
    int fontSize;   // points
    bool bold;
};

// The printed controls in print order (ShowOrd), with their font.
QList<DeliveredItem> deliveredItems(int ticks);

// The control's kind (tick options included); Edit for a name the
// catalogue does not know.
ControlKind controlKind(const QString &control);

// The label design mode lists the control under (勾选项1 … for the tick
// options).
QString controlLabel(const QString &control);

QString tickControl(int index);

} // namespace kdd::formgen
