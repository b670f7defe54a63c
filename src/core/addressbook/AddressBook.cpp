/*
 * Runs the address book's SQL on ckPersonalInfoTable through the shared Database: filtered and
 * sorted party lists, the editor's choice lists, and the writes (usage counts, default sender,
 * deletes, save, insert from a waybill). selection turns a Filter into a where clause with
 * positional parameters and appends orderClause, which passes each sort column through the
 * database's sortTerm. query and ids both build their SQL with selection, so a grid's id list and
 * its rows come in one order. Writes of several statements run inside a Database::Transaction that
 * is committed only after the last one. columns() maps fields to columns for reading rows, updates
 * and inserts.
 */
#include "core/addressbook/AddressBook.h"

#include "core/util/TextUtils.h"

#include <QSqlQuery>

namespace kdd {

const QString AddressBook::Table = QStringLiteral("CKPersonalInfoTable");
const QString AddressBook::SenderType = QStringLiteral("发件单位");
const QString AddressBook::ReceiverType = QStringLiteral("收件单位");
const QString AddressBook::DefaultSenderGroup = QStringLiteral("默认寄件人");
const QString AddressBook::AllGroups = QStringLiteral("所有分组");
const QString AddressBook::InitialSortField = QStringLiteral("排序,全称");
const QString AddressBook::InitialSortOrder = QStringLiteral("DESC");

const ColumnTable<Party> &AddressBook::columns()
{
    using T = ColumnTable<Party>;
    // Built once on first call: the ten address columns first, in addressColumns order, then the
    // five party columns.
    static const T table(Table, addressTableColumns<Party>() + QList<T::Column>{
        T::text("助记码", &Party::inputCode), T::text("单位类型", &Party::type), T::text("分组", &Party::group),
        T::integer("排序", &Party::order),    T::text("扩展信息", &Party::remark)});
    return table;
}

Party Party::fromRow(const RowSet &rows)
{
    Party p;
    // A NULL ID reads as -1, the value Party uses for a row that is not stored.
    p.id = rows.value(QStringLiteral("ID")).isNull() ? -1 : rows.integer(QStringLiteral("ID"));
    AddressBook::columns().read(rows, p);
    return p;
}

QString AddressBook::orderClause(const QString &sortField, const QString &sortOrder)
{
    QStringList columns;
    for (const QString &piece : sortField.split(QLatin1Char(','))) {
        // Each comma-separated piece is checked on its own, and an unknown one gives an empty term
        // and is dropped. For example "排序,全称" gives two terms, while "x" gives none and falls back
        // to 全称 in GBK order.
        const QString term = m_db.sortTerm(Table, piece.trimmed());
        if (!term.isEmpty())
            columns << term;
    }
    if (columns.isEmpty())
        columns << gbkOrder(QStringLiteral("全称"));
    const QString order = sortOrder.trimmed().toUpper();
    // Only ASC, after trimming and upper-casing, stays ascending, so " asc" gives ASC and blank or
    // anything else gives DESC. The word is appended once at the end, so it binds only to the last
    // column.
    const QString direction = order == QLatin1String("ASC") ? QStringLiteral("ASC") : QStringLiteral("DESC");
    return QStringLiteral(" order by ") + columns.join(QLatin1Char(',')) + QLatin1Char(' ') + direction;
}

QString AddressBook::toggledOrder(const QString &sortOrder)
{
    return sortOrder.toUpper() == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
}

QString AddressBook::selection(const Filter &filter, QVariantList *params)
{
    QStringList conditions;
    const QString keyword = trimBlanks(filter.keyword);
    if (!keyword.isEmpty()) {
        // % and _ typed by the user are plain characters, not wildcards.
        QString escaped = keyword;
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        const QString like = QStringLiteral(" like ? escape '\\'");
        QStringList pieces;
        // The parameters are positional, so the same pattern is bound once per column: keyword 王
        // adds %王% six times, matching the six placeholders.
        for (const char *column : {"全称", "联系人", "电话", "手机", "助记码", "地址"}) {
            pieces << QString::fromUtf8(column) + like;
            *params << QLatin1Char('%') + escaped + QLatin1Char('%');
        }
        // The parentheses keep the or-group whole when it is joined by "and" with the group and
        // type conditions.
        conditions << QLatin1Char('(') + pieces.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    // Each condition's value is appended right after its placeholder text, so conditions and
    // params stay in the same order.
    if (!filter.group.isEmpty() && filter.group != AllGroups) {
        conditions << QStringLiteral("分组=?");
        *params << filter.group;
    }
    if (!filter.type.isEmpty()) {
        conditions << QStringLiteral("单位类型=?");
        *params << filter.type;
    }
    QString sql;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return sql + orderClause(filter.sortField, filter.sortOrder);
}

RowSet AddressBook::query(const Filter &filter)
{
    QVariantList params;
    const QString rest = selection(filter, &params);
    return m_db.openQuery(QStringLiteral("SELECT * FROM ") + Table + rest, params);
}

QList<int> AddressBook::ids(const Filter &filter)
{
    QVariantList params;
    const QString rest = selection(filter, &params);
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT ID FROM ") + Table + rest, params, true);
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

RowSet AddressBook::listAll(const QString &sortField, const QString &sortOrder)
{
    return m_db.openQuery(QStringLiteral("SELECT * FROM ") + Table + orderClause(sortField, sortOrder));
}

QStringList AddressBook::groups()
{
    QStringList out;
    // ifnull folds NULL and '' into one empty group, and the loop keeps only the first copy of any
    // text that repeats.
    for (const QString &g : m_db.openQuery(QStringLiteral("select g from (SELECT distinct ifnull(分组,'') as g FROM CKPersonalInfoTable) d "
                                                           "order by g collate GBK desc")).columnTexts())
        if (!out.contains(g))
            out << g;
    return out;
}

QStringList AddressBook::groupsForEditor()
{
    return m_db.openQuery(QStringLiteral("Select distinct 分组 from ckPersonalInfoTable")).columnTexts();
}

QStringList AddressBook::countries()
{
    return m_db.openQuery(QStringLiteral("Select distinct 国家 from ckPersonalInfoTable order by 国家 collate GBK")).columnTexts();
}

QStringList AddressBook::provinces()
{
    return m_db.openQuery(QStringLiteral("Select distinct 一级代码 from DMTable2 where 类型='省市' order by 一级代码 collate GBK")).columnTexts();
}

QStringList AddressBook::cities(const QString &province)
{
    // The province is trimmed here and the stored 一级代码 is trimmed in SQL, so padding on either
    // side does not stop the match.
    return m_db.openQuery(QStringLiteral("Select 二级代码 from DMTable2 where 类型='省市' "
                                  "and rtrim(ltrim(一级代码))=? order by 一级代码"),
                   {trimBlanks(province)}).columnTexts();
}

std::optional<Party> AddressBook::byId(int id)
{
    RowSet rows = m_db.openQuery(QStringLiteral("select * from ckPersonalInfoTable where ID=?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return Party::fromRow(rows);
}

void AddressBook::raiseUsage(int id)
{
    // ifnull lets a NULL 排序 count as 0, so the first use sets it to 1.
    m_db.execCommand(QStringLiteral("update CKPersonalInfoTable set 排序=ifnull(排序,0)+1 where id=?"), {id});
}

void AddressBook::raiseUsage(const QList<int> &ids)
{
    if (ids.isEmpty())
        return;
    // commit is reached only after every update has run; an exception from any of them skips it.
    Database::Transaction transaction(m_db);
    for (int id : ids)
        raiseUsage(id);
    transaction.commit();
}

void AddressBook::setDefaultSender(int id)
{
    // Both or neither: a failure half-way would leave no default sender.
    Database::Transaction transaction(m_db);
    m_db.execCommand(QStringLiteral("update ckpersonalInfoTable set 分组='' where 分组=?"), {DefaultSenderGroup});
    m_db.execCommand(QStringLiteral("update ckpersonalInfoTable set 分组=? where ID=?"), {DefaultSenderGroup, id});
    transaction.commit();
}

int AddressBook::remove(const QList<int> &ids)
{
    Database::Transaction transaction(m_db);
    int n = 0;
    // n adds the rows each delete removed, so an id that is already gone adds 0.
    for (int id : ids)
        n += m_db.execCommand(QStringLiteral("delete from ckpersonalInfoTable where ID=?"), {id});
    transaction.commit();
    return n;
}

int AddressBook::removeAllOfType(const QString &type)
{
    // An empty type has no where clause at all, so every row of the table is deleted.
    if (type.isEmpty())
        return m_db.execCommand(QStringLiteral("delete from CKPersonalInfoTable"));
    return m_db.execCommand(QStringLiteral("delete from CKPersonalInfoTable where 单位类型=?"), {type});
}

void AddressBook::update(const Party &p, const QString &where, const QVariantList &whereParams, int *changed)
{
    *changed = m_db.execCommand(columns().updateStatement(where), columns().values(p) + whereParams);
}

AddressBook::SaveResult AddressBook::save(const Party &p)
{
    // The look-up and the write it decides go together: another program
    // saving the same party meanwhile cannot make it a duplicate.
    Database::Transaction transaction(m_db);
    SaveResult result{SaveOutcome::Inserted};
    if (p.id >= 0) {
        // A vanished id returns IdGone with zero rows changed and does not commit; nothing was
        // written.
        if (!byId(p.id))
            return {SaveOutcome::IdGone, 0};
        result.outcome = SaveOutcome::UpdatedById;
        update(p, QStringLiteral("ID=?"), {p.id}, &result.rowsChanged);
        transaction.commit();
        return result;
    }
    // Without an id, name, contact and telephone act as the key, and every row that matches all
    // three is overwritten with the new values.
    const QString key = QStringLiteral("全称=? and 联系人=? and 电话=?");
    const QVariantList keyParams{p.name, p.contact, p.phone};
    if (!m_db.openQuery(QStringLiteral("select * from ckPersonalInfoTable where ") + key, keyParams).isEmpty()) {
        result.outcome = SaveOutcome::UpdatedByKey;
        update(p, key, keyParams, &result.rowsChanged);
        transaction.commit();
        return result;
    }
    result.newId = int(m_db.insertRow(columns().insertStatement(), columns().values(p)));
    // The new id is kept so the editor can refer to the row it just added.
    result.rowsChanged = 1;
    transaction.commit();
    return result;
}

std::optional<Party> AddressBook::findByNameContact(const QString &name, const QString &contact)
{
    // The order by ID makes the earliest stored matching party the one returned.
    RowSet rows = contact.isEmpty()
        ? m_db.openQuery(QStringLiteral("select * from ckPersonalInfoTable where 全称=? order by ID"), {name})
        : m_db.openQuery(QStringLiteral("select * from ckPersonalInfoTable where 全称=? and 联系人=? order by ID"),
                         {name, contact});
    if (rows.isEmpty())
        return std::nullopt;
    return Party::fromRow(rows);
}

int AddressBook::insertFromWaybill(const Party &p, bool receiver)
{
    Party row = p;
    row.type = receiver ? ReceiverType : SenderType;
    // Built once: only the ten address columns and 单位类型 go into the insert, so 助记码, 分组, 排序 and
    // 扩展信息 are left out of it.
    static const ColumnTable<Party> typed = [] {
        QStringList names;
        for (const AddressColumn &c : addressColumns())
            names << QString::fromUtf8(c.column);
        return columns().only(names << QStringLiteral("单位类型"));
    }();
    return m_db.execCommand(typed.insertStatement(), typed.values(row));
}

QString addressWithTown(const QString &address, const QString &town)
{
    // Town 南山区 with address 科技园1号 gives 南山区科技园1号; an empty town, or an address already containing
    // the town, comes back unchanged.
    if (town.isEmpty() || address.contains(town))
        return address;
    return town + address;
}

QString truncateToGbk(const QString &text, int maxBytes)
{
    if (gbkLength(text) <= maxBytes)
        return text;
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is measured and kept as one piece, so a character outside the Basic
        // Multilingual Plane is never split; a high surrogate in the last position is taken alone.
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, step);
        const int len = gbkLength(piece);
        // Stops at the first piece that would go over the limit: with maxBytes 5, "ab中文" (1+1+2+2
        // bytes in GBK) keeps "ab中", which is 4 bytes.
        if (bytes + len > maxBytes)
            break;
        out += piece;
        bytes += len;
        i += step;
    }
    return out;
}

} // namespace kdd
