/*
 * Reads and edits the coins table through the shared Database: one ordered list, lookups between
 * name and code, and single-row changes keyed by name. checkNew is static and touches no database;
 * it judges typed text against a list the caller already holds, normally the one list() returned.
 * Each writer reports only whether execCommand saw a changed row.
 */
#include "Currencies.h"

#include "core/storage/Database.h"
#include "core/util/TextUtils.h"

namespace kdd {

QList<Currency> Currencies::list()
{
    // rowid keeps currencies of equal weight in the order they were added.
    RowSet rows = m_db.openQuery(QStringLiteral("Select 币种,缩写 From coins order by 顺序 desc, rowid"));
    QList<Currency> out;
    for (; !rows.eof(); rows.next())
        out.append({rows.text(QStringLiteral("币种")), rows.text(QStringLiteral("缩写"))});
    return out;
}

QString Currencies::codeByName(const QString &name)
{
    const QVariant v = m_db.scalar(QStringLiteral("Select 缩写 From coins where 币种=?"), {name});
    // With no matching row scalar gives an invalid QVariant, which counts as null, so an unknown
    // name and a NULL code both come back as an empty text.
    return v.isNull() ? QString() : v.toString();
}

QString Currencies::nameByCode(const QString &code)
{
    const QVariant v = m_db.scalar(QStringLiteral("Select 币种 From coins where 缩写=?"), {code});
    return v.isNull() ? QString() : v.toString();
}

Currencies::NewCheck Currencies::checkNew(const QList<Currency> &listed, const QString &name, const QString &code)
{
    const QString n = trimBlanks(name);
    const QString c = trimBlanks(code);
    // The name is tested before the code, so two blank fields give EmptyName.
    if (n.isEmpty())
        return NewCheck::EmptyName;
    if (c.isEmpty())
        return NewCheck::EmptyCode;
    // Name clashes win over code clashes: with 美元/USD listed, typing " 美元 " and "USD" gives
    // NameExists.
    for (const Currency &cur : listed)
        if (cur.name == n)
            return NewCheck::NameExists;
    for (const Currency &cur : listed)
        if (cur.code == c)
            return NewCheck::CodeExists;
    return NewCheck::Ok;
}

bool Currencies::add(const QString &name, const QString &code)
{
    // Weight 0 places the new currency after any moved up and before any moved down.
    return m_db.execCommand(QStringLiteral("Insert into coins (币种,缩写,顺序) values(?,?,0)"), {name, code}) > 0;
}

bool Currencies::remove(const QString &name)
{
    return m_db.execCommand(QStringLiteral("delete from coins  where 币种=?"), {name}) > 0;
}

bool Currencies::changeCode(const QString &name, const QString &code)
{
    return m_db.execCommand(QStringLiteral("update coins set 缩写=? where 币种=?"), {code, name}) > 0;
}

bool Currencies::moveUp(const QString &name)
{
    // Moving up raises the weight by one, so a currency at 0 goes ahead of every other currency
    // still at 0.
    return m_db.execCommand(QStringLiteral("update coins set 顺序=顺序+1 where 币种=?"), {name}) > 0;
}

bool Currencies::moveDown(const QString &name)
{
    return m_db.execCommand(QStringLiteral("update coins set 顺序=顺序-1 where 币种=?"), {name}) > 0;
}

bool Currencies::resetOrder()
{
    // On an empty table no row changes, so this returns false.
    return m_db.execCommand(QStringLiteral("update coins set 顺序=0")) > 0;
}

} // namespace kdd
