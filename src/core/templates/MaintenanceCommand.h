#pragma once

#include <QString>

namespace kdd {

class Database;

// Runs one statement a maintainer typed on the user's own database (the
// hidden command panel of design mode). It is the user's own file and the
// user's own statement, so the text runs as typed, but inside a
// transaction: it changes everything it touches or nothing. Returns the
// rows it changed; throws DbError with the database's text.
int runMaintenanceCommand(Database &db, const QString &statement);

} // namespace kdd
