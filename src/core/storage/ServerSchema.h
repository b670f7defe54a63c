#pragma once

#include "SchemaSteps.h"

#include <QString>
#include <QStringList>

namespace kdd {

class Database;

// The program's schema on a database server, made from the same source as
// the SQLite file: the table and index statements of the delivered database
// (data/sql, as SQLite keeps them) and the numbered schema steps, each
// translated here. SQLite-only parts become their server counterparts:
//   TEXT COLLATE NOCASE     -> citext (compares without regard to case)
//   INTEGER                 -> bigint
//   INTEGER PRIMARY KEY     -> bigint identity primary key
//   rowid                   -> a hidden column "rowid" on every table, in
//                              insertion order (the integer key where there is one)
//   fts5 trigram index      -> a pg_trgm GIN index on the content table
//   collate GBK             -> an ICU collation "gbk" in pinyin order
//   val(), feeamount(), contains(), len(), cdate(), instr() -> SQL functions
//   PRAGMA user_version     -> the table kdd_schema
namespace ServerSchema {

// Extensions, collations and functions every statement of the program may
// use; run once on an empty database (needs the right to create extensions:
// the database's owner on PostgreSQL 13 and later for trusted ones).
QStringList setupStatements();
// One SQLite statement of the schema as the server runs it; empty when it
// has no server counterpart (the full-text index's triggers).
QStringList translateDdl(const QString &sqliteStatement);

// Whether the database holds the program's tables.
bool exists(Database &server);
// Creates the program's schema on an empty server database from an SQLite
// database's own statements (sqlite_master), at the SQLite file's schema
// version; the later steps run afterwards (SchemaUpgrade), once the rows
// they may read are there. Throws DbError.
void createFrom(Database &sqlite, Database &server);

// The schema version kept on the server (0 before the first step).
int version(Database &server);
void setVersion(Database &server, int version);

// The program's tables of an SQLite database, in the order they were made
// (without SQLite's own and the full-text index's shadow tables).
QStringList sqliteTables(Database &sqlite);
// The tables of a server database made by createFrom.
QStringList serverTables(Database &server);

} // namespace ServerSchema

} // namespace kdd
