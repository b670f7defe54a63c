#include "EntryLookups.h"

#include "core/storage/Database.h"
#include "core/util/TextUtils.h"

#include <QSet>

#include <algorithm>
#include <vector>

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
    // What "select distinct 全称, 单位类型 ... order by 全称 collate GBK"
    // gives, with the distinct and the order done here: the database would
    // call the collation for every comparison of tens of thousands of names,
    // here each name gets its key once. Texts differing only in the case of
    // ASCII letters are one (the columns compare without case), the first
    // stored kept; NULL sorts before every text.
    const RowSet rows = m_db.openQuery(QStringLiteral("Select 全称,单位类型 From CKPersonalInfoTable order by ID"));
    struct Name
    {
        QString text;
        bool isNull;
        bool sender;
        QByteArray key;
    };
    // The key the columns' case-blind comparison gives: ASCII letters folded
    // (most names have none, and keep their shared text); NULL, apart from
    // "", as a lone U+0000, which no typed text is.
    const auto distinctKey = [](const QVariant &value) {
        if (value.isNull())
            return QString(QChar(0));
        QString text = value.toString();
        const auto upper = [](QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; };
        if (std::any_of(text.cbegin(), text.cend(), upper)) {
            for (QChar &c : text)
                if (upper(c))
                    c = QChar(c.unicode() + ('a' - 'A'));
        }
        return text;
    };
    std::vector<Name> names;
    names.reserve(size_t(rows.recordCount()));
    QSet<QPair<QString, QString>> seen;
    seen.reserve(rows.recordCount());
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QVariant name = rows.at(r, 0);
        const QVariant type = rows.at(r, 1);
        const QPair<QString, QString> key(distinctKey(name), distinctKey(type));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QString text = name.toString();
        names.push_back({text, name.isNull(), type.toString() == QStringLiteral("发件单位"), gbkSortKey(text)});
    }
    std::stable_sort(names.begin(), names.end(), [](const Name &a, const Name &b) {
        if (a.isNull != b.isNull)
            return a.isNull;
        return a.key < b.key;
    });
    PartyNames out;
    for (const Name &n : names) {
        if (!splitByType || n.sender)
            out.senders << n.text;
        if (!splitByType || !n.sender)
            out.receivers << n.text;
    }
    return out;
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
