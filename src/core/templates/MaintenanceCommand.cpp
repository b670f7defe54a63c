#include "MaintenanceCommand.h"

#include "ScopedTransaction.h"
#include "storage/Database.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace kdd {

int runMaintenanceCommand(Database &db, const QString &statement)
{
    ScopedTransaction transaction(db);
    const int changed = db.execCommand(statement);
    if (!transaction.commit())
        throw DbError(QStringLiteral("命令未能提交：") + db.connection().lastError().text());
    return changed;
}

} // namespace kdd
