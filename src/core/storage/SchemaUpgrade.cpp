#include "SchemaUpgrade.h"

#include "Database.h"
#include "DatabaseConfig.h"
#include "MainDatabaseAccess.h"
#include "ServerSchema.h"
#include "core/util/ProgramFolder.h"
#include "core/util/Log.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace kdd {

namespace {

// An SQLite handle closed on every way out.
struct Handle
{
    sqlite3 *db = nullptr;
    ~Handle()
    {
        // sqlite3_open_v2 can leave a handle even when it fails, so the destructor closes whatever
        // is there, including after a failed open.
        if (db)
            sqlite3_close_v2(db);
    }
    // A null handle arises only when SQLite could not allocate one, which is why the text is
    // fixed.
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

void openHandle(Handle &h, const QString &path, int flags)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h.db, flags, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("无法打开数据库文件：%1（%2）").arg(path, h.error()));
    // Waits up to 5000 ms on a lock held by another process instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(h.db, 5000);
}

QString backupName(const QString &dataFile, const QDate &today, int version)
{
    const QFileInfo info(dataFile);
    // For Data/EPData.ini at version 2 this is Data/EPData-<yyyyMMdd>-v2. The loop below then
    // tries .bak, -2.bak, -3.bak and so on until a name is free.
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-')
        + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-v") + QString::number(version);
    QString name = base + QStringLiteral(".bak");
    // A backup of the same day and version is kept: it may be the only copy
    // of the file before a step that failed half-way through a start.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".bak");
    return name;
}

} // namespace

int SchemaUpgrade::versionOf(const QString &dataFile)
{
    Handle h;
    openHandle(h, dataFile, SQLITE_OPEN_READONLY);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h.db, "PRAGMA user_version", -1, &stmt, nullptr) != SQLITE_OK)
        throw DbError(h.error());
    int version = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (version < 0)
        throw DbError(h.error());
    return version;
}

