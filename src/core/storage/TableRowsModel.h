#pragma once

#include "Database.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kdd {

// The rows of one table for a grid, every column in table order. Loading
// reads only the keys (ID) of the rows in their order, so it is quick and
// small on tens of thousands of rows; the rows themselves are fetched a
// chunk at a time as the grid scrolls to them (canFetchMore / fetchMore),
// each chunk one short statement, so no read stays open on the connection.
// A row deleted meanwhile by another program shows empty.
class TableRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ChunkSize = 256;
    // Rows per statement when every row is wanted at once.
    static constexpr int BulkChunkSize = 2000;

    TableRowsModel(Database &db, QString table, QObject *parent = nullptr);

    // Shows the rows whose keys are given, in that order; the columns are
    // read from the table. Throws DbError (the model is then empty).
    void showKeys(const QList<int> &keys);
    // No rows and no columns.
    void clear();

    // Every row the load found, fetched or not.
    int totalRows() const { return int(m_keys.size()); }
    // Fetches every row not fetched yet (printing, exporting).
    void fetchAll();

    QString columnName(int column) const { return m_columns.value(column); }
    const QStringList &columnNames() const { return m_columns; }
    // The column of that name (any letter case), -1 without one.
    int columnOf(const QString &name) const;
    // The row's key, -1 for a row not stored.
    int keyAt(int row) const { return row >= 0 && row < m_keys.size() ? m_keys.at(row) : -1; }
    // The row of a key among the fetched rows, -1 when not there.
    int rowOfKey(int key) const;
    // A fetched cell as text ("" for NULL or a row not fetched).
    QString text(int row, int column) const;
    QString text(int row, const QString &column) const { return text(row, columnOf(column)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

signals:
    // A fetch failed; the rows fetched so far stay shown.
    void readFailed(const QString &message);

protected:
    Database &db() { return m_db; }
    const QString &table() const { return m_table; }
    // A fetched cell, for subclasses that change it in place.
    QVariant &cell(int row, int column) { return m_rows[row][column]; }
    // A row that exists only in the grid (a typed row before it is
    // stored): key -1, every cell empty. Subclasses insert and remove it.
    void insertBlankRow(int row);
    void removeRowAt(int row);
    void setKeyAt(int row, int key) { m_keys[row] = key; }

private:
    void fetchRows(int count);

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    QList<int> m_keys;                  // every row's key, in order
    QVector<QVector<QVariant>> m_rows;  // the rows fetched so far (a prefix)
};

} // namespace kdd
