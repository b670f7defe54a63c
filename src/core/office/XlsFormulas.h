#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace kdd {

// The formula cells of an .xls file's first worksheet with the results the
// file stores for them, read from the workbook's own records (the .xls
// library leaves formula cells empty). A file it cannot follow gives none.
class XlsFormulas
{
public:
    static XlsFormulas ofFirstSheet(const QString &path);

    bool has(int row, int column) const { return m_cells.contains(key(row, column)); }
    // The stored result as text; nothing when the file holds none that
    // could be read.
    std::optional<QString> result(int row, int column) const
    {
        const auto it = m_results.constFind(key(row, column));
        return it == m_results.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    int count() const { return int(m_cells.size()); }

    // The sheet records of a workbook stream (for tests of the record walk).
    static XlsFormulas ofWorkbookStream(const QByteArray &stream);

private:
    static quint32 key(int row, int column) { return (quint32(row) << 16) | quint32(column & 0xffff); }

    QSet<quint32> m_cells;
    QHash<quint32, QString> m_results;
};

} // namespace kdd
