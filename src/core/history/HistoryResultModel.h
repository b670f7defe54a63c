#pragma once

#include <QHash>
#include <QSqlQueryModel>
#include <QString>

namespace kdd {

class Database;

// The history grid's rows: a query model whose cells can be edited in place.
// Edits collect on one row and are written to dataKDDTable (bound values,
// keyed by 流水号, the first column) when the row is posted, which the window
// does when the cursor leaves the row. Written values stay shown without
// running the query again.
class HistoryResultModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit HistoryResultModel(Database &db, QObject *parent = nullptr);

    // Columns the grid never edits: the template title and kind, and the
    // running number that identifies the row.
    static bool isReadOnlyColumn(const QString &name);

    QString columnName(int column) const;
    int columnOf(const QString &name) const;
    // The row's 流水号 (first column), -1 when it is not a number.
    int recordId(int row) const;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void clear() override;

    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }

    // The row with unwritten edits, -1 when none.
    int pendingRow() const { return m_pendingRow; }
    // Writes the pending edits. False (error set) when the write failed; the
    // edits are then dropped and the stored values shown again.
    bool postPending(QString *error = nullptr);
    void cancelPending();

protected:
    void queryChange() override;

private:
    using Cell = QPair<int, int>;
    Database &m_db;
    bool m_editable = true;
    int m_pendingRow = -1;
    QHash<int, QVariant> m_pending;   // column → value on m_pendingRow
    QHash<Cell, QVariant> m_written;  // values written since the query ran
};

} // namespace kdd
