/*
 * Stores and reads batch-print receivers in the ReceiverList table. columns maps Receiver fields
 * to table columns and is shared by fromRow, by ReceiverColumns::read for imported rows, and by
 * add. Order number and member name are handled outside that table. Every query that takes a group
 * goes through groupCondition, which appends its parameter to the caller's list. Sorted loads go
 * through selection, which also flips the sort direction on each call. Column names from the user
 * are resolved with realColumn before they are quoted into SQL.
 */
#include "ReceiverList.h"

#include "core/util/TextUtils.h"

#include <QSqlQuery>

namespace kdd {

const QString ReceiverList::Table = QStringLiteral("ReceiverList");
const QString ReceiverList::AllLists = QStringLiteral("全部列表");
const QString ReceiverList::GroupColumn = QStringLiteral("批打分组");
const QString ReceiverList::OrderColumn = QStringLiteral("订单号");
const QString ReceiverList::MemberColumn = QStringLiteral("会员名");

namespace {

const QString kId = QStringLiteral("ID");

} // namespace

const ColumnTable<Receiver> &ReceiverList::columns()
{
    using T = ColumnTable<Receiver>;
    // Built once. The address columns come first and then the batch-only ones; order number and
    // member name are not in it.
    static const T table(Table, addressTableColumns<Receiver>() + QList<T::Column>{
        T::text("内件说明", &Receiver::goods),   T::text("备注", &Receiver::remark),
        T::text("件数", &Receiver::amount),      T::text("重量", &Receiver::weight),
        T::text("费用", &Receiver::money),       T::text("目的站", &Receiver::destSite),
        T::text("批打分组", &Receiver::group)});
    return table;
}

Receiver Receiver::withAddress(const Address &address)
{
    Receiver r;
    // Only the Address base is assigned; the batch-only fields keep their defaults.
    static_cast<Address &>(r) = address;
    return r;
}

Receiver Receiver::fromRow(const RowSet &rows)
{
    Receiver r;
    // A null ID reads as -1.
    r.id = rows.value(kId).isNull() ? -1 : rows.integer(kId);
    ReceiverList::columns().read(rows, r);
    // Each of these columns is read only when the row set has it, so rows without them still load.
    if (rows.hasColumn(ReceiverList::OrderColumn))
        r.orderNumber = rows.text(ReceiverList::OrderColumn);
    if (rows.hasColumn(ReceiverList::MemberColumn))
        r.memberName = rows.text(ReceiverList::MemberColumn);
    return r;
}

ReceiverColumns::ReceiverColumns(const QStringList &columnNames)
{
    // Keys are stored lowercased; with duplicate headers, the later position wins.
    for (int i = 0; i < columnNames.size(); ++i)
        m_index.insert(columnNames.at(i).toLower(), i);
    // Lists exported elsewhere may call the destination station 目的地.
    const QString dest = QStringLiteral("目的站");
    // 目的地 is used only when there is no 目的站. Example: the headers 姓名, 目的地 give 目的站 index 1.
    if (!m_index.contains(dest))
        if (const int i = m_index.value(QStringLiteral("目的地"), -1); i >= 0)
            m_index.insert(dest, i);
}

Receiver ReceiverColumns::read(const std::function<QString(int column)> &cell) const
{
    Receiver r;
    bool ok = false;
    const int idColumn = indexOf(kId);
    // A missing ID column or a cell that is not a number gives -1.
    const int id = idColumn < 0 ? -1 : cell(idColumn).toInt(&ok);
    r.id = ok ? id : -1;
    ReceiverList::columns().readWith(
        [&](const QString &column) -> std::optional<QVariant> {
            const int i = indexOf(column);
            // A column the source lacks yields nullopt rather than an empty text.
            if (i < 0)
                return std::nullopt;
            return cell(i);
        },
        r);
    if (const int i = indexOf(ReceiverList::OrderColumn); i >= 0)
        r.orderNumber = cell(i);
    if (const int i = indexOf(ReceiverList::MemberColumn); i >= 0)
        r.memberName = cell(i);
    return r;
}

const QString &ReceiverSort::advance()
{
    // Flips the direction on each call. "ASC" becomes "DESC", and anything else, including an
    // empty text, becomes "ASC". Because selection calls this, each load or ids call reverses the
    // order.
    direction = direction == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    return direction;
}

QString ReceiverList::groupCondition(const QString &group, QVariantList *params)
{
    const QString g = trimBlanks(group);
    // There are three cases. 全部列表 adds no condition. A blank name selects rows whose group is
    // empty or null. Any other name matches the trimmed group through a parameter, and only this
    // case uses params.
    if (g == AllLists)
        return {};
    if (g.isEmpty())
        return QStringLiteral("(trim(批打分组)='' or 批打分组 is null)");
    params->append(g);
    return QStringLiteral("trim(批打分组)=?");
}

QString ReceiverList::checkedColumn(const QString &column)
{
    return m_db.realColumn(Table, column);
}

QString ReceiverList::selection(const QString &group, ReceiverSort &sort, QVariantList *params)
{
    QString column = sort.column.isEmpty() ? kId : checkedColumn(sort.column);
    // An unknown sort column falls back to ID.
    if (column.isEmpty())
        column = kId;
    const QString direction = sort.advance();
    const QString condition = groupCondition(group, params);
    QString sql = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
    // Text columns in the code page's pinyin order, as the other lists; ID
    // last, so equal values keep one order from load to load.
    const QString term = m_db.sortTerm(Table, column);
    // An empty sortTerm means the column is ordered by its plain quoted name.
    sql += QStringLiteral(" order by ") + (term.isEmpty() ? Database::quoteName(column) : term) + QLatin1Char(' ')
        + direction;
    if (column.compare(kId, Qt::CaseInsensitive) != 0)
        sql += QStringLiteral(", ID ") + direction;
    return sql;
}

RowSet ReceiverList::load(const QString &group, ReceiverSort &sort)
{
    QVariantList params;
    const QString rest = selection(group, sort, &params);
    return m_db.openQuery(QStringLiteral("select * from ReceiverList") + rest, params);
}

QList<int> ReceiverList::ids(const QString &group, ReceiverSort &sort)
{
    QVariantList params;
    const QString rest = selection(group, sort, &params);
    QSqlQuery q = m_db.exec(QStringLiteral("select ID from ReceiverList") + rest, params, true);
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

QList<Receiver> ReceiverList::receivers(const QString &group)
{
    QVariantList params;
    const QString condition = groupCondition(group, &params);
    QString sql = QStringLiteral("select * from ReceiverList");
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    // receivers ignores any sort and always returns rows in ID order.
    sql += QStringLiteral(" order by ID ASC");
    RowSet rows = m_db.openQuery(sql, params);
    QList<Receiver> out;
    out.reserve(rows.recordCount());
    for (rows.first(); !rows.eof(); rows.next())
        out.append(Receiver::fromRow(rows));
    return out;
}

QStringList ReceiverList::listNames()
{
    const QStringList raw =
        m_db.openQuery(QStringLiteral("SELECT distinct 批打分组 FROM ReceiverList order by trim(批打分组) collate GBK")).columnTexts();
    QStringList names;
    // Names that differ only by surrounding blanks collapse into one, kept at the position where
    // they first appear in the collated order.
    for (const QString &name : raw) {
        const QString trimmed = trimBlanks(name);
        if (!names.contains(trimmed))
            names << trimmed;
    }
    return names;
}

QList<int> ReceiverList::add(const QList<Receiver> &receivers)
{
    Database::Transaction transaction(m_db);
    Database::Statement insert(m_db, columns().insertStatement());
    QList<int> ids;
    // Taken by value, so trimming leaves the caller's list alone.
    for (Receiver r : receivers) {
        // Every value trimmed; empty boxes are stored as empty texts.
        static_cast<Address &>(r) = r.trimmed();
        for (QString *v : {&r.goods, &r.remark, &r.amount, &r.weight, &r.money, &r.destSite, &r.group,
                           &r.orderNumber, &r.memberName})
            *v = trimBlanks(*v);
        // A group literally named 全部列表 is stored as no group, because groupCondition treats that
        // name as every list.
        if (r.group == AllLists)
            r.group.clear();
        const int id = int(insert.insert(columns().values(r, ColumnTable<Receiver>::Nulls::AsEmpty)));
        // Runs inside the same transaction, once the row exists, using its new ID.
        storeOrder(m_db, id, r);
        ids << id;
    }
    transaction.commit();
    return ids;
}

// Written apart from the other columns: they came with a later schema step,
// and most lists have no orders.
void ReceiverList::storeOrder(Database &db, int id, const Receiver &receiver)
{
    if (receiver.orderNumber.isEmpty() && receiver.memberName.isEmpty())
        return;
    // Null texts become "", so the columns get empty texts rather than NULL.
    db.execCommand(QStringLiteral("update ReceiverList set 订单号=?, 会员名=? where ID=?"),
                   {receiver.orderNumber.isNull() ? QStringLiteral("") : receiver.orderNumber,
                    receiver.memberName.isNull() ? QStringLiteral("") : receiver.memberName, id});
}

int ReceiverList::remove(const QList<int> &ids)
{
    if (ids.isEmpty())
        return 0;
    Database::Transaction transaction(m_db);
    Database::Statement remove(m_db, QStringLiteral("delete from ReceiverList where ID=?"));
    int removed = 0;
    // Counts the rows actually deleted, so IDs already gone add nothing.
    for (int id : ids)
        removed += remove.exec({id});
    transaction.commit();
    return removed;
}

int ReceiverList::clear(const QString &group)
{
    QVariantList params;
    const QString condition = groupCondition(group, &params);
    // With 全部列表 there is no condition, and the whole table is emptied.
    return m_db.execCommand(condition.isEmpty() ? QStringLiteral("delete from ReceiverList")
                                                : QStringLiteral("delete from ReceiverList where ") + condition,
                            params);
}

void ReceiverList::setField(int id, const QString &column, const QString &value)
{
    const QString real = checkedColumn(column);
    // Unknown columns and ID throw a DbError that names the column as typed.
    if (real.isEmpty() || real.compare(kId, Qt::CaseInsensitive) == 0)
        throw DbError(QStringLiteral("列表中没有可修改的列：") + column);
    m_db.execCommand(QStringLiteral("update ReceiverList set ") + Database::quoteName(real) + QStringLiteral("=? where ID=?"),
                     {value, id});
}

int ReceiverList::insertTyped(const QHash<QString, QString> &values)
{
    QStringList columns;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString real = checkedColumn(it.key());
        // Unlike setField, unknown keys and ID are skipped silently. With no usable key, a row of
        // default values is still inserted.
        if (real.isEmpty() || real.compare(kId, Qt::CaseInsensitive) == 0)
            continue;
        columns << Database::quoteName(real);
        params << it.value();
    }
    const QString sql = columns.isEmpty()
        ? QStringLiteral("insert into ReceiverList default values")
        : QStringLiteral("insert into ReceiverList (") + columns.join(QLatin1Char(','))
              + QStringLiteral(") values (") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
              + QLatin1Char(')');
    return int(m_db.insertRow(sql, params));
}

} // namespace kdd
