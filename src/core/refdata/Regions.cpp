/*
 * Reads and edits the DMTable2 rows of the 省市 family: provinces are the distinct 一级代码 values,
 * cities the distinct 二级代码 values under one province. Comparisons differ by method: hasPair
 * matches texts exactly, while cities, renaming, deleting and hasCityTrimmed match province and
 * city with blanks trimmed. Writers judge success by reading the table back.
 */
#include "Regions.h"

#include "core/storage/Database.h"

namespace kdd {

const QString Regions::Family = QStringLiteral("省市");

namespace {

QStringList firstColumn(RowSet rows)
{
    QStringList out;
    const QString column = rows.columns().value(0);
    for (; !rows.eof(); rows.next())
        out << rows.text(column);
    return out;
}

} // namespace

QStringList Regions::provinces()
{
    // Unlike the other queries, 类型 is compared trimmed here, and with no order by the provinces
    // come in table order.
    return firstColumn(m_db.openQuery(
        QStringLiteral("Select distinct 一级代码 From DMTable2 where rtrim(ltrim(类型))=?"), {Family}));
}

QStringList Regions::cities(const QString &province)
{
    // Only this family: the address replacement pairs share the table, and
    // one whose find text equalled a province would show as a city.
    return firstColumn(m_db.openQuery(QStringLiteral("Select distinct 二级代码 From DMTable2 where 类型=?"
                                                     " and rtrim(ltrim(一级代码))=? order by 二级代码 collate GBK"),
                                      {Family, province.trimmed()}));
}

bool Regions::hasPair(const QString &province, const QString &city)
{
    return !m_db.openQuery(QStringLiteral("Select distinct 二级代码 From DMTable2 where 类型=?"
                                          " and 一级代码=? and 二级代码=?"),
                           {Family, province, city})
                .isEmpty();
}

bool Regions::hasCityTrimmed(const QString &province, const QString &city)
{
    return !m_db.openQuery(QStringLiteral("Select distinct 二级代码 From DMTable2 where 类型=?"
                                          " and rtrim(ltrim(一级代码))=? and rtrim(ltrim(二级代码))=?"),
                           {Family, province, city})
                .isEmpty();
}

Regions::AddResult Regions::addCity(const QString &province, const QString &city)
{
    // The check, insert and read-back run as one transaction, so two callers cannot both find the
    // pair missing and both insert it; an early AlreadyThere leaves the destructor to roll back.
    Database::Transaction transaction(m_db);
    if (hasPair(province, city))
        return AddResult::AlreadyThere;
    m_db.execCommand(QStringLiteral("insert into DMTable2 (类型,一级代码,二级代码) values(?,?,?)"),
                     {Family, province, city});
    // The read-back is exact, so NotStored means the pair as given is not found after the insert.
    const bool stored = hasPair(province, city);
    transaction.commit();
    return stored ? AddResult::Added : AddResult::NotStored;
}

bool Regions::renameCity(const QString &province, const QString &oldCity, const QString &newCity)
{
    // Matching is trimmed, so a stored " 杭州" is renamed too, as is every duplicate row of the
    // pair.
    m_db.execCommand(QStringLiteral("update DMTable2 set 二级代码=? where 类型=?"
                                    " and rtrim(ltrim(一级代码))=? and rtrim(ltrim(二级代码))=?"),
                     {newCity, Family, province, oldCity});
    // Also true when newCity already existed and oldCity was never there.
    return hasCityTrimmed(province, newCity);
}

bool Regions::deleteCity(const QString &province, const QString &city)
{
    m_db.execCommand(QStringLiteral("delete from DMTable2  where 类型=?"
                                    " and rtrim(ltrim(一级代码))=? and rtrim(ltrim(二级代码))=?"),
                     {Family, province, city});
    // Removes every row that matches after trimming, duplicates included.
    return !hasCityTrimmed(province, city);
}

} // namespace kdd
