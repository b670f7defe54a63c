#pragma once

#include <QString>

namespace kdd {

class ProgramFolder;

// The kind every waybill template's TypeName begins with.
inline const QString kWaybillKind = QStringLiteral("快递单");

// One kind of bill a template can be: its INI files are named by the code,
// and its template numbers start at firstNumber.
struct BillKind
{
    QString name;
    QString code;
    int firstNumber = 0;
};

// The kind named name, or nullptr for a kind without code.
const BillKind *findBillKind(const QString &name);

// The text of typeName before the first full-width "（", or, when that is
// empty, before the first ASCII "("; empty when neither gives a kind.
QString billKindOf(const QString &typeName);

// "kdd1401.ini" for 快递单(…) and 1401: code + id + ".ini"; empty when the
// template has no kind or its kind has no code.
QString templateIniName(const QString &typeName, int checkTypeId);

// config/kdd<id>.ini: the screen layout and remembered options of a waybill
// template.
QString layoutIniPath(const ProgramFolder &folder, int checkTypeId);

} // namespace kdd
