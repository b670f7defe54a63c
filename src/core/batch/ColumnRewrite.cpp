/*
 * Builds and runs the single UPDATE behind the batch list's column rewrite. The static helpers
 * check a request, strip "@" from a target item and word the confirmation and result lines.
 * columnItems offers the columns to choose from. apply turns each typed part into an SQL term and
 * joins the terms with the || concatenation operator. It limits the update to the group's rows
 * through ReceiverList::groupCondition.
 */
#include "ColumnRewrite.h"

#include "ReceiverList.h"
#include "core/storage/Database.h"
#include "core/util/TextUtils.h"

namespace kdd {

namespace {

const QChar kRef = QLatin1Char('@');

} // namespace

QString ColumnRewrite::targetColumn(const QString &target)
{
    QString column = target;
    // Every "@" is removed, not only a leading one: "@件数" and "件@数" both give 件数.
    column.remove(kRef);
    return trimBlanks(column);
}

ColumnRewrite::Check ColumnRewrite::check(const Request &r)
{
    if (trimBlanks(r.target).isEmpty())
        return Check::NoTarget;
    // Parts made only of blanks count as empty, so Ready needs at least one part with visible
    // text.
    if (trimBlanks(r.part1).isEmpty() && trimBlanks(r.part2).isEmpty() && trimBlanks(r.part3).isEmpty())
        return Check::AskToEmpty;
    return Check::Ready;
}

QString ColumnRewrite::emptyQuestion(const QString &column)
{
    return QStringLiteral("你确信要置空所有的[") + column + QStringLiteral("]列吗？");
}

QString ColumnRewrite::resultText(int changed, const QString &column)
{
    // A count of zero or less gives the failure line.
    if (changed <= 0)
        return QStringLiteral("没有修改或修改失败~");
    return QString::number(changed) + QStringLiteral("条收件人的【") + column + QStringLiteral("】修改成功！");
}

QStringList ColumnRewrite::columnItems()
{
    QStringList items;
    // ID is left out, compared without case, so it can never be offered as a target or part.
    for (const QString &c : m_db.columnsOf(ReceiverList::Table))
        if (c.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            items << kRef + c;
    return items;
}

int ColumnRewrite::apply(const Request &r)
{
    const QString wanted = targetColumn(r.target);
    // realColumn maps the typed name onto the table's own column; an empty result means there is
    // none. ID is refused as a target as well.
    const QString column = m_db.realColumn(ReceiverList::Table, wanted);
    if (column.isEmpty() || column.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
        throw DbError(QStringLiteral("批打列表中没有可以改写的列[") + wanted + QStringLiteral("]！"));

    QStringList terms;
    QVariantList params;
    // Each part gives one term, in order: a part containing "@" is a column reference, other text
    // becomes a bound parameter, and an empty part becomes an empty literal.
    for (const QString &typed : {r.part1, r.part2, r.part3}) {
        const QString part = trimBlanks(typed);
        if (part.contains(kRef)) {
            const QString name = QString(part).remove(kRef);
            const QString real = m_db.realColumn(ReceiverList::Table, name);
            if (real.isEmpty())
                throw DbError(QStringLiteral("批打列表中没有列[") + name + QStringLiteral("]，无法引用！"));
            // An empty cell looks the same as a missing value in the list,
            // so both leave the target without a value.
            terms << QStringLiteral("nullif(") + Database::quoteName(real) + QStringLiteral(",'')");
        } else if (!part.isEmpty()) {
            // Typed text is bound as a parameter, never spliced into the SQL.
            terms << QStringLiteral("?");
            params << part;
        } else {
            terms << QStringLiteral("''");
        }
    }
    // Example: "光盘数:", "@件数", "个" give column = ? || nullif(quoted 件数,'') || ?, with the
    // parameters 光盘数: and 个.
    QString sql = QStringLiteral("update ReceiverList set ") + Database::quoteName(column) + QLatin1Char('=')
        + terms.join(QStringLiteral(" || "));
    // The where clause comes last, so the group's parameter is appended after the parts'
    // parameters, matching the order of the ? marks.
    const QString condition = ReceiverList::groupCondition(r.group, &params);
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    return m_db.execCommand(sql, params);
}

} // namespace kdd
