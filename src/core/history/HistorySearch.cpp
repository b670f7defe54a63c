#include "HistorySearch.h"

#include "core/storage/Database.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

namespace kdd {

const QString HistorySearch::Table = QStringLiteral("dataKDDTable");
const QString HistorySearch::NumberColumn = QStringLiteral("流水号");

HistorySearch::HistorySearch(Database &db)
    : m_db(db)
{
}

const QStringList &HistorySearch::briefColumns()
{
    static const QStringList columns = {
        QStringLiteral("流水号"),   QStringLiteral("快递单号"), QStringLiteral("寄件日期"),   QStringLiteral("对方已签收"),
        QStringLiteral("收件单位"), QStringLiteral("收件省"),   QStringLiteral("收件市县"),   QStringLiteral("收件联系人"),
        QStringLiteral("收件电话"), QStringLiteral("物品内容")};
    return columns;
}

QString HistorySearch::directionForSearch(const QString &)
{
    return QStringLiteral(" DESC");
}

QString HistorySearch::directionForAll(const QString &current)
{
    return current == QLatin1String(" DESC") ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
}

QString HistorySearch::sortColumn(const QString &requested)
{
    if (trimBlanks(requested).isEmpty())
        return NumberColumn;
    const QString real = m_db.realColumn(Table, requested);
    return real.isNull() ? NumberColumn : real;
}

bool HistorySearch::hasPartyIndex()
{
    if (!m_hasPartyIndex) {
        m_hasPartyIndex = m_db.schemaHas(
            {kPartyIndexTable, kPartyIndexTable + QStringLiteral("_insert"), kPartyIndexTable + QStringLiteral("_update")});
    }
    return *m_hasPartyIndex;
}

bool HistorySearch::hasNumberIndex()
{
    if (!m_hasNumberIndex) {
        m_hasNumberIndex = m_db.schemaHas({kNumberIndexTable, kNumberIndexTable + QStringLiteral("_insert"),
                                           kNumberIndexTable + QStringLiteral("_update")});
    }
    return *m_hasNumberIndex;
}

bool HistorySearch::indexPays(const QString &indexTable, const QString &indexQuery)
{
    if (indexTable == kNumberIndexTable ? !hasNumberIndex() : !hasPartyIndex())
        return false;
    // Counting stops past the limit, so a text in nearly every waybill
    // costs no more than one that is rare.
    try {
        const QVariant n = m_db.scalar(
            QStringLiteral("select count(*) from (select rowid from %1 where %1 match ? limit ?)").arg(indexTable),
            {indexQuery, kFewMatches + 1});
        return n.toInt() <= kFewMatches;
    } catch (const DbError &e) {
        // The scan gives the same rows; only slower.
        qCWarning(lcDb).noquote() << "party index not used:" << e.message();
        return false;
    }
}

HistoryConditions HistorySearch::conditions(const HistoryFilter &filter)
{
    if (!hasPartyIndex() && !hasNumberIndex())
        return buildHistoryConditions(filter);
    return buildHistoryConditions(
        filter, [this](const QString &table, const QString &query) { return indexPays(table, query); });
}

HistorySearch::Statement HistorySearch::listing(bool brief, const HistoryConditions &conditions,
                                                const QString &sortColumn, const QString &direction)
{
    Statement s;
    s.sql = brief ? QStringLiteral("SELECT ") + briefColumns().join(QLatin1Char(',')) + QStringLiteral(" FROM dataKDDTable ")
                  : QStringLiteral("SELECT  * FROM dataKDDTable ");
    if (!conditions.isEmpty()) {
        s.sql += QStringLiteral(" where 1=1 ") + conditions.sql;
        s.params = conditions.params;
    }
    // The column is checked again here: callers may pass what a grid header said.
    const QString dir = direction == QLatin1String(" ASC") ? direction : QStringLiteral(" DESC");
    s.sql += QStringLiteral(" order by ") + m_db.sortTerm(Table, this->sortColumn(sortColumn)) + dir;
    return s;
}

HistoryConditions HistorySearch::forListing(const HistoryConditions &conditions, int matchCount)
{
    if (conditions.isEmpty() || conditions.throughPartyIndex || conditions.byNumbers || matchCount > kFewMatches)
        return conditions;
    HistoryConditions narrowed = conditions;
    if (matchCount == 0) {
        // Nothing to look for: the grid still gets its columns.
        narrowed.sql = QStringLiteral("and 1<0 ");
        narrowed.params.clear();
        return narrowed;
    }
    narrowed.sql = QStringLiteral("and 流水号 in (select 流水号 from dataKDDTable where 1=1 ") + conditions.sql
        + QStringLiteral(") ");
    return narrowed;
}

std::optional<QList<int>> HistorySearch::fewMatches(const HistoryConditions &conditions)
{
    const RowSet rows = m_db.openQuery(
        QStringLiteral("select 流水号 from dataKDDTable where 1=1 ") + conditions.sql + QStringLiteral(" limit ?"),
        conditions.params + QVariantList{kFewMatches + 1});
    if (rows.recordCount() > kFewMatches)
        return std::nullopt;
    QList<int> numbers;
    numbers.reserve(rows.recordCount());
    for (int r = 0; r < rows.recordCount(); ++r)
        numbers << rows.at(r, 0).toInt();
    return numbers;
}

HistoryConditions HistorySearch::byNumbers(const HistoryConditions &conditions, const QList<int> &numbers)
{
    HistoryConditions c;
    c.problem = conditions.problem;
    c.byNumbers = true;
    if (numbers.isEmpty()) {
        c.sql = QStringLiteral("and 1<0 ");
        return c;
    }
    QString marks;
    marks.reserve(numbers.size() * 2);
    for (const int n : numbers) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        c.params << n;
    }
    c.sql = QStringLiteral("and 流水号 in (") + marks + QStringLiteral(") ");
    return c;
}

