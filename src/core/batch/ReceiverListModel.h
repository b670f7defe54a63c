#pragma once

#include "ReceiverList.h"
#include "core/storage/TableRowsModel.h"

namespace kdd {

// The batch list's grid: the receivers of one list in the sort's order,
// fetched as they come into view. A cell typed into a stored row is written
// at once; a new row typed by hand ("手输一条") lives only in the grid until
// its first value is posted, and only then is it stored, counted and
// printed. Write failures are reported through writeFailed and leave the
// stored value shown.
class ReceiverListModel : public TableRowsModel
{
    Q_OBJECT

public:
    explicit ReceiverListModel(Database &db, QObject *parent = nullptr);

    // Loads a list (trimmed; "全部列表" for every list); the sort's
    // direction turns round at every load. Throws DbError.
    void load(const QString &group);
    // The column the next load sorts by (none: ID).
    void setSortColumn(const QString &column) { m_sort.column = column; }
    // Makes a column the sort column and loads the same list again.
    void sortBy(const QString &column);
    const QString &group() const { return m_group; }
    const ReceiverSort &currentSort() const { return m_sort; }

    // Rows stored in the list: the typed row counts once posted.
    int storedCount() const;
    // The receiver of a fetched row (a typed row before it is posted reads
    // as an empty receiver with id -1).
    Receiver receiverAt(int row) const;
    // The stored receivers among the rows, in the rows' order.
    QList<Receiver> storedReceivers(const QList<int> &rows) const;
    // Every stored receiver of the grid, fetching what is not fetched yet.
    QList<Receiver> allStoredReceivers();
    // The first `count` stored receivers.
    QList<Receiver> firstStoredReceivers(int count);

    // "手输一条": an empty row at `row` (among the fetched rows) for
    // typing, its 批打分组 set to the list's group unless every list is
    // shown. Any typed row not yet posted goes first. Returns its row.
    int beginTypedRow(int row);
    // The typed row not yet posted, -1 when there is none.
    int typedRow() const;
    // Takes the typed row out of the grid when nothing was posted from it
    // (the typing was abandoned); true when a row went.
    bool discardTypedRow();

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void writeFailed(const QString &message);
    // The number of stored rows changed (a typed row was posted).
    void storedCountChanged(int count);

private:
    bool isKeyColumn(int column) const;

    QString m_group;
    ReceiverSort m_sort;
    int m_typedRow = -1;                  // the unposted typed row
};

} // namespace kdd
