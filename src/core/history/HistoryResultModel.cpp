/*
 * A query model whose cells can be edited in place, with two layers of values over the query
 * result. data() checks the pending edits first, then the values already written, and only then
 * the query. setData() gathers edits on one row and posts that row when an edit lands on another
 * row. postPending() writes the row through HistorySearch::updateFields. queryChange() and clear()
 * drop both layers.
 */
#include "HistoryResultModel.h"

#include "core/history/HistorySearch.h"
#include "core/storage/Database.h"

#include <QSqlRecord>

namespace kdd {

HistoryResultModel::HistoryResultModel(Database &db, QObject *parent)
    : QSqlQueryModel(parent), m_db(db)
{
}

bool HistoryResultModel::isReadOnlyColumn(const QString &name)
{
    // Matched by field name and ignoring case. HistorySearch::updateFields also refuses
    // NumberColumn, so editing it could never be saved.
    return name.compare(QStringLiteral("票据标题"), Qt::CaseInsensitive) == 0
        || name.compare(QStringLiteral("单据类型"), Qt::CaseInsensitive) == 0
        || name.compare(HistorySearch::NumberColumn, Qt::CaseInsensitive) == 0;
}

QString HistoryResultModel::columnName(int column) const
{
    return record().fieldName(column);
}

int HistoryResultModel::columnOf(const QString &name) const
{
    return record().indexOf(name);
}

int HistoryResultModel::recordId(int row) const
{
    bool ok = false;
    // Read from column 0's display value. A blank or non-numeric id gives -1, which postPending
    // reports as a row without 流水号.
    const int id = QSqlQueryModel::data(index(row, 0), Qt::DisplayRole).toInt(&ok);
    return ok ? id : -1;
}

Qt::ItemFlags HistoryResultModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QSqlQueryModel::flags(index);
    // Only adds the flag. Read-only columns keep whatever the base model gives, and nothing is
    // editable while m_editable is false.
    if (m_editable && index.isValid() && !isReadOnlyColumn(columnName(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant HistoryResultModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        // A pending value hides a written one, which in turn hides the query's value, so a cell
        // edited twice shows the newest value.
        if (index.row() == m_pendingRow) {
            const auto it = m_pending.constFind(index.column());
            if (it != m_pending.constEnd())
                return it.value();
        }
        const auto it = m_written.constFind({index.row(), index.column()});
        if (it != m_written.constEnd())
            return it.value();
    }
    return QSqlQueryModel::data(index, role);
}

bool HistoryResultModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // An unchanged value reports success without opening a pending row, so closing an editor
    // untouched starts no write.
    if (data(index, Qt::EditRole) == value)
        return true;
    // A cell on another row means the cursor left the pending one.
    if (m_pendingRow >= 0 && m_pendingRow != index.row() && !postPending())
        return false;
    // Reached with no pending row, on the same row, or after the old row posted. A failed post
    // returned above, and this value was not kept.
    m_pendingRow = index.row();
    m_pending.insert(index.column(), value);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool HistoryResultModel::postPending(QString *error)
{
    if (m_pendingRow < 0)
        return true;
    const int row = m_pendingRow;
    // Copied and cleared before writing, so the pending state is gone whatever the write does.
    const QHash<int, QVariant> pending = m_pending;
    m_pendingRow = -1;
    m_pending.clear();
    const int id = recordId(row);
    bool ok = id >= 0;
    if (ok) {
        QHash<QString, QVariant> values;
        for (auto it = pending.constBegin(); it != pending.constEnd(); ++it)
            values.insert(columnName(it.key()), it.value());
        try {
            HistorySearch(m_db).updateFields(id, values);
        } catch (const DbError &e) {
            ok = false;
            if (error)
                *error = e.message();
        }
    } else if (error) {
        *error = QStringLiteral("该行没有流水号");
    }
    // Only successful writes enter m_written, keyed by (row, column). They stay until the query
    // changes.
    if (ok)
        for (auto it = pending.constBegin(); it != pending.constEnd(); ++it)
            m_written.insert({row, it.key()}, it.value());
    // The whole row is repainted in either case, so dropped edits visibly fall back to the stored
    // values.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
    return ok;
}

void HistoryResultModel::cancelPending()
{
    if (m_pendingRow < 0)
        return;
    const int row = m_pendingRow;
    m_pendingRow = -1;
    m_pending.clear();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
}

void HistoryResultModel::clear()
{
    m_pendingRow = -1;
    m_pending.clear();
    m_written.clear();
    QSqlQueryModel::clear();
}

void HistoryResultModel::queryChange()
{
    // Cached cells are keyed by row number in the old result. Keeping them would paint them onto
    // unrelated rows.
    m_pendingRow = -1;
    m_pending.clear();
    m_written.clear();
}

} // namespace kdd
