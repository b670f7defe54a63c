/*
 * Copies a shop's database from a source to a target, each either a data folder or a server
 * connection. The source is first brought to this program's schema. The target must be empty, and
 * gets its schema in one of three ways: from the source, from the delivered data file, or by
 * filling a new folder from the delivered folder and emptying its tables. DatabaseCopy then copies
 * the rows. Each stage that fails returns a Result naming it, and a target folder this run made is
 * removed.
 */
#include "StoreCopy.h"

#include "Database.h"
#include "DatabaseCheck.h"
#include "SchemaUpgrade.h"
#include "ServerConnection.h"
#include "ServerSchema.h"
#include "core/util/Log.h"
#include "core/util/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace kdd {

namespace {

QString databaseFileOf(const QString &folder)
{
    return ProgramFolder(folder).dataFile();
}

bool isEmptyFolder(const QString &path)
{
    const QDir dir(path);
    // A folder that does not exist counts as empty, while hidden entries count as content, so a
    // folder holding only hidden files is refused.
    return !dir.exists() || dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

} // namespace

StoreCopy::Result StoreCopy::run(const QString &source, const QString &target, const QString &deliveredFolder,
                                 const DatabaseCopy::Progress &progress)
{
    Result result;
    // Records the failure in result and returns a copy of it, so each check can end run with a
    // single return.
    const auto failWith = [&result](Failure f, const QString &why) {
        result.failure = f;
        result.problem = why;
        return result;
    };
    const bool sourceOnServer = ServerConnection::looksLikeServer(source);
    const bool targetOnServer = ServerConnection::looksLikeServer(target);
    const QString deliveredFile = databaseFileOf(deliveredFolder);

    // ---- source: brought to this program's schema, as a start would
    std::unique_ptr<Database> from;
    try {
        // A server source is upgraded in place once connected, while a file source is checked and
        // upgraded as a file before it is opened.
        if (sourceOnServer) {
            const ServerConnection server(source);
            if (!server.isValid())
                return failWith(Failure::Source, server.problem());
            from = std::make_unique<Database>(server, QStringLiteral("copy-source"));
            from->open();
            const SchemaUpgrade up = SchemaUpgrade::runOnServer(*from);
            if (!up.ok())
                return failWith(Failure::Source, up.message());
        } else {
            const QString file = databaseFileOf(source);
            const DatabaseCheck check = DatabaseCheck::run(file);
            if (!check.usable())
                return failWith(Failure::Source, check.message());
            const SchemaUpgrade up = SchemaUpgrade::run(file);
            if (!up.ok())
                return failWith(Failure::Source, up.message());
            from = std::make_unique<Database>(file, QStringLiteral("copy-source"), Database::Mode::ExistingFile);
            from->open();
        }
    } catch (const DbError &e) {
        return failWith(Failure::Source, e.message());
    }

    // ---- target: an empty database with the same schema
    std::unique_ptr<Database> to;
    // On the server the schema is made in the same transaction as the
    // copy: a copy that fails leaves the database empty, as it was.
    std::unique_ptr<Database::Transaction> whole;
    QString createdFolder;
    try {
        if (targetOnServer) {
            const ServerConnection server(target);
            if (!server.isValid())
                return failWith(Failure::Target, server.problem());
            to = std::make_unique<Database>(server, QStringLiteral("copy-target"));
            to->open();
            // Any existing schema on the server refuses the copy, so rows are never mixed into
            // data already there.
            if (ServerSchema::exists(*to))
                return failWith(Failure::Target,
                                QStringLiteral("%1中已经有本软件的数据：只能复制到空的数据库中。").arg(to->location()));
            // Started before the schema is made; every failing return or exception below destroys
            // it without a commit.
            whole = std::make_unique<Database::Transaction>(*to);
            if (!sourceOnServer) {
                // The file source was already upgraded above, so its schema is taken as it stands.
                ServerSchema::createFrom(*from, *to);
            } else {
                // The delivered file is the schema's source; its rows are
                // not copied, the source's are.
                if (!QFileInfo::exists(deliveredFile))
                    return failWith(Failure::Target, QStringLiteral("找不到软件自带的数据文件：%1").arg(deliveredFile));
                Database delivered(deliveredFile, QStringLiteral("copy-schema"), Database::Mode::ReadOnly);
                ServerSchema::createFrom(delivered, *to);
                // The schema made from the delivered file is brought to this program's schema, as
                // the source was.
                const SchemaUpgrade up = SchemaUpgrade::runOnServer(*to);
                if (!up.ok())
                    return failWith(Failure::Target, up.message());
            }
        } else {
            if (QFileInfo::exists(databaseFileOf(target)) || !isEmptyFolder(target))
                return failWith(Failure::Target,
                                QStringLiteral("目标文件夹 %1 不是空的：只能复制到新的或空的文件夹中。").arg(target));
            if (deliveredFolder.isEmpty() || !QFileInfo::exists(deliveredFile))
                return failWith(Failure::Target, QStringLiteral("找不到软件自带的数据文件夹，无法建立新的数据文件夹。"));
            if (!QDir().mkpath(target))
                return failWith(Failure::Target, QStringLiteral("无法建立文件夹：%1").arg(target));
            // Set only after mkpath succeeds; from here on, any failure removes this folder with
            // everything filled into it.
            createdFolder = QFileInfo(target).absoluteFilePath();
            QString problem;
            if (!ProgramFolder::fillMissing(deliveredFolder, createdFolder, &problem)) {
                QDir(createdFolder).removeRecursively();
                return failWith(Failure::Target, problem);
            }
            const QString file = databaseFileOf(createdFolder);
            const SchemaUpgrade up = SchemaUpgrade::run(file);
            if (!up.ok()) {
                QDir(createdFolder).removeRecursively();
                return failWith(Failure::Target, up.message());
            }
            // No backup of the delivered rows is needed beside the copy.
            if (!up.backupFile.isEmpty())
                QFile::remove(up.backupFile);
            to = std::make_unique<Database>(file, QStringLiteral("copy-target"), Database::Mode::ExistingFile);
            // The delivered rows are deleted from every table in one transaction, so after the
            // copy the target holds only the source's rows.
            Database::Transaction clear(*to);
            for (const QString &table : ServerSchema::sqliteTables(*to))
                to->execCommand(QStringLiteral("delete from ") + Database::quoteName(table));
            clear.commit();
        }
    } catch (const DbError &e) {
        // The transaction is ended uncommitted and the target connection released before the
        // created folder, if any, is deleted.
        whole.reset();
        to.reset();
        if (!createdFolder.isEmpty())
            QDir(createdFolder).removeRecursively();
        return failWith(Failure::Target, e.message());
    }

    // ---- rows
    try {
        // A server source lists its tables from the server and a file source from SQLite; that
        // list decides which tables are copied.
        const QStringList tables = sourceOnServer ? ServerSchema::serverTables(*from) : ServerSchema::sqliteTables(*from);
        result.tables = DatabaseCopy::copy(*from, *to, tables, progress);
        // Only a server target holds the outer transaction, and committing it here makes the
        // schema and all rows appear together.
        if (whole)
            whole->commit();
    } catch (const DbError &e) {
        whole.reset();
        to.reset();
        if (!createdFolder.isEmpty())
            QDir(createdFolder).removeRecursively();
        return failWith(Failure::Copy, e.message());
    }
    qCInfo(lcDb).noquote() << "copied" << result.tables.size() << "tables";
    return result;
}

} // namespace kdd
