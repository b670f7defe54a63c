/*
 * Finds out at start whether the data can be used and turns the finding into the seller's message
 * and advice. For a file, run checks stat facts first, then opens it through sqlite3 directly,
 * reads the schema, compares the size the database claims with the bytes on disk, and reads the
 * ends of every table through Probe. problemFor maps any SQLite error code to a Problem. For a
 * server, runFor opens a Database and checks its schema, reporting any DbError as Problem::Server.
 */
#include "DatabaseCheck.h"

#include "Database.h"
#include "DatabaseConfig.h"
#include "ServerSchema.h"
#include "core/util/ProgramFolder.h"

#include "Database.h"

#include "core/util/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace kdd {

namespace {

// A statement on the checking connection; false with the error kept.
class Probe
{
public:
    // Keeps the last result code and error text; each run overwrites both.
    explicit Probe(sqlite3 *db) : m_db(db) {}

    // Runs sql, handing every row to onRow; false on any error.
    template <typename OnRow>
    bool run(const QByteArray &sql, OnRow onRow)
    {
        sqlite3_stmt *stmt = nullptr;
        // On a failed prepare stmt may be null, which sqlite3_finalize accepts as a no-op.
        m_code = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr);
        if (m_code != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            return false;
        }
        while ((m_code = sqlite3_step(stmt)) == SQLITE_ROW)
            onRow(stmt);
        // On a step error the extended code replaces the step's result, so code() can mask it down
        // to the primary one.
        if (m_code != SQLITE_DONE) {
            m_code = sqlite3_extended_errcode(m_db);
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            return false;
        }
        sqlite3_finalize(stmt);
        // Reset so that code() after a successful run reports no error.
        m_code = SQLITE_OK;
        return true;
    }
    bool run(const QByteArray &sql)
    {
        return run(sql, [](sqlite3_stmt *) {});
    }
    qint64 integer(const QByteArray &sql)
    {
        // Stays -1 when the statement fails or yields no row; callers treat a negative value as
        // failure.
        qint64 value = -1;
        run(sql, [&](sqlite3_stmt *s) { value = sqlite3_column_int64(s, 0); });
        return value;
    }

    // Extended codes carry the primary code in the low byte, e.g. SQLITE_IOERR_READ (266) & 0xff
    // gives SQLITE_IOERR (10), which is what problemFor switches on.
    int code() const { return m_code & 0xff; }
    const QString &error() const { return m_error; }

private:
    sqlite3 *m_db;
    int m_code = SQLITE_OK;
    QString m_error;
};

bool folderWritable(const QString &path)
{
    // The folder, not the file, is tested: SQLite creates its -wal and -shm files beside the
    // database.
    return QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

DatabaseCheck::Problem problemFor(int code, const QString &path)
{
    switch (code) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return DatabaseCheck::Problem::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        // Permission and I/O errors count as a read-only folder only when the folder really cannot
        // be written; otherwise they stay CannotOpen.
        return folderWritable(path) ? DatabaseCheck::Problem::CannotOpen : DatabaseCheck::Problem::ReadOnlyFolder;
    default:
        return DatabaseCheck::Problem::CannotOpen;
    }
}

} // namespace

QString DatabaseCheck::message() const
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::Missing:
        return QStringLiteral("找不到数据库文件：%1").arg(path);
    case Problem::Unreadable:
        return QStringLiteral("无法读取数据库文件（没有读取权限）：%1").arg(path);
    case Problem::Damaged:
        return QStringLiteral("数据库文件已损坏或不是本软件的数据库：%1").arg(path);
    case Problem::ReadOnlyFolder:
        return QStringLiteral("数据库文件所在的文件夹是只读的：%1").arg(path);
    case Problem::ReadOnlyFile:
        return QStringLiteral("数据库文件是只读的：%1").arg(path);
    case Problem::CannotOpen:
        return QStringLiteral("无法打开数据库文件：%1（%2）").arg(path, detail);
    case Problem::Server:
        return detail;
    }
    return {};
}

QString DatabaseCheck::advice() const
{
    const QString stillWorks = QStringLiteral("现在仍可查看和打印快递单，但保存快递单、地址和设置都会失败。");
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::Missing:
        return QStringLiteral("请确认软件目录完整，数据文件未被移动或删除。");
    case Problem::Unreadable:
        return QStringLiteral("请检查该文件的权限，或用有权限的用户运行软件。");
    case Problem::Damaged:
        return QStringLiteral("请用备份的数据文件替换它。");
    case Problem::ReadOnlyFolder:
        // A ReadOnlyFolder found by problemFor means nothing was read, so the "still works" text
        // is added only when the data were readable.
        return (readable ? stillWorks : QString())
            + QStringLiteral("请取消该文件夹的只读属性，或把整个软件目录复制到可以写入的位置再运行。");
    case Problem::ReadOnlyFile:
        return stillWorks + QStringLiteral("请取消该文件的只读属性后重新启动软件。");
    case Problem::CannotOpen:
        return QStringLiteral("请关闭可能正在使用该文件的其他程序后再试。");
    case Problem::Server:
        return QStringLiteral("请检查数据库服务器和网络后重新启动软件；"
                              "要改用本机的数据文件，把 config/config.ini 中 [Database] 的 backend 改为 sqlite。");
    }
    return {};
}

