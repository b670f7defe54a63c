#pragma once

#include "FormSheet.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace kdd::formgen {

// One waybill template as the picture drawing needs it: its row of
// CKTypeTable and the boxes its layout INI shows.
struct WaybillTemplate
{
    struct Box
    {
        QString name;   // as spelled on the form (zdHKR, defCheck0)
        QRect rect;     // pixels of the picture
    };

    int id = 0;
    QString describe;      // TypeDescribe
    QSize size;            // TWidth x THeight
    QStringList captions;  // the tick options of CheckBoxs
    QList<Box> boxes;      // the shown boxes
};

// A blank paper form of the template's courier: header with the courier's
// name and the pre-printed waybill number, ruled cells around every shown
// box with their printed headings (grown from the boxes as FormSheet says),
// title bands for sender and receiver, and a footer.
QImage drawWaybill(const WaybillTemplate &t, const FormSheet &formSheet);

} // namespace kdd::formgen
