#pragma once

#include <QString>
#include <QStringList>

namespace kdd {

// The amount styles of the capital-amount box: how many boxes before the
// point and how many decimals. Parsed from the style's own text, whose inner
// blanks matter ("00000.00  限万位到分" → 5 places, "0.00").
struct AmountStyle
{
    static inline const QString Lowercase = QStringLiteral("打印小写金额");

    bool lowercase = true;       // print the typed number as it is
    int integerPlaces = 0;
    QString format;              // "0", "0.0", "0.00" …

    static AmountStyle parse(const QString &styleText);
    // The styles in list order.
    static const QStringList &items();

    // The text the box shows for a typed amount: the capitals, the typed
    // number itself for the lowercase style, or an empty text when the
    // amount is not a number (the caller tells the user).
    QString convert(const QString &typedAmount, bool *isNumber = nullptr) const;
};

} // namespace kdd
