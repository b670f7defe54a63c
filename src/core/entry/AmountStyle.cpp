/*
 * Lists the capital-amount styles, parses a style's text into the number of integer places and a
 * decimal format, and turns a typed amount into capitals with amountToCapitals.
 */
#include "AmountStyle.h"

#include "core/util/TextUtils.h"

namespace kdd {

const QStringList &AmountStyle::items()
{
    static const QStringList styles = {
        QStringLiteral("00000.00  限万位到分"), QStringLiteral("00000.0   限万位到角"),
        QStringLiteral("00000     限万位无小数"), QStringLiteral("0000.00   限千位到分"),
        QStringLiteral("0000.0    限千位到角"), QStringLiteral("0000      限千位无小数"),
        QStringLiteral("000.00    限百位到分"), QStringLiteral("000.0     限百位到角"),
        QStringLiteral("000       限百位无小数"), QStringLiteral("000000.00 限十万位到分"),
        QStringLiteral("000000.0  限十万位到角"), QStringLiteral("000000    限十万位无小数"),
        Lowercase,
    };
    return styles;
}

AmountStyle AmountStyle::parse(const QString &styleText)
{
    AmountStyle s;
    const QString text = styleText.trimmed();
    // An empty text or the lowercase style keeps the default, which prints the amount as typed.
    if (text.isEmpty() || text == Lowercase)
        return s;
    s.lowercase = false;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        blank = text.size();
    if (point >= 0) {
        // Example: "00000.00  限万位到分" has its point at 5, so 5 places; the blank is at 8, so mid(4,
        // 4) gives "0.00".
        s.integerPlaces = int(point);
        // From the digit before the point up to the character before the blank.
        const qsizetype from = qMax<qsizetype>(0, point - 1);
        s.format = text.mid(from, blank - from);
    } else {
        // Example: "0000      限千位无小数" has its first blank at 4, so 4 places and format "0".
        s.integerPlaces = int(blank);
        s.format = QStringLiteral("0");
    }
    return s;
}

QString AmountStyle::convert(const QString &typedAmount, bool *isNumber) const
{
    if (isNumber)
        *isNumber = true;
    // A blank amount is returned as typed, and so is a non-number, with isNumber set to false.
    if (lowercase || trimBlanks(typedAmount).isEmpty())
        return typedAmount;
    if (!isNumberText(typedAmount)) {
        if (isNumber)
            *isNumber = false;
        return typedAmount;
    }
    return amountToCapitals(typedAmount, integerPlaces, format);
}

} // namespace kdd
