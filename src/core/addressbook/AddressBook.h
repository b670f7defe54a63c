#pragma once

#include "core/addressbook/Address.h"
#include "core/storage/ColumnTable.h"
#include "core/storage/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kdd {

// One row of ckPersonalInfoTable: a sending or receiving party.
struct Party : Address
{
    int id = -1;               // -1: not stored yet
    QString inputCode;         // 助记码
    QString type;              // 单位类型
    QString group;             // 分组
    int order = 0;             // 排序
    QString remark;            // 扩展信息

    // The current row of a result of "select *"; NULL reads as empty.
    static Party fromRow(const RowSet &rows);
};

// The address book's queries and rules. Every value is a bound parameter;
// the sort columns, which come from the grid, are checked against the real
// columns. Every operation throws DbError.
class AddressBook
{
public:
    static const QString Table;            // "CKPersonalInfoTable"
    static const QString SenderType;       // "发件单位"
    static const QString ReceiverType;     // "收件单位"
    static const QString DefaultSenderGroup;  // "默认寄件人"
    static const QString AllGroups;        // "所有分组"
    static const QString InitialSortField; // "排序,全称"
    static const QString InitialSortOrder; // "DESC"

    struct Filter
    {
        QString keyword;     // matched inside 全称, 联系人, 电话, 手机, 助记码, 地址
        QString group;       // "" or AllGroups: any group
        QString type;        // "" : any type
        QString sortField = InitialSortField;
        QString sortOrder = InitialSortOrder;
    };

    explicit AddressBook(Database &db) : m_db(db) {}

    // Every stored column but ID, with its field.
    static const ColumnTable<Party> &columns();

    // The IDs of the parties the filter selects, in its order; a grid
    // fetches the rows as they come into view.
    QList<int> ids(const Filter &filter);

    // The parties the filter selects, every column in table order.
    RowSet query(const Filter &filter);
    // Every party in the given order.
    RowSet listAll(const QString &sortField, const QString &sortOrder);
    // The order clause for a sort: columns checked one by one (unknown ones
    // are dropped, none left gives 全称), the direction only ASC or DESC
    // (blank gives DESC). The direction applies to the last column, so the
    // initial sort is ascending by 排序 and descending by 全称.
    QString orderClause(const QString &sortField, const QString &sortOrder);
    // The direction after a second click on the same column title.
    static QString toggledOrder(const QString &sortOrder);

    // Group values in descending order, the empty group included once.
    QStringList groups();
    QStringList groupsForEditor();
    QStringList countries();
    QStringList provinces();
    QStringList cities(const QString &province);

    std::optional<Party> byId(int id);
    void raiseUsage(int id);
    // The usage of many parties at once (chosen into a batch list), in one
    // transaction.
    void raiseUsage(const QList<int> &ids);
    // The party becomes the one default sender; the previous one loses its group.
    void setDefaultSender(int id);
    int remove(const QList<int> &ids);
    // Every party of the type; an empty type deletes every party.
    int removeAllOfType(const QString &type);

    // ---- the editor's save
    enum class SaveOutcome { UpdatedById, IdGone, Inserted, UpdatedByKey };
    struct SaveResult
    {
        SaveOutcome outcome;
        int rowsChanged = 0;
        int newId = -1;       // Inserted only
    };
    // With an id: changes that party (nothing when it is gone). Without:
    // changes every party with the same name, contact and telephone, or
    // adds a new one.
    SaveResult save(const Party &party);

    // ---- storing a party typed on a waybill
    // The first party with this name and contact (any contact when it is empty).
    std::optional<Party> findByNameContact(const QString &name, const QString &contact);
    // Adds the party as typed; returns the rows added.
    int insertFromWaybill(const Party &party, bool receiver);

private:
    // " where …" (or nothing) and the order clause of a filter.
    QString selection(const Filter &filter, QVariantList *params);
    void update(const Party &party, const QString &where, const QVariantList &whereParams, int *changed);

    Database &m_db;
};

// The editor's town rule: the town goes in front of an address that does
// not contain it yet.
QString addressWithTown(const QString &address, const QString &town);

// The text cut to at most maxBytes bytes of GBK, never inside a character.
QString truncateToGbk(const QString &text, int maxBytes);

} // namespace kdd
