#pragma once

#include "core/addressbook/Address.h"
#include "core/storage/ColumnTable.h"
#include "core/storage/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kdd {

// One row of ReceiverList: a receiver of a batch list, with the goods, fee
// and remarks its waybill may carry.
struct Receiver : Address
{
    int id = -1;          // ID; -1 while not stored
    QString goods;        // 内件说明
    QString remark;       // 备注
    QString amount;       // 件数
    QString weight;       // 重量
    QString money;        // 费用
    QString destSite;     // 目的站
    QString group;        // 批打分组
    // The shop's order and the buyer, for a list from an order export; the
    // printed waybill keeps them (订单号, 会员名).
    QString orderNumber;  // 订单号
    QString memberName;   // 会员名

    // A receiver with the address alone (the address book, a pasted
    // address): every other value starts empty.
    static Receiver withAddress(const Address &address);
    // The current row of a "select *" of the table (NULL reads empty).
    static Receiver fromRow(const RowSet &rows);
};

// Where each receiver field sits among a list's columns, found by column
// name (a column "目的地" serves as 目的站). Rows shown in a grid are read
// through it, whatever order the columns come in.
class ReceiverColumns
{
public:
    ReceiverColumns() = default;
    explicit ReceiverColumns(const QStringList &columnNames);

    // The position of a field's column, -1 without one.
    int indexOf(const QString &column) const { return m_index.value(column.toLower(), -1); }
    // A receiver read from a row; cell(column position) gives its texts.
    Receiver read(const std::function<QString(int column)> &cell) const;

private:
    QHash<QString, int> m_index;   // lower-case column name → position
};

// The sort of a batch list: a column (none means ID) and a direction that
// turns round at every load, so the first load is ascending and each
// refresh shows the list the other way round.
struct ReceiverSort
{
    QString column;
    QString direction;   // empty before the first load, then "ASC" or "DESC"

    // The direction of the next load: "DESC" after "ASC", else "ASC".
    const QString &advance();
};

// The receivers of the batch lists (table ReceiverList). A list is the
// value of 批打分组; "全部列表" is no list but stands for every row, and an
// empty or missing value is the unnamed list. Every value is a bound
// parameter; column names that come from the grid are checked against the
// table's real columns. Operations throw DbError.
class ReceiverList
{
public:
    static const QString Table;      // "ReceiverList"
    static const QString AllLists;   // "全部列表"
    static const QString GroupColumn;   // "批打分组"

    explicit ReceiverList(Database &db) : m_db(db) {}

    // Every stored column but ID, with its field (not the order columns:
    // see orderNumber).
    static const ColumnTable<Receiver> &columns();
    static const QString OrderColumn;    // "订单号"
    static const QString MemberColumn;   // "会员名"
    // Stores a new row's order number and member name, when it has any.
    static void storeOrder(Database &db, int id, const Receiver &receiver);

    // The IDs of a group's rows in the sort's order (text in pinyin order);
    // the sort's direction turns round first. A grid fetches the rows
    // themselves as they come into view.
    QList<int> ids(const QString &group, ReceiverSort &sort);

    // The rows of a group (trimmed first) in the sort's order, every column
    // in table order; the sort's direction turns round first.
    RowSet load(const QString &group, ReceiverSort &sort);
    // Every receiver of a group by ID, for printing without a window.
    QList<Receiver> receivers(const QString &group);

    // The list names in name order, trimmed; the unnamed list gives one
    // empty name. "全部列表" is not among them.
    QStringList listNames();

    // Adds the receivers, each to its own group ("全部列表" adds to the
    // unnamed list), every value trimmed, all of them or none. Returns
    // their new IDs.
    QList<int> add(const QList<Receiver> &receivers);
    // Deletes the rows, all of them or none; returns how many went.
    int remove(const QList<int> &ids);
    // Deletes the rows of a group: "全部列表" every row of every list, an
    // empty text the unnamed list, any other text that list.
    int clear(const QString &group);

    // A cell typed in the grid: one column of one row. The column must be a
    // real column other than ID.
    void setField(int id, const QString &column, const QString &value);
    // A row typed in the grid: the typed columns; returns the new ID.
    int insertTyped(const QHash<QString, QString> &values);

    // The real spelling of a column that may be shown, sorted by or
    // rewritten; empty for anything else.
    QString checkedColumn(const QString &column);

    // The condition selecting the rows a group shows (to follow "where "),
    // its values appended to params; empty for "全部列表".
    static QString groupCondition(const QString &group, QVariantList *params);

private:
    // " where …" (or nothing) and " order by …" for a group and sort.
    QString selection(const QString &group, ReceiverSort &sort, QVariantList *params);

    Database &m_db;
};

} // namespace kdd
