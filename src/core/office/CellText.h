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

} // namespace kdd::CellText
