/*
 * Presents one table as a grid model. m_keys lists every row to show, and m_rows holds the fetched
 * prefix of those rows. showKeys resets the columns and keys and fetches the first chunk. The
 * view's fetchMore, or fetchAll, then loads further chunks by ID, one statement per chunk. Blank
 * rows with key -1 can be inserted or removed among the fetched rows.
 */
#include "TableRowsModel.h"

#include "core/util/Log.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kdd {

TableRowsModel::TableRowsModel(Database &db, QString table, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_table(std::move(table))
{
}

void TableRowsModel::showKeys(const QList<int> &keys)
{
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    m_columns.clear();
    // If reading the columns fails, the reset is closed before rethrowing, so the model is left
    // empty.
    try {
        m_columns = m_db.columnsOf(m_table);
        m_keys = keys;
    } catch (const DbError &) {
        endResetModel();
        throw;
    }
    endResetModel();
    // The first screen at once, so a short list needs no scrolling to show.
    if (canFetchMore())
        fetchMore();
}

void TableRowsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    m_columns.clear();
    endResetModel();
}

int TableRowsModel::columnOf(const QString &name) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TableRowsModel::rowOfKey(int key) const
{
    // Only fetched rows are searched; keys beyond m_rows.size() are never looked at.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_keys.at(r) == key)
            return r;
    return -1;
}

QString TableRowsModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    const QVariant &v = m_rows.at(row).at(column);
    return v.isNull() ? QString() : v.toString();
}

int TableRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TableRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant &v = m_rows.at(index.row()).at(index.column());
    // NULL is shown as an empty string rather than an invalid variant.
    return v.isNull() ? QVariant(QString()) : v;
}

QVariant TableRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns.value(section);
    return section + 1;
}

bool TableRowsModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_rows.size() < m_keys.size();
}

void TableRowsModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        fetchRows(ChunkSize);
}

void TableRowsModel::fetchRows(int count)
{
    const int first = int(m_rows.size());
    // last is inclusive: with 300 keys, 256 fetched and count 256, first is 256 and last is
    // min(512, 300) - 1 = 299.
    const int last = std::min(first + count, int(m_keys.size())) - 1;
    QHash<int, QVector<QVariant>> byKey;
    QVariantList params;
    for (int r = first; r <= last; ++r)
        if (m_keys.at(r) >= 0)
            params << m_keys.at(r);
    if (!params.isEmpty()) {
        const QString marks = QStringList(params.size(), QStringLiteral("?")).join(QLatin1Char(','));
        try {
            QSqlQuery q = m_db.exec(QStringLiteral("select * from ") + Database::quoteName(m_table)
                                        + QStringLiteral(" where ID in (") + marks + QLatin1Char(')'),
                                    params, true);
            // Cells are copied by position, up to the smaller of the query's and the model's
            // column counts; any other model cells stay null.
            const int columns = q.record().count();
            const int keyColumn = q.record().indexOf(QStringLiteral("ID"));
            while (q.next()) {
                QVector<QVariant> row(m_columns.size());
                for (int c = 0; c < columns && c < m_columns.size(); ++c)
                    row[c] = q.value(c);
                // Rows are gathered by ID because an IN query returns them in no set order; the
                // order of m_keys decides placement below.
                byKey.insert(q.value(keyColumn).toInt(), std::move(row));
            }
        } catch (const DbError &e) {
            qCWarning(lcDb).noquote() << "rows not fetched:" << m_table << e.message();
            // Nothing more is fetched: the keys left go with it.
            beginResetModel();
            // Trimming m_keys to the fetched rows makes canFetchMore false, so the view stops
            // asking for the failed chunk.
            m_keys.resize(m_rows.size());
            endResetModel();
            emit readFailed(e.message());
            return;
        }
    }
    beginInsertRows({}, first, last);
    for (int r = first; r <= last; ++r)
        m_rows.append(byKey.value(m_keys.at(r), QVector<QVariant>(m_columns.size())));
    endInsertRows();
}

void TableRowsModel::fetchAll()
{
    while (canFetchMore())
        fetchRows(BulkChunkSize);
}

void TableRowsModel::insertBlankRow(int row)
{
    // Only among the fetched rows, so the fetched rows stay a prefix.
    row = std::clamp(row, 0, int(m_rows.size()));
    beginInsertRows({}, row, row);
    // The -1 key keeps fetchRows from querying this row and makes keyAt report it as not stored.
    m_keys.insert(row, -1);
    m_rows.insert(row, QVector<QVariant>(m_columns.size()));
    endInsertRows();
}

void TableRowsModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_keys.removeAt(row);
    m_rows.removeAt(row);
    endRemoveRows();
}

} // namespace kdd
