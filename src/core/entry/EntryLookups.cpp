#include "EntryLookups.h"

#include "core/storage/Database.h"
#include "core/util/TextUtils.h"

namespace kdd {

namespace {

PartyRow partyFrom(const RowSet &rows)
{
    PartyRow p;
    for (const AddressColumn &c : addressColumns())
        p.*c.member = rows.text(QString::fromUtf8(c.column));
    return p;
}

} // namespace

EntryLookups::EntryLookups(Database &db)
    : m_db(db)
{
}

EntryLookups::PartyNames EntryLookups::partyNames(bool splitByType)
{
    PartyNames names;
    RowSet rows = m_db.openQuery(QStringLiteral("Select distinct 全称,单位类型 From CKPersonalInfoTable order by 全称 collate GBK"));
    for (; !rows.eof(); rows.next()) {
        const QString name = rows.text(QStringLiteral("全称"));
        const bool sender = rows.text(QStringLiteral("单位类型")) == QStringLiteral("发件单位");
        if (!splitByType || sender)
            names.senders << name;
        if (!splitByType || !sender)
            names.receivers << name;
    }
    return names;
}

QStringList EntryLookups::codeList(const QString &listName, int templateId)
{
    return m_db.openQuery(
        QStringLiteral("Select distinct DMvalue From DMTable Where DMname=? and (CheckTypeID=0 or CheckTypeID=?) "
                       "order by DMvalue collate GBK"),
        {listName, templateId}).columnTexts();
}

QStringList EntryLookups::codeListAllTemplates(const QString &listName)
{
    return m_db.openQuery(QStringLiteral("Select distinct DMValue from DMTable where DMname=?"), {listName}).columnTexts();
}

QStringList EntryLookups::provinces()
{
    return m_db.openQuery(
        QStringLiteral("Select distinct 一级代码 from DMTable2 where 类型='省市' order by 一级代码 collate GBK")).columnTexts();
}

QStringList EntryLookups::citiesOf(const QString &province)
{
    const auto query = [this](const QString &name) {
        return m_db.openQuery(
                       QStringLiteral("Select  二级代码 from DMTable2 where 类型='省市' and rtrim(ltrim(一级代码))=? "
                                      "order by 一级代码"),
                       {name})
            .columnTexts();
    };
    const QString name = trimBlanks(province);
    QStringList cities = query(name);
    // Recognised addresses keep the suffix ("浙江省", "上海市") the province
    // list does not have.
    if (cities.isEmpty() && name.size() > 2 && (name.endsWith(QStringLiteral("省")) || name.endsWith(QStringLiteral("市"))))
        cities = query(name.chopped(1));
    return cities;
}

std::optional<PartyRow> EntryLookups::defaultSender()
{
    const RowSet rows = m_db.openQuery(
        QStringLiteral("Select * from ckPersonalInfoTable where 分组='默认寄件人' order by 排序 desc"));
    if (rows.isEmpty())
        return std::nullopt;
    return partyFrom(rows);
}

std::optional<PartyRow> EntryLookups::senderByName(const QString &name)
{
    const RowSet rows = m_db.openQuery(
        QStringLiteral("Select * From CKPersonalInfoTable where rtrim(ltrim(全称))=? order by 全称"), {trimBlanks(name)});
    if (rows.isEmpty())
        return std::nullopt;
    return partyFrom(rows);
}

std::optional<PartyRow> EntryLookups::receiverByName(const QString &name)
{
    RowSet rows = m_db.openQuery(QStringLiteral("Select * From CKPersonalInfoTable where rtrim(ltrim(全称))=?"),
                                 {trimBlanks(name)});
    if (rows.isEmpty())
        return std::nullopt;
    std::optional<PartyRow> last;
    for (; !rows.eof(); rows.next())
        last = partyFrom(rows);
    return last;
}

QString EntryLookups::getContentByShortcutKey(const QString &text, const QString &table, const QString &resultField,
                                              const QString &codeField)
{
    if (!text.startsWith(QLatin1Char('%')))
        return text;
    const QString code = trimBlanks(text.mid(1));
    const QString realResult = m_db.realColumn(table, resultField);
    const QString realCode = m_db.realColumn(table, codeField);
    if (realResult.isNull() || realCode.isNull())
        throw DbError(QStringLiteral("no such column"));
    // LIKE wildcards typed in the code match themselves only.
    QString pattern = code;
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    const QString tableName = table;   // checked through realColumn above
    const RowSet rows = m_db.openQuery(QStringLiteral("select %1 from %2 where %3 like ? escape '\\' order by len(%3) ASC")
                                           .arg(realResult, tableName, realCode),
                                       {pattern + QLatin1Char('%')});
    if (rows.isEmpty())
        return code;
    return rows.text(realResult);
}

} // namespace kdd
