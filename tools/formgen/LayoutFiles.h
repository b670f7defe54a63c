#pragma once

// The data files of the delivered forms, written from their layouts:
// data/sql/10_templates.sql (template rows and print items),
// data/sql/11_namedict.sql (the labels of the inputs) and
// data/config/kdd<ID>.ini (each form's input layout and paper size).

#include "DeliveredForms.h"

#include <QString>

#include <functional>

namespace kdd::formgen {

// One print item (ckControl row) of a form.
struct PrintItemRow
{
    int x = 0;             // CtlX, tenths of a millimetre
    int y = 0;             // CtlY
    int fontSize = 10;
    bool bold = false;
    QString fitParam;      // equal-width cell pitch, or empty
    QString breakNum;      // characters per wrapped line, or empty
    int breakFontSize = 0;
};

// How far right of its position the print engine starts a text of the
// given size and weight, in tenths of a millimetre.
using LeftCompensation = std::function<double(int pointSize, bool bold)>;

// The compensation of the print engine with the installed 宋体.
LeftCompensation engineCompensation();

// The print item for the box of control on form: the box mapped onto the
// paper, the text placed so that it starts inside the box after the
// engine's left compensation.
PrintItemRow printItemFor(const DeliveredForm &form, const FormSheet &sheet, const QString &control, int fontSize,
                          bool bold, const LeftCompensation &compensation);

QString templatesSql(const QList<DeliveredForm> &forms, const FormSheet &sheet, const LeftCompensation &compensation);
QString nameDictSql();
QString layoutIni(const DeliveredForm &form);

// Writes the three kinds of files below dataDir (its sql/ and config/
// folders), each atomically. Returns false with *error set when a file
// cannot be written.
bool writeLayoutFiles(const QString &dataDir, const QList<DeliveredForm> &forms, const FormSheet &sheet,
                      const LeftCompensation &compensation, QString *error);

} // namespace kdd::formgen
