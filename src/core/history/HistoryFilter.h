#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kdd {

// What the history window filters saved waybills by. An unset party or date
// range is "不限" (any).
struct HistoryFilter
{
    QString number;                    // 快递单号
    std::optional<QString> sender;     // 寄件单位 or 寄件联系人
    std::optional<QString> receiver;   // 收件单位 or 收件联系人
    std::optional<QDate> dateFrom;     // 寄件日期 range, both or neither
    std::optional<QDate> dateTo;
    QString goods;                     // 物品内容
    QString title;                     // 票据标题, always matched exactly
    bool exact = false;                // 精确查询 instead of 模糊查询
};

// The condition fragments of a filter, each beginning with "and ", with the
// values they bind in order. A problem means the query must not run.
struct HistoryConditions
{
    enum class Problem { None, EmptySender, EmptyReceiver, ReversedDates };

    Problem problem = Problem::None;
    QString sql;
    QVariantList params;

    bool runnable() const { return problem == Problem::None; }
    bool isEmpty() const { return sql.isEmpty(); }
};

// Builds the conditions in the window's order: number, sender, receiver,
// dates, goods, template. The first problem stops the checks that follow.
// Partial matching finds the typed text anywhere (LIKE wildcards typed in it
// match themselves); dates compare as the stored ISO dates, a whole day at
// the end.
HistoryConditions buildHistoryConditions(const HistoryFilter &filter);

// The LIKE pattern (escape character \) that finds text anywhere.
QString containsPattern(const QString &text);

} // namespace kdd
