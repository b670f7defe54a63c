#pragma once

#include <QSqlError>
#include <QString>

namespace kdd {

// What the program's statements, written as SQLite reads them, become on
// the database server. Only the few constructs that differ are rewritten;
// everything else is the same SQL on both back ends:
//   - a quoted identifier is folded to lower case, as the server keeps the
//     tables' unquoted (case-insensitive) names;
//   - LIKE compares without regard to letter case, as SQLite's does;
//   - "collate nocase" is dropped: the schema's case-insensitive columns
//     are case-insensitive on the server by their type (citext);
//   - ifnull() is coalesce();
//   - "INSERT OR IGNORE" is "INSERT … ON CONFLICT DO NOTHING";
//   - "SELECT DISTINCT … ORDER BY … collate GBK" sorts the distinct rows
//     in an outer query, as the server asks.
// Texts in single quotes are never changed.
namespace ServerDialect {

QString translate(const QString &sql);

// The hidden column that stands in for SQLite's rowid on the server: every
// table has one, in insertion order (the primary key where the table has an
// integer one).
inline const QString RowIdColumn = QStringLiteral("rowid");

// SQLSTATE classes the program treats on its own.
bool isRetryable(const QSqlError &error);        // 40001, 40P01, 55P03: try again
bool isConnectionLost(const QSqlError &error);   // 08…, 57P…: the server went away

// A refused connection in the seller's words, naming the server.
QString connectMessage(const QString &server, const QSqlError &error);
// A statement that failed because the server went away.
QString lostMessage(const QString &server);

} // namespace ServerDialect

} // namespace kdd
