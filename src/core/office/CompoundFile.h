#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kdd {

// A compound document (the container of an .xls workbook) read from its
// bytes. Every table and chain in it is followed within the file: the
// sector tables are never longer than the file has sectors, and a chain
// that comes back to a sector already read ends there, so a broken or
// hostile file gives at most its own size in stream bytes.
class CompoundFile
{
public:
    explicit CompoundFile(QByteArray bytes);

    bool isValid() const { return m_valid; }
    // The named stream (compared case-insensitively), empty when absent.
    QByteArray stream(const QString &name) const;
    // The workbook stream of an .xls ("Workbook", or "Book" before Excel 97).
    QByteArray workbookStream() const;
    bool hasStream(const QString &name) const;

private:
    struct Entry
    {
        QString name;
        int type = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    void readFat();
    QByteArray chain(quint32 start, const QList<quint32> &table, int sectorSize, const QByteArray &bytes,
                     bool skipHeader, quint64 wanted) const;
    qint64 sectorCount() const;

    QByteArray m_bytes;
    bool m_valid = false;
    int m_sectorSize = 512;
    QList<quint32> m_fat;
    QList<Entry> m_entries;
};

} // namespace kdd
