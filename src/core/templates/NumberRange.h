#pragma once

#include <QString>

namespace kdd {

// The whole numbers a box of the template windows may hold, named as the
// box's caption names it, so that a number outside is refused with a
// message the seller can act on instead of being cut to fit.
struct NumberRange
{
    QString caption;     // "距左", "整体打印右移" …
    int minimum = 0;
    int maximum = 0;
    QString unit;        // "0.1 毫米", "像素" …

    bool contains(double value) const { return value >= minimum && value <= maximum; }

    // "距左应在 0 到 5000 之间（单位 0.1 毫米），输入的 5500 没有保存。"
    QString refusal(double typed) const
    {
        QString text = QStringLiteral("%1应在 %2 到 %3 之间").arg(caption).arg(minimum).arg(maximum);
        if (!unit.isEmpty())
            text += QStringLiteral("（单位 %1）").arg(unit);
        return text + QStringLiteral("，输入的 %1 没有保存。").arg(typed);
    }
};

} // namespace kdd