DatabaseCheck DatabaseCheck::runFor(const ProgramFolder &folder)
{
    const DatabaseConfig config = DatabaseConfig::read(folder);
    if (!config.usesServer())
        return run(folder.dataFile());
    DatabaseCheck result;
    // For a server the path holds the connection text, and message() shows detail alone.
    result.path = config.connection;
    try {
        // The connection closes when db leaves the try block, before the result is returned.
        Database db(folder, QStringLiteral("database-check"));
        db.open();
        // A reachable server without the program's schema is reported like an unreachable one,
        // through the same catch.
        if (!ServerSchema::exists(db))
            throw DbError(QStringLiteral("%1中还没有本软件的数据：请先用 kddprint-db copy 把一个数据文件夹复制进去。")
                              .arg(db.location()));
        result.readable = true;
    } catch (const DbError &e) {
        result.problem = Problem::Server;
        result.detail = e.message();
    }
    return result;
}

DatabaseCheck DatabaseCheck::run(const QString &path)
{
    DatabaseCheck result;
    result.path = path;
    // File system facts come from stat and access: no descriptor is opened.
    const QFileInfo info(path);
    if (!info.exists()) {
        result.problem = Problem::Missing;
        return result;
    }
    if (!info.isFile() || !info.isReadable()) {
        result.problem = Problem::Unreadable;
        return result;
    }

    sqlite3 *db = nullptr;
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    // READWRITE without CREATE never makes a missing file.
    int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // db may be null when SQLite could not allocate a handle; then the generic text for rc is
        // used, and closing a null handle does nothing.
        result.detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        result.problem = problemFor(rc & 0xff, path);
        sqlite3_close_v2(db);
        qCWarning(lcDb).noquote() << "database check: cannot open" << path << ":" << result.detail;
        return result;
    }
    // Waits up to 5 s on locks other connections hold before a read fails as busy.
    sqlite3_busy_timeout(db, 5000);
    // SQLite opens a file it may not write read-only, silently.
    const bool fileReadOnly = sqlite3_db_readonly(db, "main") == 1;

    Probe probe(db);
    struct Table
    {
        QString name;
        bool withoutRowid;
    };
    QList<Table> tables;
    // schema_version reads the header first, so a file that is not a database fails here before
    // the table list is read.
    bool ok = probe.run("PRAGMA schema_version")
        && probe.run("SELECT name, sql FROM sqlite_master WHERE type='table'", [&](sqlite3_stmt *s) {
               const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
               const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
               // Virtual tables read through their own modules; their
               // storage tables are listed and read on their own.
               if (!sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
                   tables.append({name, sql.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive)});
           });
    if (ok) {
        // Every page the database counts must be in the file or in its
        // write-ahead log: a file cut short (a broken copy, a full disk)
        // has fewer.
        const qint64 pages = probe.integer("PRAGMA page_count");
        const qint64 pageSize = probe.integer("PRAGMA page_size");
        ok = pages >= 0 && pageSize > 0;
        if (ok) {
            // A missing -wal file has size 0. Example: 100 pages of 4096 bytes claim 409600 bytes;
            // a 300000-byte file with no -wal is Damaged.
            const qint64 onDisk = info.size() + QFileInfo(path + QStringLiteral("-wal")).size();
            if (pages * pageSize > onDisk) {
                result.problem = Problem::Damaged;
                result.detail = QStringLiteral("%1 pages of %2 bytes, %3 bytes on disk").arg(pages).arg(pageSize).arg(onDisk);
            }
        }
    }
    // The first and the last row of each table: the pages on the way there
    // include every level of the table's tree.
    for (qsizetype i = 0; ok && result.problem == Problem::None && i < tables.size(); ++i) {
        const QByteArray name = Database::quoteName(tables.at(i).name).toUtf8();
        // WITHOUT ROWID tables have no rowid to take min and max of, so only their first row is
        // read.
        ok = tables.at(i).withoutRowid
            ? probe.run("SELECT 1 FROM " + name + " LIMIT 1")
            : probe.run("SELECT (SELECT min(rowid) FROM " + name + "), (SELECT max(rowid) FROM " + name + ")");
    }
    if (!ok) {
        // The problem comes from the last statement that failed.
        result.problem = problemFor(probe.code(), path);
        result.detail = probe.error();
    } else if (result.problem == Problem::None) {
        result.readable = true;
        if (fileReadOnly)
            result.problem = Problem::ReadOnlyFile;
        else if (!folderWritable(path))
            result.problem = Problem::ReadOnlyFolder;
    }
    sqlite3_close_v2(db);
    if (result.problem != Problem::None)
        qCWarning(lcDb).noquote() << "database check:" << result.message() << result.detail;
    return result;
}

} // namespace kdd
