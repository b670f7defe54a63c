#pragma once

// The waybill forms delivered with the program: each one's template row and
// the cells its input boxes sit in on the picture.

#include "CellLayout.h"
#include "FormSheet.h"

#include <QList>
#include <QSize>
#include <QString>

namespace kdd::formgen {

struct DeliveredForm
{
    int id = 0;              // CheckTypeID
    QString typeName;        // TypeName
    QString describe;        // TypeDescribe
    QString imgFile;         // ImgFile
    QSize picture;           // TWidth × THeight, screen pixels
    QSize paper;             // the paper form, tenths of a millimetre, as the picture shows it
    int hvPrint = 0;         // 1: fed sideways, printed landscape
    int showOrd = 0;
    QString isDefault;       // "默认" or "0"
    QString checkBoxs;       // the tick options, comma-separated
    QHash<QString, QRect> boxes;   // every input's box, picture panel pixels

    QStringList tickCaptions() const;
};

// The inputs a form lays out, in the layout INI's order: every waybill input
// and the form's tick options.
QStringList formInputs(const DeliveredForm &form);

// Lays out every delivered form; throws LayoutError when a form cannot be
// laid out as described.
QList<DeliveredForm> layOutDeliveredForms(const FormSheet &sheet);

} // namespace kdd::formgen