HistoryConditions HistorySearch::forSearch(const HistoryConditions &conditions)
{
    // Without conditions every row matches; through the party index the
    // candidates are few already.
    if (conditions.isEmpty() || conditions.throughPartyIndex || conditions.byNumbers)
        return conditions;
    const std::optional<QList<int>> numbers = fewMatches(conditions);
    return numbers ? byNumbers(conditions, *numbers) : conditions;
}

QSqlQuery HistorySearch::open(const Statement &statement)
{
    return m_db.exec(statement.sql, statement.params, false);
}

QSqlQuery HistorySearch::openForwardOnly(const Statement &statement)
{
    return m_db.exec(statement.sql, statement.params, true);
}

int HistorySearch::count(const HistoryConditions &conditions)
{
    return m_db.scalar(QStringLiteral("select count(*) from dataKDDTable where 1=1 ") + conditions.sql,
                       conditions.params)
        .toInt();
}

std::optional<double> HistorySearch::feeTotal(const HistoryConditions &conditions)
{
    const QVariant sum = m_db.scalar(
        QStringLiteral("Select sum(val(总费用)) as SumMoney from DataKDDTable WHERE 总费用 Is Not Null AND "
                       "trim(总费用)<>'' ")
            + conditions.sql,
        conditions.params);
    if (!sum.isValid() || sum.isNull())
        return std::nullopt;
    return sum.toDouble();
}

HistorySearch::Summary HistorySearch::summary(const HistoryConditions &conditions)
{
    // One pass: the fee column sits in the party and fee indexes, so the
    // pass reads an index, not the waybills. Over every waybill (the
    // window's opening, "全部") the fee index walks the few different fees
    // in order, each read as a number once for all its waybills rather
    // than once per waybill.
    const RowSet rows = m_db.openQuery(
        conditions.isEmpty()
            ? QStringLiteral("select sum(n), sum(feeamount(fee) * n) from "
                             "(select 总费用 as fee, count(*) as n from dataKDDTable group by 总费用) as fees")
            : QStringLiteral("select count(*), sum(feeamount(总费用)) from dataKDDTable where 1=1 ")
                + conditions.sql,
        conditions.params);
    Summary s;
    s.count = rows.at(0, 0).toInt();
    const QVariant sum = rows.at(0, 1);
    if (!sum.isNull())
        s.feeTotal = sum.toDouble();
    return s;
}

