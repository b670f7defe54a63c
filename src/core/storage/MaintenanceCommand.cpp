/*
 * Runs one SQL statement in its own transaction on the database's connection and returns
 * execCommand's count of changed rows. Any exception, including a failed commit, rolls the
 * transaction back and is rethrown.
 */
#include "MaintenanceCommand.h"

#include "Database.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace kdd {

int runMaintenanceCommand(Database &db, const QString &statement)
{
    QSqlDatabase conn = db.connection();
    if (!conn.transaction())
        throw DbError(conn.lastError().text());
    try {
        const int changed = db.execCommand(statement);
        if (!conn.commit())
            throw DbError(conn.lastError().text());
        return changed;
    } catch (...) {
        conn.rollback();
        throw;
    }
}

} // namespace kdd
