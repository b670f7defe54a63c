#include "SchemaSteps.h"

namespace kdd {

const QList<SchemaStep> &schemaSteps()
{
    static const QList<SchemaStep> steps = {
        {1, QStringLiteral("print log: one row per job sent to a printer, one per page"),
         {
             // The state columns follow the scheduler: waiting, printing,
             // done, cancelled, stopped (with its reason), failed.
             QStringLiteral("CREATE TABLE IF NOT EXISTS PrintLog ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " printedAt TEXT NOT NULL,"
                            " printer TEXT NOT NULL DEFAULT '',"
                            " jobId INTEGER NOT NULL DEFAULT 0,"
                            " templateId INTEGER NOT NULL DEFAULT 0,"
                            " templateName TEXT NOT NULL DEFAULT '',"
                            " kind TEXT NOT NULL DEFAULT '',"
                            " pages INTEGER NOT NULL DEFAULT 0,"
                            " state TEXT NOT NULL DEFAULT '',"
                            " reason TEXT NOT NULL DEFAULT '',"
                            " pagesCompleted INTEGER NOT NULL DEFAULT 0,"
                            " spoolFile TEXT NOT NULL DEFAULT '',"
                            " jobOptions TEXT NOT NULL DEFAULT '',"
                            " reprintOf INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS PrintLog_printedAt ON PrintLog(printedAt)"),
             // What each page holds, so the seller sees which form carries
             // whom after a jam.
             QStringLiteral("CREATE TABLE IF NOT EXISTS PrintLogPage ("
                            " logId INTEGER NOT NULL,"
                            " page INTEGER NOT NULL,"
                            " receiverName TEXT NOT NULL DEFAULT '',"
                            " receiverContact TEXT NOT NULL DEFAULT '',"
                            " receiverMobile TEXT NOT NULL DEFAULT '',"
                            " PRIMARY KEY (logId, page))"),
         }},
    };
    return steps;
}

int currentSchemaVersion()
{
    const QList<SchemaStep> &steps = schemaSteps();
    return steps.isEmpty() ? 0 : steps.last().version;
}

} // namespace kdd
