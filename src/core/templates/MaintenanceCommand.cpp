/*
 * The count is taken before commit, and commit is reached only when execCommand returns without
 * throwing.
 */
#include "MaintenanceCommand.h"

#include "core/storage/Database.h"

namespace kdd {

int runMaintenanceCommand(Database &db, const QString &statement)
{
    Database::Transaction transaction(db);
    const int changed = db.execCommand(statement);
    transaction.commit();
    return changed;
}

} // namespace kdd
