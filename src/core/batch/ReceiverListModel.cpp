/*
 * Shows the receivers of one batch list in a grid. load() asks ReceiverList for the group's IDs in
 * the sort's order and hands them to the base model, which fetches the rows themselves. A cell
 * typed into a stored row is written through setField by the row's key. The one typed row
 * (m_typedRow) stays a grid-only draft until setData stores it with insertTyped. m_group and
 * m_sort are kept so that sortBy and sort reload the same list.
 */
#include "ReceiverListModel.h"

#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include <QHash>

namespace kdd {

namespace {

const QString kId = QStringLiteral("ID");

} // namespace

ReceiverListModel::ReceiverListModel(Database &db, QObject *parent)
    : TableRowsModel(db, ReceiverList::Table, parent)
{
}

void ReceiverListModel::load(const QString &group)
{
    // Kept trimmed, so that reloads from sortBy and sort ask for the same group; any draft row
    // goes with the old rows, hence the reset.
    m_group = trimBlanks(group);
    m_typedRow = -1;
    try {
        showKeys(ReceiverList(db()).ids(m_group, m_sort));
    } catch (const DbError &) {
        // On a database error the grid is emptied rather than left showing rows of the previous
        // list, and the error still reaches the caller.
        clear();
        throw;
    }
}

void ReceiverListModel::sortBy(const QString &column)
{
    // The direction is left as it is, so load() turns it round: a list shown ascending comes back
    // descending.
    m_sort.column = column;
    load(m_group);
}

void ReceiverListModel::sort(int column, Qt::SortOrder order)
{
    m_sort.column = columnName(column);
    // load() turns the direction round: start from the other one.
    m_sort.direction = order == Qt::AscendingOrder ? QStringLiteral("DESC") : QStringLiteral("ASC");
    load(m_group);
}

int ReceiverListModel::storedCount() const
{
    // The draft row is among the grid's rows but is not stored, so it is taken off the count.
    return totalRows() - (m_typedRow >= 0 ? 1 : 0);
}

Receiver ReceiverListModel::receiverAt(int row) const
{
    // Built from the current column names on every call, so fields are found by name whatever
    // order the columns have.
    const ReceiverColumns columns(columnNames());
    return columns.read([&](int column) { return text(row, column); });
}

QList<Receiver> ReceiverListModel::storedReceivers(const QList<int> &rows) const
{
    const ReceiverColumns columns(columnNames());
    QList<Receiver> out;
    for (int row : rows) {
        if (keyAt(row) < 0)
            continue;
        out << columns.read([&](int column) { return text(row, column); });
    }
    return out;
}

QList<Receiver> ReceiverListModel::allStoredReceivers()
{
    // Every row is fetched first so that rowCount() covers the whole list.
    fetchAll();
    QList<int> rows;
    rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r)
        rows << r;
    return storedReceivers(rows);
}

QList<Receiver> ReceiverListModel::firstStoredReceivers(int count)
{
    QList<int> rows;
    // Collects rows until count stored rows are found, fetching the next part when the fetched
    // rows run out; it stops early when nothing more can be fetched, and a count of zero or less
    // gives an empty list.
    for (int r = 0; int(rows.size()) < count; ++r) {
        if (r >= rowCount()) {
            if (!canFetchMore())
                break;
            fetchMore();
        }
        if (keyAt(r) >= 0)
            rows << r;
    }
    return storedReceivers(rows);
}

int ReceiverListModel::typedRow() const
{
    return m_typedRow;
}

int ReceiverListModel::beginTypedRow(int row)
{
    // Only one draft row exists at a time: an earlier unposted one is removed before the new one
    // goes in.
    discardTypedRow();
    // Keeps the position within the fetched rows: a negative row goes to the top, and one past the
    // end is appended.
    row = std::clamp(row, 0, rowCount());
    insertBlankRow(row);
    m_typedRow = row;
    const int groupColumn = columnOf(ReceiverList::GroupColumn);
    // Under "全部列表" the group cell is left empty.
    if (groupColumn >= 0 && m_group != ReceiverList::AllLists)
        cell(row, groupColumn) = m_group;
    return row;
}

bool ReceiverListModel::discardTypedRow()
{
    if (m_typedRow < 0)
        return false;
    // The draft index is cleared before the row is removed.
    const int row = std::exchange(m_typedRow, -1);
    removeRowAt(row);
    return true;
}

bool ReceiverListModel::isKeyColumn(int column) const
{
    // The ID column is matched case-insensitively; it is never editable, and setData refuses it.
    return columnName(column).compare(kId, Qt::CaseInsensitive) == 0;
}

Qt::ItemFlags ReceiverListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = TableRowsModel::flags(index);
    if (index.isValid() && !isKeyColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ReceiverListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || isKeyColumn(index.column()))
        return false;
    const int row = index.row();
    const int column = index.column();
    const QString typed = value.toString();
    // An unchanged text counts as accepted without a database write.
    if (text(row, column) == typed)
        return true;
    ReceiverList list(db());
    try {
        if (row == m_typedRow) {
            // Nothing typed yet keeps the row a draft; the first value
            // stores it with everything the row holds (its list).
            if (typed.isEmpty())
                return true;
            // Every non-empty cell except ID goes in, including the group set by beginTypedRow;
            // the typed value then takes its own column.
            QHash<QString, QString> values;
            for (int c = 0; c < columnCount(); ++c)
                if (!isKeyColumn(c) && !text(row, c).isEmpty())
                    values.insert(columnName(c), text(row, c));
            values.insert(columnName(column), typed);
            const int id = list.insertTyped(values);
            cell(row, column) = typed;
            const int idColumn = columnOf(kId);
            if (idColumn >= 0)
                cell(row, idColumn) = id;
            setKeyAt(row, id);
            // From here the row is stored: it has a key and an ID cell, and storedCount() includes
            // it.
            m_typedRow = -1;
            emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
            emit storedCountChanged(storedCount());
            return true;
        }
        const int id = keyAt(row);
        // A row without a key that is not the draft cannot be written.
        if (id < 0)
            return false;
        // The database is written before the cell, so a DbError leaves the stored value shown and
        // is passed on through writeFailed.
        list.setField(id, columnName(column), typed);
        cell(row, column) = typed;
        emit dataChanged(index, index);
        return true;
    } catch (const DbError &e) {
        qCWarning(lcDb).noquote() << "batch list cell not stored:" << columnName(column);
        emit writeFailed(e.message());
        return false;
    }
}

} // namespace kdd
