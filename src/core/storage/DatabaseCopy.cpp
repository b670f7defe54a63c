/*
 * Copies whole tables between two Database back ends and then checks the copy. copy holds a read
 * transaction on the source and a single write transaction on the target across all tables. For
 * each table it matches column names, refuses a non-empty target, streams rows in rowid order
 * through one prepared insert, moves the server's sequence past the copied keys, and compares
 * rowCount and checksum on both sides before going on. checksum feeds each value through addValue,
 * whose encoding aims to give equal bytes for equal data on either back end, and integerKey
 * decides whether the rowid must be copied explicitly.
 */
#include "DatabaseCopy.h"

#include "Database.h"
#include "core/util/Log.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kdd {

namespace {

// One value as text that is the same on both back ends.
void addValue(QCryptographicHash &hash, const QVariant &v)
{
    // Each value is hashed as its byte length, a colon and the bytes, so neighbouring values
    // cannot run together: "ab","c" gives "2:ab1:c" while "a","bc" gives "1:a2:bc".
    QByteArray bytes;
    if (v.isNull()) {
        // NULL gets a marker that begins with a control byte, so it differs from ordinary text
        // such as an empty string or "N".
        bytes = QByteArrayLiteral("\x01N");
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            // Whole doubles below 1e15 are written as integers, so 3.0 on one side and 3 on the
            // other both hash as "3". Other doubles use 17 significant digits, which keeps every
            // bit of the value.
            bytes = (d == double(qint64(d)) && qAbs(d) < 1e15) ? QByteArray::number(qint64(d))
                                                                : QByteArray::number(d, 'g', 17);
            break;
        }
        case QMetaType::QByteArray:
            // Blobs are hashed as hex after their own marker, so a blob never matches a text made
            // of the same characters.
            bytes = QByteArrayLiteral("\x01X") + v.toByteArray().toHex();
            break;
        default:
            bytes = v.toString().toUtf8();
        }
    }
    hash.addData(QByteArray::number(bytes.size()));
    hash.addData(QByteArrayLiteral(":"));
    hash.addData(bytes);
}

QString columnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << Database::quoteName(c);
    return quoted.join(QLatin1Char(','));
}

} // namespace

QString DatabaseCopy::integerKey(Database &db, const QString &table)
{
    // On the server the key is the table's identity column in the current schema, other than a
    // column named rowid.
    if (db.isServer())
        return db.scalar(QStringLiteral("select column_name from information_schema.columns"
                                        " where table_schema = current_schema() and table_name = lower(?)"
                                        " and is_identity = 'YES' and column_name <> 'rowid'"),
                         {table})
            .toString();
    // On SQLite only a single primary-key column declared INTEGER counts. A composite key such as
    // (station, CheckTypeID) returns two rows and so gives "".
    const RowSet keys = db.openQuery(QStringLiteral("select name, type from pragma_table_info(?) where pk > 0"), {table});
    if (keys.recordCount() == 1 && keys.at(0, 1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return keys.at(0, 0).toString();
    return {};
}

qint64 DatabaseCopy::rowCount(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("select count(*) from ") + Database::quoteName(table)).toLongLong();
}

QByteArray DatabaseCopy::checksum(Database &db, const QString &table, const QStringList &columns)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Column 0 is the rowid, so the loop below runs up to columns.size() inclusive and hashes it
    // along with the listed columns.
    QSqlQuery q = db.exec(QStringLiteral("select rowid,%1 from %2 order by rowid")
                              .arg(columnList(columns), Database::quoteName(table)),
                          {}, true);
    while (q.next()) {
        for (int c = 0; c <= columns.size(); ++c)
            addValue(hash, q.value(c));
        hash.addData(QByteArrayLiteral("\n"));
    }
    return hash.result().toHex();
}

