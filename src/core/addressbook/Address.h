#pragma once

#include "core/storage/ColumnTable.h"

#include <QString>

namespace kdd {

// The ten fields that say who a party is and where it lives: the same in the
// address book, a batch list, an imported row and the boxes of a waybill
// side. Parties, receivers and import rows extend it with their own columns.
struct Address
{
    QString name;       // 全称
    QString contact;    // 联系人
    QString phone;      // 电话
    QString mobile;     // 手机
    QString country;    // 国家
    QString province;   // 省
    QString city;       // 市
    QString town;       // 镇区
    QString address;    // 地址
    QString postcode;   // 邮编

    // Every field with its trailing and leading blanks (ASCII and full-width
    // spaces) removed.
    Address trimmed() const;
    // The address part only (a plain copy, for callers holding a wider row).
    const Address &fields() const { return *this; }
    bool operator==(const Address &other) const = default;
};

// One of the ten fields: its column in the tables that store addresses and
// the member that holds it, so tables and readers walk one list.
struct AddressColumn
{
    const char *column;          // column name (UTF-8)
    QString Address::*member;
};

// The ten in one fixed order.
const AddressColumn (&addressColumns())[10];

// The ten as text columns of a table whose rows extend Address.
template <typename Row>
QList<typename ColumnTable<Row>::Column> addressTableColumns()
{
    QList<typename ColumnTable<Row>::Column> out;
    for (const AddressColumn &c : addressColumns())
        out << ColumnTable<Row>::text(c.column, static_cast<QString Row::*>(c.member));
    return out;
}

} // namespace kdd