void SchemaUpgrade::backup(const QString &dataFile, const QString &target)
{
    // Written under a temporary name and renamed, so a half-written copy
    // never looks like a backup.
    const QString part = target + QStringLiteral(".part");
    // A leftover .part from an interrupted earlier backup is removed so the copy starts from a
    // fresh file.
    QFile::remove(part);
    {
        Handle from, to;
        openHandle(from, dataFile, SQLITE_OPEN_READONLY);
        openHandle(to, part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup *copy = sqlite3_backup_init(to.db, "main", from.db, "main");
        if (!copy)
            throw DbError(QStringLiteral("无法备份数据库：%1").arg(to.error()));
        // -1 copies all pages in one step. finish runs even after a failed step, to free the
        // backup object.
        const int stepped = sqlite3_backup_step(copy, -1);
        const int finished = sqlite3_backup_finish(copy);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
            const QString why = to.error();
            // The target handle is closed before the file is removed, so the half-written copy is
            // not held open.
            sqlite3_close_v2(to.db);
            to.db = nullptr;
            QFile::remove(part);
            throw DbError(QStringLiteral("无法备份数据库：%1").arg(why));
        }
        // A backup is one plain file, whatever journal the source used.
        sqlite3_exec(to.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    // The copy takes the data file's permissions before it gets its final name.
    QFile::setPermissions(part, QFile(dataFile).permissions());
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw DbError(QStringLiteral("无法写入备份文件：%1").arg(target));
    }
}

SchemaUpgrade SchemaUpgrade::run(const QString &dataFile, const QDate &today, const QList<SchemaStep> &steps)
{
    SchemaUpgrade result;
    const int newest = steps.isEmpty() ? 0 : steps.last().version;
    result.programVersion = newest;
    try {
        result.fromVersion = result.toVersion = versionOf(dataFile);
        // A newer file gets no backup and no step, only the process-wide read-only switch.
        if (result.fromVersion > newest) {
            result.outcome = Outcome::Newer;
            MainDatabaseAccess::setReadOnly(true);
            qCWarning(lcDb) << "database schema version" << result.fromVersion << "is newer than this program's"
                            << newest << ": opened read-only";
            return result;
        }
        // The outcome stays Current from its default, and no backup is made.
        if (result.fromVersion == newest)
            return result;

        // backupFile is set before backup runs, and the name carries fromVersion, the version the
        // copy holds.
        result.backupFile = backupName(dataFile, today, result.fromVersion);
        backup(dataFile, result.backupFile);

        Database db(dataFile, QStringLiteral("schema-upgrade"), Database::Mode::ExistingFile);
        for (const SchemaStep &step : steps) {
            Database::Transaction t(db);
            // Another copy of the program starting at the same moment may
            // have run the step already: the write lock is held from here.
            if (db.scalar(QStringLiteral("PRAGMA user_version")).toInt() >= step.version)
                continue;
            for (const QString &sql : step.statements)
                db.execCommand(sql);
            // PRAGMA takes no bound parameter; the version is the program's
            // own number.
            db.execCommand(QStringLiteral("PRAGMA user_version = %1").arg(step.version));
            t.commit();
            // toVersion follows each commit, so after a failure it names the last step that stayed
            // in the file; the failing step's transaction is never committed.
            result.toVersion = step.version;
            qCInfo(lcDb).noquote() << "schema step" << step.version << "done:" << step.purpose;
        }
        result.outcome = Outcome::Upgraded;
    } catch (const DbError &e) {
        result.outcome = Outcome::Failed;
        result.detail = e.message();
        qCWarning(lcDb).noquote() << "schema upgrade failed:" << e.message();
    }
    return result;
}

SchemaUpgrade SchemaUpgrade::runFor(const ProgramFolder &folder, const QDate &today, const QList<SchemaStep> &steps)
{
    // Only the configured back end is upgraded; a SQLite folder never opens a server connection
    // here.
    if (!DatabaseConfig::read(folder).usesServer())
        return run(folder.dataFile(), today, steps);
    Database server(folder, QStringLiteral("schema-upgrade"));
    return runOnServer(server, steps);
}

SchemaUpgrade SchemaUpgrade::runOnServer(Database &server, const QList<SchemaStep> &steps)
{
    SchemaUpgrade result;
    const int newest = steps.isEmpty() ? 0 : steps.last().version;
    result.programVersion = newest;
    try {
        if (!ServerSchema::exists(server))
            throw DbError(QStringLiteral("%1中还没有本软件的数据：请先用 kddprint-db copy 把一个数据文件夹复制进去。")
                              .arg(server.location()));
        result.fromVersion = result.toVersion = ServerSchema::version(server);
        if (result.fromVersion > newest) {
            result.outcome = Outcome::Newer;
            MainDatabaseAccess::setReadOnly(true);
            qCWarning(lcDb) << "server schema version" << result.fromVersion << "is newer than this program's"
                            << newest << ": opened read-only";
            return result;
        }
        if (result.fromVersion == newest)
            return result;
        for (const SchemaStep &step : steps) {
            Database::Transaction t(server);
            // Two stations starting at once: the second waits here and then
            // finds the step done.
            server.execCommand(QStringLiteral("LOCK TABLE kdd_schema IN EXCLUSIVE MODE"));
            if (ServerSchema::version(server) >= step.version)
                continue;
            for (const QString &sql : step.statements)
                for (const QString &statement : ServerSchema::translateDdl(sql))
                    server.execCommand(statement);
            ServerSchema::setVersion(server, step.version);
            t.commit();
            result.toVersion = step.version;
            qCInfo(lcDb).noquote() << "server schema step" << step.version << "done:" << step.purpose;
        }
        result.outcome = Outcome::Upgraded;
    } catch (const DbError &e) {
        result.outcome = Outcome::Failed;
        result.detail = e.message();
        qCWarning(lcDb).noquote() << "server schema upgrade failed:" << e.message();
    }
    return result;
}

QString SchemaUpgrade::message() const
{
    switch (outcome) {
    case Outcome::Current:
    case Outcome::Upgraded:
        return {};
    case Outcome::Newer:
        return QStringLiteral("数据库文件由较新版本的本软件写过（数据版本 %1，本软件只认识到 %2）。\n"
                              "为了不损坏数据，本次以只读方式打开：可以查询和打印，但不能保存修改。\n"
                              "请安装新版本的软件。")
            .arg(fromVersion)
            .arg(programVersion);
    case Outcome::Failed:
        // Only the backup's file name is shown, not its path. With an empty backupFile, as on the
        // server or when versionOf fails, the sentence ends after its first clause.
        return QStringLiteral("数据库升级失败：%1\n数据库保持升级前的样子%2。")
            .arg(detail,
                 backupFile.isEmpty() ? QString()
                                      : QStringLiteral("，升级前的备份在 %1").arg(QFileInfo(backupFile).fileName()));
    }
    return {};
}

} // namespace kdd
