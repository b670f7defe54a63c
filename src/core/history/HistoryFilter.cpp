/*
 * Turns the history window's filter into SQL condition fragments with bound parameters. Each
 * helper appends "and ..." text to sql and its values to params in the same order, so the two must
 * stay in step. A partial party or number search may first restrict 流水号 to rowids from a full-text
 * index when useIndex accepts the generated query, then still applies contains(). An empty party
 * text skips the checks for the later party and the dates, and reversed dates add no date
 * condition. Goods and title are added in every case.
 */
#include "HistoryFilter.h"

#include "core/util/TextUtils.h"

namespace kdd {

QString partyIndexQuery(const QStringList &columns, const QString &text)
{
    // A column filter and one quoted string: inside it every character is
    // plain text, a double quote written twice.
    QString quoted = text;
    // For example, the text a"b becomes "a""b", giving {寄件单位 寄件联系人} : "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('{') + columns.join(QLatin1Char(' ')) + QStringLiteral("} : \"") + quoted + QLatin1Char('"');
}

namespace {

// The trigram index finds texts of three characters or more.
bool indexable(const QString &text)
{
    // Counts code points, not UTF-16 units, so "张三" has two and is not searched through the index.
    return text.toUcs4().size() >= 3;
}

void addParty(HistoryConditions &c, const QString &text, bool exact, const char *company, const char *contact,
              const PartyIndexChoice &useIndex)
{
    const QString co = QString::fromUtf8(company);
    const QString ct = QString::fromUtf8(contact);
    if (exact) {
        // Exact matching accepts the text in either column and never uses the index.
        c.sql += QStringLiteral("and (%1=? or %2=?) ").arg(co, ct);
        c.params << text << text;
        return;
    }
    if (useIndex && indexable(text)) {
        const QString query = partyIndexQuery({co, ct}, text);
        // If useIndex declines, only the contains() condition below is added.
        if (useIndex(kPartyIndexTable, query)) {
            c.sql += QStringLiteral("and 流水号 in (select rowid from %1 where %1 match ?) ").arg(kPartyIndexTable);
            c.params << query;
            c.throughPartyIndex = true;
        }
    }
    // Always appended, even after an index condition, so the index only narrows the candidates.
    c.sql += QStringLiteral("and (contains(%1, ?) or contains(%2, ?)) ").arg(co, ct);
    c.params << text << text;
}

void addText(HistoryConditions &c, const QString &column, const QString &text, bool exact)
{
    if (exact) {
        c.sql += QStringLiteral("and %1=? ").arg(column);
        c.params << text;
    } else {
        c.sql += QStringLiteral("and contains(%1, ?) ").arg(column);
        c.params << text;
    }
}

void addNumber(HistoryConditions &c, const QString &text, bool exact, const PartyIndexChoice &useIndex)
{
    const QString column = QStringLiteral("快递单号");
    // Only a partial search of three or more characters can use the number index. Exact numbers
    // use plain equality.
    if (!exact && useIndex && indexable(text)) {
        const QString query = partyIndexQuery({column}, text);
        if (useIndex(kNumberIndexTable, query)) {
            c.sql += QStringLiteral("and 流水号 in (select rowid from %1 where %1 match ?) ").arg(kNumberIndexTable);
            c.params << query;
            c.throughPartyIndex = true;
        }
    }
    addText(c, column, text, exact);
}

} // namespace

HistoryConditions buildHistoryConditions(const HistoryFilter &filter, const PartyIndexChoice &useIndex)
{
    HistoryConditions c;
    const QString number = trimBlanks(filter.number);
    // A blank number is simply ignored, unlike a blank party, which is a problem.
    if (!number.isEmpty())
        addNumber(c, number, filter.exact, useIndex);

    bool checking = true;
    if (filter.sender) {
        const QString t = trimBlanks(*filter.sender);
        // A party that is set but blank is a problem, not "any".
        if (t.isEmpty()) {
            c.problem = HistoryConditions::Problem::EmptySender;
            checking = false;
        } else {
            addParty(c, t, filter.exact, "寄件单位", "寄件联系人", useIndex);
        }
    }
    if (checking && filter.receiver) {
        const QString t = trimBlanks(*filter.receiver);
        if (t.isEmpty()) {
            c.problem = HistoryConditions::Problem::EmptyReceiver;
            checking = false;
        } else {
            addParty(c, t, filter.exact, "收件单位", "收件联系人", useIndex);
        }
    }
    // A range with only one end set adds no date condition.
    if (checking && filter.dateFrom && filter.dateTo) {
        if (*filter.dateTo < *filter.dateFrom) {
            c.problem = HistoryConditions::Problem::ReversedDates;
        } else {
            // Stored dates are ISO text, so text order is date order and the
            // index serves; "< next day" also keeps a stored time of day.
            c.sql += QStringLiteral("and 寄件日期>=? and 寄件日期<? ");
            c.params << filter.dateFrom->toString(Qt::ISODate) << filter.dateTo->addDays(1).toString(Qt::ISODate);
        }
    }

    const QString goods = trimBlanks(filter.goods);
    if (!goods.isEmpty())
        addText(c, QStringLiteral("物品内容"), goods, filter.exact);
    const QString title = trimBlanks(filter.title);
    if (!title.isEmpty()) {
        // The title always compares exactly, whatever filter.exact says.
        c.sql += QStringLiteral("and 票据标题=? ");
        c.params << title;
    }
    return c;
}

} // namespace kdd
