#pragma once

#include "core/history/HistoryFilter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace kdd {

class Database;

// One shipped parcel as the shop's bulk-shipping upload wants it.
struct ShippingRow
{
    QString orderNumber;   // the shop's order, when the waybill came from an order export
    QString courier;       // the template's display name
    QString formNumber;    // the tracking number printed on the form
    QString receiver;
    QString mobile;
    QString address;
    QString shippedAt;     // sending date and time as stored
};

// The shipping list: which tracking number went to which order, read from
// the saved waybills. Only waybills with a form number are listed, in the
// order they were saved. Reads only; throws DbError.
class ShippingList
{
public:
    // 订单号, 物流公司, 运单号, 收件人, 手机, 收件地址, 发货时间.
    static const QStringList &header();

    explicit ShippingList(Database &db);

    // The waybills that match the history filter's conditions.
    QVector<ShippingRow> rows(const HistoryConditions &conditions);
    // The chosen waybills by their numbers (流水号).
    QVector<ShippingRow> rowsFor(const QList<int> &recordIds);

    // Writes the list with its header: .csv (UTF-8 with a byte order mark,
    // which Chinese spreadsheet programs open correctly) or .xlsx, by the
    // file's extension. The file appears whole or not at all. progress
    // (rows written) may return false to stop; nothing is written then.
    using Progress = std::function<bool(int written, int total)>;
    static bool write(const QVector<ShippingRow> &rows, const QString &path, QString *error,
                      const Progress &progress = {});

    // The waybills sent in a date range (寄件日期; either end may be open,
    // both days included) on one template's forms (its display name; empty:
    // any).
    QVector<ShippingRow> rowsSent(const std::optional<QDate> &from, const std::optional<QDate> &to,
                                  const QString &templateTitle);

private:
    QVector<ShippingRow> read(const QString &where, const QVariantList &params);

    Database &m_db;
};

} // namespace kdd
