/*
 * Maps WaybillTexts to dataKDDTable columns and back, using the column table from WaybillColumns.
 * columnValues builds one text per column. insert and update bind those texts as parameters in
 * WaybillColumns' insert and update order. load returns a row as text by column name, and opened
 * turns that row into WaybillTexts for WaybillDraft::restore.
 */
#include "WaybillStore.h"

#include "WaybillColumns.h"
#include "core/printing/WaybillSource.h"
#include "core/storage/Database.h"
#include "core/util/TextUtils.h"

namespace kdd {

WaybillStore::WaybillStore(Database &db)
    : m_db(db)
{
}

QHash<QString, QString> WaybillStore::columnValues(const WaybillTexts &waybill, bool forUpdate)
{
    QHash<QString, QString> values;
    for (const WaybillColumn &c : WaybillColumns::all()) {
        // The Options column stores the comma-joined ticked captions rather than a control text.
        QString v = c.column == WaybillColumns::Options ? waybill.tickedOptions : waybill.text(c.control);
        // A receiver company equal to kReceiverPrompt is stored empty.
        if (c.column == WaybillColumns::ReceiverCompany && v == kReceiverPrompt)
            v.clear();
        // Each column has its own trimming rule for insert and for update, so the same texts can
        // store differently.
        const WaybillColumn::Text rule = forUpdate ? c.onUpdate : c.onInsert;
        values.insert(c.column, rule == WaybillColumn::Text::Trimmed ? trimBlanks(v) : v);
    }
    return values;
}

int WaybillStore::insert(const WaybillTexts &waybill)
{
    const QHash<QString, QString> values = columnValues(waybill, false);
    const QStringList &columns = WaybillColumns::insertOrder();
    QVariantList params;
    QStringList marks;
    for (const QString &c : columns) {
        // A column that columnValues did not fill binds an empty string.
        params << values.value(c);
        marks << QStringLiteral("?");
    }
    // The id comes from this connection: the largest 流水号 may already be
    // another program's waybill saved at the same moment.
    return int(m_db.insertRow(QStringLiteral("Insert Into dataKDDTable (") + columns.join(QLatin1Char(','))
                                  + QStringLiteral(") values(") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                              params));
}

int WaybillStore::update(int recordId, const WaybillTexts &waybill)
{
    const QHash<QString, QString> values = columnValues(waybill, true);
    QStringList sets;
    QVariantList params;
    for (const QString &c : WaybillColumns::updateOrder()) {
        sets << c + QStringLiteral("=?");
        params << values.value(c);
    }
    // Bound last, to match the final ? in the where clause.
    params << recordId;
    // Returns the count from execCommand. save treats 0 as "row gone" and inserts instead.
    return m_db.execCommand(QStringLiteral("update dataKDDTable set ") + sets.join(QLatin1Char(','))
                                + QStringLiteral(" where 流水号=?"),
                            params);
}

QHash<QString, QString> WaybillStore::load(int recordId)
{
    QHash<QString, QString> row;
    const RowSet rows = m_db.openQuery(QStringLiteral("select * from dataKDDTable where 流水号=?"), {recordId});
    if (rows.isEmpty())
        return row;
    for (const QString &c : rows.columns())
        row.insert(c, rows.text(c));
    return row;
}

WaybillTexts WaybillStore::opened(const QHash<QString, QString> &row)
{
    WaybillTexts w;
    for (const WaybillColumn &c : WaybillColumns::all()) {
        // Only restored columns come back. A column missing from the row gives an empty text.
        if (!c.restored)
            continue;
        if (c.column == WaybillColumns::Options)
            w.tickedOptions = row.value(c.column);
        else
            w.controls.insert(c.control, row.value(c.column));
    }
    return w;
}

} // namespace kdd