QList<DatabaseCopy::Table> DatabaseCopy::copy(Database &source, Database &target, const QStringList &tables,
                                              const Progress &progress)
{
    QList<Table> done;
    // One picture of the source, however long the copy takes.
    Database::Transaction readAll(source, true);
    // A DbError thrown anywhere before writeAll.commit() leaves the target's transaction
    // uncommitted; a stop or a mismatch depends on this to copy nothing.
    Database::Transaction writeAll(target);
    for (const QString &table : tables) {
        const QStringList sourceColumns = source.columnsOf(table);
        const QStringList targetColumns = target.columnsOf(table);
        QStringList columns;
        // Columns are matched ignoring case and keep the target's spelling. Source (A,b) against
        // target (a,B,c) yields (a,B), whose size differs from the target's 3, so the copy throws.
        for (const QString &c : sourceColumns) {
            for (const QString &t : targetColumns)
                if (t.compare(c, Qt::CaseInsensitive) == 0)
                    columns << t;
        }
        if (columns.size() != sourceColumns.size() || columns.size() != targetColumns.size())
            throw DbError(QStringLiteral("表 %1 的列在两边不一样，无法复制：%2 / %3")
                              .arg(table, sourceColumns.join(QLatin1Char(',')), targetColumns.join(QLatin1Char(','))));
        if (rowCount(target, table) != 0)
            throw DbError(QStringLiteral("目标中的表 %1 已有数据：只能复制到空的数据库中").arg(table));

        // With an integer key the key is the rowid; otherwise the rowid
        // is copied as well, so the rows keep their order.
        const bool copyRowId = integerKey(source, table).isEmpty();
        QStringList insertColumns = columns;
        if (copyRowId)
            insertColumns.prepend(QStringLiteral("rowid"));
        QStringList marks;
        for (int i = 0; i < insertColumns.size(); ++i)
            marks << QStringLiteral("?");
        Database::Statement insert(target, QStringLiteral("insert into %1 (%2) values (%3)")
                                               .arg(Database::quoteName(table), columnList(insertColumns),
                                                    marks.join(QLatin1Char(','))));
        QSqlQuery rows = source.exec(QStringLiteral("select %1 from %2 order by rowid")
                                         .arg(columnList(insertColumns), Database::quoteName(table)),
                                     {}, true);
        qint64 count = 0;
        QVariantList values;
        while (rows.next()) {
            values.clear();
            for (int c = 0; c < insertColumns.size(); ++c)
                values << rows.value(c);
            insert.exec(values);
            ++count;
            // progress is asked every 1000 rows (at 1000, 2000, ...) and once more below with the
            // table's final count.
            if (progress && count % 1000 == 0 && !progress(table, count))
                throw DbError(QStringLiteral("复制已停止：目标保持原样"));
        }
        if (target.isServer()) {
            // The server's counters continue after the copied ids.
            const QString key = copyRowId ? QStringLiteral("rowid") : integerKey(target, table);
            // is_called is count(*) > 0. An empty table sets the sequence to 1 uncalled, so the
            // next id is 1; a largest key of 57 sets 57 called, so the next id is 58.
            target.scalar(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), greatest(coalesce(max(%1), 0), 1),"
                                         " count(*) > 0) from %2")
                              .arg(Database::quoteName(key), Database::quoteName(table)),
                          {table.toLower(), key.toLower()});
        }
        if (progress && !progress(table, count))
            throw DbError(QStringLiteral("复制已停止：目标保持原样"));

        Table t;
        t.name = table;
        // The check runs inside both transactions, so the target's figures include its uncommitted
        // rows and the source is read from the same snapshot the rows came from.
        t.rows = rowCount(target, table);
        t.checksum = checksum(target, table, columns);
        const qint64 sourceRows = rowCount(source, table);
        const QByteArray sourceSum = checksum(source, table, columns);
        if (t.rows != sourceRows || t.checksum != sourceSum)
            throw DbError(QStringLiteral("表 %1 复制后不一致（行数 %2 / %3）：没有复制任何数据")
                              .arg(table)
                              .arg(sourceRows)
                              .arg(t.rows));
        done << t;
        qCInfo(lcDb).noquote() << "copied" << table << t.rows << "rows";
    }
    // The target commits only after every table has passed its check; the source's read
    // transaction ends after that.
    writeAll.commit();
    readAll.commit();
    return done;
}

} // namespace kdd