QString HistorySearch::feeTotalText(std::optional<double> total)
{
    // Money to the fen, as a sum of money reads: adding many fees carries
    // the binary fractions' error into the last digits (0.1 + 0.2, or a
    // month's fees showing as 316343.690000001), and fifteen significant
    // digits of a large total would show it.
    if (!total)
        return QString();
    QString text = QString::number(*total, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QStringList HistorySearch::distinct(const QString &column)
{
    // The column's index holds every waybill but usually few different
    // values: each step seeks the next value past the last one found, so
    // the list costs a seek per value instead of a walk over every waybill.
    // Past a few thousand values the walk is cheaper again.
    constexpr int kSeeks = 2000;
    RowSet rows = m_db.openQuery(
        QStringLiteral("with recursive found(v) as ("
                       "select min(%1) from dataKDDTable "
                       "union all "
                       "select (select min(%1) from dataKDDTable where %1 > found.v) from found "
                       "where found.v is not null) "
                       "select v from found where v is not null limit ?")
            .arg(column),
        {kSeeks + 1});
    if (rows.recordCount() > kSeeks)
        rows = m_db.openQuery(QStringLiteral("select distinct %1 from dataKDDTable order by %1").arg(column));
    QStringList out;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString v = rows.at(r, 0).toString();
        if (!trimBlanks(v).isEmpty())
            out << v;
    }
    return out;
}

QStringList HistorySearch::distinctGoods()
{
    return distinct(QStringLiteral("物品内容"));
}

QStringList HistorySearch::distinctTitles()
{
    return distinct(QStringLiteral("票据标题"));
}

int HistorySearch::deleteWaybill(int recordId)
{
    const bool partyIndex = hasPartyIndex();
    const bool numberIndex = hasNumberIndex();
    if (!partyIndex && !numberIndex)
        return m_db.execCommand(QStringLiteral("delete from dataKDDTable where 流水号=?"), {recordId});
    Database::Transaction transaction(m_db);
    // An index forgets the row by the texts it indexed, which are the
    // row's current ones.
    if (partyIndex) {
        m_db.execCommand(QStringLiteral("insert into %1(%1, rowid, 寄件单位, 寄件联系人, 收件单位, 收件联系人) "
                                        "select 'delete', 流水号, 寄件单位, 寄件联系人, 收件单位, 收件联系人 "
                                        "from dataKDDTable where 流水号=?")
                             .arg(kPartyIndexTable),
                         {recordId});
    }
    if (numberIndex) {
        m_db.execCommand(QStringLiteral("insert into %1(%1, rowid, 快递单号) "
                                        "select 'delete', 流水号, 快递单号 from dataKDDTable where 流水号=?")
                             .arg(kNumberIndexTable),
                         {recordId});
    }
    const int deleted = m_db.execCommand(QStringLiteral("delete from dataKDDTable where 流水号=?"), {recordId});
    transaction.commit();
    return deleted;
}

std::optional<int> HistorySearch::clearAll(const StepProgress &progress)
{
    const auto goOn = [&progress](int done) { return !progress || progress(done, kClearSteps); };
    const bool partyIndex = hasPartyIndex();
    const bool numberIndex = hasNumberIndex();
    // All or nothing: a stop or a failure rolls every step back. The table
    // goes in one statement, which the database empties whole instead of
    // row by row.
    Database::Transaction transaction(m_db);
    if (!goOn(0))
        return std::nullopt;
    if (partyIndex)
        m_db.execCommand(QStringLiteral("insert into %1(%1) values('delete-all')").arg(kPartyIndexTable));
    if (numberIndex)
        m_db.execCommand(QStringLiteral("insert into %1(%1) values('delete-all')").arg(kNumberIndexTable));
    if (!goOn(1))
        return std::nullopt;
    const int deleted = m_db.execCommand(QStringLiteral("delete from dataKDDTable"));
    if (!goOn(2))
        return std::nullopt;
    transaction.commit();
    if (progress)
        progress(kClearSteps, kClearSteps);
    return deleted;
}

int HistorySearch::updateFields(int recordId, const QHash<QString, QVariant> &values)
{
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList params;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QString real = m_db.realColumn(Table, it.key());
        if (real.isNull() || real == NumberColumn)
            throw DbError(QStringLiteral("不能修改的列：%1").arg(it.key()));
        sets << real + QStringLiteral("=?");
        params << it.value();
    }
    params << recordId;
    return m_db.execCommand(QStringLiteral("update dataKDDTable set ") + sets.join(QLatin1Char(','))
                                + QStringLiteral(" where 流水号=?"),
                            params);
}

} // namespace kdd
