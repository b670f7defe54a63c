#pragma once

#include "core/history/HistoryFilter.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kdd {

class Database;

// The statements of the waybill history: listing saved waybills by a
// filter, counting them, totalling their fees, the pick lists, deleting and
// changing rows. Values are bound parameters; column names from outside are
// checked against the table. Throws DbError.
class HistorySearch
{
public:
    static const QString Table;
    static const QString NumberColumn;   // 流水号

    explicit HistorySearch(Database &db);

    // The brief column list, in display order.
    static const QStringList &briefColumns();

    // Sort direction for the next "查 询" (always descending) and the next
    // "全 部" (alternating), from the current one (" ASC", " DESC" or "").
    static QString directionForSearch(const QString &current);
    static QString directionForAll(const QString &current);

    // The column to order by: the requested one in its real spelling when
    // the table has it, otherwise 流水号. Listings sort text columns in the
    // GBK collation.
    QString sortColumn(const QString &requested);

    // The filter's conditions, with partial party and number searches
    // narrowed through the party or number index where the database has it
    // and it pays.
    HistoryConditions conditions(const HistoryFilter &filter);
    // The database holds the party (number) index with the triggers that
    // keep it current (a file made before the index existed does not).
    bool hasPartyIndex();
    bool hasNumberIndex();
    // Up to this many matching waybills are read faster one by one (from
    // the party index, or by their numbers); more, and most rows match, so
    // reading the table in order finds the first ones soonest.
    static constexpr int kFewMatches = 5000;

    struct Statement
    {
        QString sql;
        QVariantList params;
    };
    // The listing; conditions empty means every row.
    Statement listing(bool brief, const HistoryConditions &conditions, const QString &sortColumn,
                      const QString &direction);
    // The conditions for the listing when the summary found matchCount rows:
    // few matches are found in the narrow indexes that hold the compared
    // columns, then read by their numbers, instead of reading every waybill
    // in full (conditions through the party index are narrow already). The
    // rows are the same.
    static HistoryConditions forListing(const HistoryConditions &conditions, int matchCount);
    // The numbers of the matching rows when at most kFewMatches match, found
    // in one pass that stops as soon as more match; none when more do.
    std::optional<QList<int>> fewMatches(const HistoryConditions &conditions);
    // Conditions that select exactly the rows with these numbers: counting,
    // totalling and listing them reads only those rows.
    static HistoryConditions byNumbers(const HistoryConditions &conditions, const QList<int> &numbers);
    // The conditions to count, total and list with: the matching rows by
    // their numbers when a scan finds few, otherwise the conditions as they
    // are. The rows are the same.
    HistoryConditions forSearch(const HistoryConditions &conditions);
    // Runs a listing for a grid model: scrollable, rows fetched as shown.
    QSqlQuery open(const Statement &statement);
    // Runs a listing to be read once from start to end (export).
    QSqlQuery openForwardOnly(const Statement &statement);

    int count(const HistoryConditions &conditions);
    // Sum of the fees of the matching rows that have one; none when no
    // matching row has a fee.
    std::optional<double> feeTotal(const HistoryConditions &conditions);
    // Both in one pass over the rows.
    struct Summary
    {
        int count = 0;
        std::optional<double> feeTotal;
    };
    Summary summary(const HistoryConditions &conditions);
    // The total as the fee label shows it after "金额汇总:￥".
    static QString feeTotalText(std::optional<double> total);

    // The different goods and template titles stored, blanks left out.
    QStringList distinctGoods();
    QStringList distinctTitles();

    // Deleting also removes the waybills' entries from the party index.
    int deleteWaybill(int recordId);
    // "清空": every saved waybill, in one transaction. progress(done, steps)
    // is told before each step and at the end; false from it before the end
    // stops, and every row stays (none is returned).
    using StepProgress = std::function<bool(int done, int steps)>;
    static constexpr int kClearSteps = 3;
    std::optional<int> clearAll(const StepProgress &progress = {});
    // Writes changed fields of one row; every column name is checked.
    int updateFields(int recordId, const QHash<QString, QVariant> &values);

private:
    QStringList distinct(const QString &column);
    bool indexPays(const QString &indexTable, const QString &indexQuery);

    Database &m_db;
    std::optional<bool> m_hasPartyIndex;
    std::optional<bool> m_hasNumberIndex;
};

} // namespace kdd
