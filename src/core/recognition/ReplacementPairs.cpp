/*
 * Loads the normalisation replacements, the DMTable2 rows of kind 其他字符, as find/replacement pairs
 * in rowid order.
 */
#include "core/recognition/ReplacementPairs.h"

#include "core/storage/Database.h"

namespace kdd {

QList<ReplacementPair> loadReplacementPairs(Database &db)
{
    RowSet rows = db.openQuery(QStringLiteral("select 一级代码,二级代码 from DMTable2 where 类型=? order by rowid"),
                               {QStringLiteral("其他字符")});
    QList<ReplacementPair> pairs;
    pairs.reserve(rows.recordCount());
    // An empty table gives an empty list, and normalisation then replaces nothing.
    for (rows.first(); !rows.eof(); rows.next())
        pairs.append({rows.text(QStringLiteral("一级代码")), rows.text(QStringLiteral("二级代码"))});
    return pairs;
}

} // namespace kdd
