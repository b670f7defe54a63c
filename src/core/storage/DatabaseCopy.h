#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kdd {

class Database;

// Copies the program's tables from one database to another, on either back
// end, in one transaction of the target: every table or none. Each table's
// rows keep their ids and their order (the rowid), and afterwards each
// table's row count and checksum are compared on both sides.
class DatabaseCopy
{
public:
    struct Table
    {
        QString name;
        qint64 rows = 0;
        QByteArray checksum;   // SHA-256, hex
    };

    // Told each table and the rows copied so far; returning false stops the
    // copy (the target is then as it was).
    using Progress = std::function<bool(const QString &table, qint64 rows)>;

    // The tables must exist on both sides and be empty on the target.
    // Throws DbError; a stop by progress throws DbError too.
    static QList<Table> copy(Database &source, Database &target, const QStringList &tables,
                             const Progress &progress = {});

    // A table's rows in rowid order as one SHA-256 (hex), over the columns
    // given: the same data gives the same sum on both back ends.
    static QByteArray checksum(Database &db, const QString &table, const QStringList &columns);
    static qint64 rowCount(Database &db, const QString &table);

    // The table's integer key (the rowid's alias), or "" without one.
    static QString integerKey(Database &db, const QString &table);
};

} // namespace kdd
