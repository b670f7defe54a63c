#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kdd {

// How one column of dataKDDTable is filled from the entry window and put
// back when a saved waybill is opened again.
struct WaybillColumn
{
    enum class Text { AsTyped, Trimmed };

    QString column;        // column of dataKDDTable
    QString control;       // the entry window's control, empty for special columns
    Text onInsert;
    Text onUpdate;
    bool restored;         // put back into the control when the row is opened
};

// The single mapping between the entry window's boxes and dataKDDTable.
// Insert and update differ for a few columns on purpose: existing rows were
// written that way and reports compare them as stored.
namespace WaybillColumns {

inline const QString ReceiverCompany = QStringLiteral("收件单位");
inline const QString SendDate = QStringLiteral("寄件日期");
inline const QString Title = QStringLiteral("票据标题");
inline const QString Options = QStringLiteral("其他选项");
inline const QString Number = QStringLiteral("流水号");

// Every written column with its control.
const QList<WaybillColumn> &all();
const WaybillColumn *find(const QString &column);
// Column order of the insert and of the update statement.
const QStringList &insertOrder();
const QStringList &updateOrder();

} // namespace WaybillColumns
} // namespace kdd
