#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>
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
    // A party or number condition takes its rows from a full-text index.
    bool throughPartyIndex = false;
    // The conditions name the matching rows by their numbers (流水号).
    bool byNumbers = false;

    bool runnable() const { return problem == Problem::None; }
    bool isEmpty() const { return sql.isEmpty(); }
};

// The full-text indexes of the waybills' party names and form numbers (see
// the schema), and their query for a text inside any of the given columns.
inline const QString kPartyIndexTable = QStringLiteral("dataKDDTable_party");
inline const QString kNumberIndexTable = QStringLiteral("dataKDDTable_number");
QString partyIndexQuery(const QStringList &columns, const QString &text);

// Tells whether a partial search should take its candidates from the given
// full-text index, given the index query; empty: never.
using PartyIndexChoice = std::function<bool(const QString &indexTable, const QString &indexQuery)>;

// Builds the conditions in the window's order: number, sender, receiver,
// dates, goods, template. The first problem stops the checks that follow.
// Partial matching finds the typed text anywhere, ASCII letters in any case
// (the SQL function contains(): % and _ typed are plain characters); dates
// compare as the stored ISO dates, a whole day at the end. A partial party
// or number search of three characters or more may narrow the rows through
// the party or number index first (useIndex decides); the contains()
// conditions still decide, so the result is the same either way.
HistoryConditions buildHistoryConditions(const HistoryFilter &filter, const PartyIndexChoice &useIndex = {});

} // namespace kdd
