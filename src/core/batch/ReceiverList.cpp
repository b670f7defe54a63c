#include "ReceiverList.h"

#include "core/util/TextUtils.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace kdd {

const QString ReceiverList::Table = QStringLiteral("ReceiverList");
const QString ReceiverList::AllLists = QStringLiteral("全部列表");
const QString ReceiverList::GroupColumn = QStringLiteral("批打分组");

namespace {

const QString kId = QStringLiteral("ID");

// A checked column name as it goes into a statement.
QString quoted(const QString &column)
{
    QString q = column;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Runs work inside one transaction on the connection: all of it or nothing
// reaches the file.
template <typename Work>
auto inTransaction(Database &db, Work work)
{
    Database::Transaction transaction(db);
    QSqlDatabase conn = db.connection();
    auto result = work(conn);
    transaction.commit();
    return result;
}

QSqlQuery prepared(QSqlDatabase &conn, const QString &sql)
{
    QSqlQuery q(conn);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']'));
    return q;
}

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw DbError(q.lastError().text() + QStringLiteral(" [") + q.lastQuery() + QLatin1Char(']'));
}

} // namespace

Receiver Receiver::fromRow(const RowSet &rows)
{
    Receiver r;
    r.id = rows.value(kId).isNull() ? -1 : rows.integer(kId);
    r.name = rows.text(QStringLiteral("全称"));
    r.province = rows.text(QStringLiteral("省"));
    r.city = rows.text(QStringLiteral("市"));
    r.address = rows.text(QStringLiteral("地址"));
    r.town = rows.text(QStringLiteral("镇区"));
    r.phone = rows.text(QStringLiteral("电话"));
    r.contact = rows.text(QStringLiteral("联系人"));
    r.postcode = rows.text(QStringLiteral("邮编"));
    r.mobile = rows.text(QStringLiteral("手机"));
    r.country = rows.text(QStringLiteral("国家"));
    r.goods = rows.text(QStringLiteral("内件说明"));
    r.remark = rows.text(QStringLiteral("备注"));
    r.amount = rows.text(QStringLiteral("件数"));
    r.weight = rows.text(QStringLiteral("重量"));
    r.money = rows.text(QStringLiteral("费用"));
    r.destSite = rows.text(QStringLiteral("目的站"));
    r.group = rows.text(ReceiverList::GroupColumn);
    return r;
}

ReceiverColumns::ReceiverColumns(const QStringList &columnNames)
{
    for (int i = 0; i < columnNames.size(); ++i)
        m_index.insert(columnNames.at(i).toLower(), i);
    // Lists exported elsewhere may call the destination station 目的地.
    const QString dest = QStringLiteral("目的站");
    if (!m_index.contains(dest))
        if (const int i = m_index.value(QStringLiteral("目的地"), -1); i >= 0)
            m_index.insert(dest, i);
}

const QString &ReceiverSort::advance()
{
    direction = direction == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    return direction;
}

QString ReceiverList::groupCondition(const QString &group, QVariantList *params)
{
    const QString g = trimBlanks(group);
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

RowSet ReceiverList::load(const QString &group, ReceiverSort &sort)
{
    QString column = sort.column.isEmpty() ? kId : checkedColumn(sort.column);
    if (column.isEmpty())
        column = kId;
    const QString direction = sort.advance();
    QVariantList params;
    const QString condition = groupCondition(group, &params);
    QString sql = QStringLiteral("select * from ReceiverList");
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    // Text columns in the code page's pinyin order, as the other lists.
    const QString term = m_db.sortTerm(Table, column);
    sql += QStringLiteral(" order by ") + (term.isEmpty() ? quoted(column) : term) + QLatin1Char(' ') + direction;
    return m_db.openQuery(sql, params);
}

QList<Receiver> ReceiverList::receivers(const QString &group)
{
    QVariantList params;
    const QString condition = groupCondition(group, &params);
    QString sql = QStringLiteral("select * from ReceiverList");
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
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
    for (const QString &name : raw) {
        const QString trimmed = trimBlanks(name);
        if (!names.contains(trimmed))
            names << trimmed;
    }
    return names;
}

QList<int> ReceiverList::add(const QList<Receiver> &receivers)
{
    return inTransaction(m_db, [&](QSqlDatabase &conn) {
        QSqlQuery q = prepared(conn, QStringLiteral(
            "Insert into ReceiverList (全称,省,市,地址,镇区,电话,联系人,邮编,手机,国家,内件说明,备注,件数,重量,费用,目的站,"
            "批打分组) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        QList<int> ids;
        for (const Receiver &r : receivers) {
            const QString g = trimBlanks(r.group) == AllLists ? QString() : r.group;
            const QString values[] = {r.name,    r.province, r.city,    r.address, r.town,   r.phone,
                                      r.contact, r.postcode, r.mobile,  r.country, r.goods,  r.remark,
                                      r.amount,  r.weight,   r.money,   r.destSite, g};
            int i = 0;
            // Empty boxes are stored as empty texts, as typed.
            for (const QString &v : values) {
                const QString t = trimBlanks(v);
                q.bindValue(i++, t.isNull() ? QStringLiteral("") : t);
            }
            exec(q);
            ids << q.lastInsertId().toInt();
        }
        return ids;
    });
}

int ReceiverList::remove(const QList<int> &ids)
{
    if (ids.isEmpty())
        return 0;
    return inTransaction(m_db, [&](QSqlDatabase &conn) {
        QSqlQuery q = prepared(conn, QStringLiteral("delete from ReceiverList where ID=?"));
        int removed = 0;
        for (int id : ids) {
            q.bindValue(0, id);
            exec(q);
            removed += q.numRowsAffected();
        }
        return removed;
    });
}

int ReceiverList::clear(const QString &group)
{
    QVariantList params;
    const QString condition = groupCondition(group, &params);
    return m_db.execCommand(condition.isEmpty() ? QStringLiteral("delete from ReceiverList")
                                                : QStringLiteral("delete from ReceiverList where ") + condition,
                            params);
}

void ReceiverList::setField(int id, const QString &column, const QString &value)
{
    const QString real = checkedColumn(column);
    if (real.isEmpty() || real.compare(kId, Qt::CaseInsensitive) == 0)
        throw DbError(QStringLiteral("列表中没有可修改的列：") + column);
    m_db.execCommand(QStringLiteral("update ReceiverList set ") + quoted(real) + QStringLiteral("=? where ID=?"),
                     {value, id});
}

int ReceiverList::insertTyped(const QHash<QString, QString> &values)
{
    QStringList columns;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString real = checkedColumn(it.key());
        if (real.isEmpty() || real.compare(kId, Qt::CaseInsensitive) == 0)
            continue;
        columns << quoted(real);
        params << it.value();
    }
    return inTransaction(m_db, [&](QSqlDatabase &conn) {
        const QString sql = columns.isEmpty()
            ? QStringLiteral("insert into ReceiverList default values")
            : QStringLiteral("insert into ReceiverList (") + columns.join(QLatin1Char(','))
                  + QStringLiteral(") values (") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                  + QLatin1Char(')');
        QSqlQuery q = prepared(conn, sql);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params.at(i));
        exec(q);
        return q.lastInsertId().toInt();
    });
}

} // namespace kdd
