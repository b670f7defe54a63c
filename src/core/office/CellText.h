#pragma once

#include <QString>
#include <QStringView>

namespace kdd::CellText {

// A number as a spreadsheet's General format shows it, but never with an
// exponent or a trailing ".0": 13800001111 → "13800001111", 12.5 → "12.5",
// 0.1+0.2 → "0.3". At most 15 significant digits, as spreadsheets keep.
QString number(double value);

// Whether a number format shows its number as a date or time: the built-in
// date formats (the Chinese ones too), or a format code with y, m, d, h or
// s outside quotes, brackets and escapes.
bool isDateFormat(int numFmtId, QStringView code);

// A date serial (days since 1899-12-30; add 1462 first for workbooks in the
// 1904 date system) as the format code shows it. Codes this reader does not
// follow, and the built-in formats, give yyyy-m-d, with h:mm when the
// serial has a time of day.
QString date(double serial, QStringView code);

// How a cell's number format shows a number, the same for every format
// that stores numbers with a format (.xlsx, .xls): dates as the format
// lays them out, percentages with their sign, a format of zeros only
// ("000000", the spreadsheet's postcode format) with its leading zeros,
// anything else as General.
struct NumberFormat
{
    enum class Kind { General, Date, Percent, Zeros };
    Kind kind = Kind::General;
    QString code;     // Date: the layout
    int digits = 0;   // Zeros: the least number of digits

    // The format of a built-in id or, when code is not empty, of a custom code.
    static NumberFormat of(int numFmtId, const QString &code);
    QString show(double value, bool date1904) const;
};

} // namespace kdd::CellText
