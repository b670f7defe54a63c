#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>

namespace kdd {

class Database;

// A waybill as the entry window holds it: control texts by control name
// (zdHKR, SelDate as ISO date, zdZYYYQC the chooser text) and the ticked
// options joined by ",".
struct WaybillTexts
{
    QHash<QString, QString> controls;
    QString tickedOptions;

    QString text(const QString &control) const { return controls.value(control); }
};

// Writes waybills into dataKDDTable and reads them back, by the one column
// mapping. Every value is a bound parameter. Throws DbError.
class WaybillStore
{
public:
    explicit WaybillStore(Database &db);

    // The column values a save writes (insert or update differ in trimming).
    static QHash<QString, QString> columnValues(const WaybillTexts &waybill, bool forUpdate);

    // Inserts a new row and returns its 流水号.
    int insert(const WaybillTexts &waybill);
    // Changes row recordId in place; returns the number of rows changed.
    int update(int recordId, const WaybillTexts &waybill);

    // A saved row as column name → text, empty when there is no such row.
    QHash<QString, QString> load(int recordId);
    // The control texts a saved row puts back into the entry window: the
    // restored columns only; SelDate as ISO date, the chooser text under
    // zdZYYYQC, the ticked options separately.
    static WaybillTexts opened(const QHash<QString, QString> &row);

private:
    Database &m_db;
};

} // namespace kdd
