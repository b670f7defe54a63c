/*
 * Reads and stores the remark values that the recognition window offers, through Database. Also
 * holds small helpers for that window: turning a remark into goods text, screening clipboard text
 * by its GBK length, and flattening clipboard text for the name box. load and save query DMTable
 * with the same three list names, so a value in any of them counts as present.
 */
#include "core/recognition/RemarkValues.h"

#include "core/storage/Database.h"
#include "core/util/TextUtils.h"

namespace kdd {

QStringList RemarkValues::load(List list)
{
    QString sql;
    switch (list) {
    case List::BaseData:
        // The base-data tab reads the 附注内容, 备注 and 物品内容 lists of every template. The two history
        // tabs read distinct past values from dataKDDTable.
        sql = QStringLiteral("select distinct DMValue from DMTable where DMName=? or DMName=? or DMName=? limit ?");
        break;
    case List::HistoryGoods:
        sql = QStringLiteral("select distinct 物品内容 from dataKDDTable limit ?");
        break;
    case List::HistoryRemarks:
        sql = QStringLiteral("select distinct 备注 from dataKDDTable limit ?");
        break;
    }
    QVariantList params;
    if (list == List::BaseData)
        params << kListName << QStringLiteral("备注") << QStringLiteral("物品内容");
    // Every query ends with a limit placeholder, so kListLimit is bound last, after the three list
    // names for BaseData.
    params << kListLimit;

    RowSet rows = m_db.openQuery(sql, params);
    QStringList values;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString v = rows.at(r, 0).toString();
        // The limit is applied before blank values are dropped, so fewer than kListLimit values
        // may come back. Kept values are returned untrimmed.
        if (!trimBlanks(v).isEmpty())
            values << v;
    }
    return values;
}

RemarkValues::SaveResult RemarkValues::save(const QString &remark)
{
    // Only common rows (CheckTypeID 0) are searched, and the value is compared exactly, so a
    // remark that differs only in blanks is treated as new.
    const RowSet found = m_db.openQuery(
        QStringLiteral("select distinct DMValue from DMTable where CheckTypeID=0 and "
                       "(DMname=? or DMname=? or DMname=?) and DMvalue=?"),
        {kListName, QStringLiteral("备注"), QStringLiteral("物品内容"), remark});
    if (!found.isEmpty())
        return SaveResult::Exists;
    const int added = m_db.execCommand(
        QStringLiteral("insert into DMTable (CheckTypeID,DMname,DMvalue) values(0,?,?)"), {kListName, remark});
    // A count of zero from execCommand is reported as NotAdded.
    return added > 0 ? SaveResult::Added : SaveResult::NotAdded;
}

QString remarkAsGoods(const QString &remark)
{
    QString text = remark;
    // CR LF pairs are turned into LF before lone CRs are. So "a\r\n\r\nb" becomes "a\n\nb", its
    // blank middle line is dropped, and the result is "a##b".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!trimBlanks(line).isEmpty())
            lines << line;
    return lines.join(QLatin1String("##"));
}

QString recognitionInputFromClipboard(const QString &clipboardText)
{
    const int bytes = gbkLength(clipboardText);
    // Both bounds accept the text itself: exactly 20 or exactly 2048 bytes is returned unchanged.
    if (bytes < 20)
        return kClipboardEmptyMessage;
    if (bytes > 2048)
        return kClipboardTooLongMessage;
    return clipboardText;
}

QString cleanedNameText(const QString &clipboardText)
{
    QString text = clipboardText;
    // Only CR and LF are removed from inside the text; trimmed() then strips the surrounding white
    // space, so " a\r\nb " becomes "ab".
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return text.trimmed();
}

} // namespace kdd
