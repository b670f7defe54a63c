#pragma once

// Shared by the tests: a throw-away copy of the delivered program folder.

#include "core/storage/Database.h"
#include "core/storage/DatabaseConfig.h"
#include "core/storage/DatabaseCopy.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/storage/ServerSchema.h"
#include "core/util/ProgramFolder.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#ifndef KDD_DELIVERED_DIR
#error "tests need KDD_DELIVERED_DIR"
#endif

namespace kdd::test {

// The back end the tests run on: KDD_TEST_BACKEND=postgresql runs them on a
// database of the private test server (KDD_TEST_PG_CONNECTION, started by
// the test fixture), anything else on the SQLite file.
inline bool onServer()
{
    return qEnvironmentVariable("KDD_TEST_BACKEND") == QLatin1String("postgresql");
}

inline QString serverConnection(const QString &dbname = {})
{
    const QString base = qEnvironmentVariable("KDD_TEST_PG_CONNECTION");
    return dbname.isEmpty() ? base : base + QStringLiteral(" dbname=") + dbname;
}

// Makes the database refuse a table's writes (event: insert, update or
// delete), only the rows whose column holds the value when column is given,
// with the message "refused": a trigger on either back end.
inline void refuseWrites(Database &db, const QString &table, const QString &event, const QString &column = {},
                         const QString &value = {})
{
    const QString name = QStringLiteral("refuse_") + event;
    if (onServer()) {
        db.execCommand(QStringLiteral("create or replace function kdd_refuse() returns trigger language plpgsql as"
                                      " $$ begin raise exception 'refused'; end $$"));
        db.execCommand(QStringLiteral("create trigger %1 before %2 on %3 for each row %4 execute function kdd_refuse()")
                           .arg(name, event, table,
                                column.isEmpty() ? QString()
                                                 : QStringLiteral("when (new.%1 = '%2')").arg(column, value)));
        return;
    }
    db.execCommand(QStringLiteral("create trigger %1 before %2 on %3 %4 begin select raise(abort, 'refused'); end")
                       .arg(name, event, table,
                            column.isEmpty() ? QString() : QStringLiteral("when new.%1='%2'").arg(column, value)));
}

inline void allowWrites(Database &db, const QString &table, const QString &event)
{
    db.execCommand(QStringLiteral("drop trigger refuse_%1%2").arg(event, onServer() ? QStringLiteral(" on ") + table : QString()));
}

// A database of its own on the test server, dropped when it goes out of
// scope. The first one of a test program builds a template database from
// the delivered file (schema, delivered rows, every schema step); the
// others are copies of it, made by the server in a moment.
class ServerTestDatabase
{
public:
    ServerTestDatabase()
    {
        static QAtomicInt counter;
        const QString prefix = QStringLiteral("kdd_t%1").arg(QCoreApplication::applicationPid());
        m_name = prefix + QLatin1Char('_') + QString::number(counter.fetchAndAddRelaxed(1));
        Database admin(ServerConnection(serverConnection()), QStringLiteral("test-admin"));
        static const QString templateName = [&] {
            const QString name = prefix + QStringLiteral("_template");
            admin.execCommand(QStringLiteral("drop database if exists ") + name);
            admin.execCommand(QStringLiteral("create database ") + name);
            {
                Database server(ServerConnection(serverConnection(name)), QStringLiteral("test-template"));
                Database delivered(QStringLiteral(KDD_DELIVERED_DIR "/Data/EPData.ini"), QStringLiteral("test-delivered"),
                                   Database::Mode::ReadOnly);
                ServerSchema::createFrom(delivered, server);
                DatabaseCopy::copy(delivered, server, ServerSchema::sqliteTables(delivered));
                const SchemaUpgrade up = SchemaUpgrade::runOnServer(server);
                if (!up.ok())
                    qFatal("test server schema: %s", qPrintable(up.detail));
            }
            return name;
        }();
        admin.execCommand(QStringLiteral("create database %1 template %2").arg(m_name, templateName));
    }
    ~ServerTestDatabase()
    {
        try {
            Database admin(ServerConnection(serverConnection()), QStringLiteral("test-admin"));
            admin.execCommand(QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
        } catch (const DbError &) {
            // The cluster is thrown away at the end of the run.
        }
    }
    ServerTestDatabase(const ServerTestDatabase &) = delete;
    ServerTestDatabase &operator=(const ServerTestDatabase &) = delete;

    const QString &name() const { return m_name; }
    QString connection() const { return serverConnection(m_name); }

private:
    QString m_name;
};

// A temporary program folder holding a fresh copy of the delivered
// Data/, config/ and Image/; removed when it goes out of scope.
class TempProgramFolder
{
public:
    TempProgramFolder()
    {
        const QString src = QStringLiteral(KDD_DELIVERED_DIR);
        QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString rel = QDir(src).relativeFilePath(file);
            if (rel.endsWith(QLatin1String("-wal")) || rel.endsWith(QLatin1String("-shm")))
                continue;
            const QString dst = m_dir.filePath(rel);
            QDir().mkpath(QFileInfo(dst).absolutePath());
            QFile::copy(file, dst);
            QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        m_folder = ProgramFolder(m_dir.path());
        if (onServer()) {
            m_server = std::make_unique<ServerTestDatabase>();
            DatabaseConfig config;
            config.backend = DatabaseConfig::Backend::PostgreSql;
            config.connection = m_server->connection();
            config.station = QStringLiteral("测试台");
            DatabaseConfig::write(m_folder, config);
        }
    }

    const ProgramFolder &folder() const { return m_folder; }
    QString path(const QString &rel) const { return m_dir.filePath(rel); }

private:
    QTemporaryDir m_dir;
    ProgramFolder m_folder;
    std::unique_ptr<ServerTestDatabase> m_server;
};

} // namespace kdd::test
