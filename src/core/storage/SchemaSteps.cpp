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
        {2, QStringLiteral("form numbers per template; order numbers of imported orders; each printed page's form number"),
         {
             // A template's numbering: its rule ("plain", "s10" or none),
             // the number on the next form in the printer and the pad's last.
             QStringLiteral("CREATE TABLE IF NOT EXISTS FormNumbers ("
                            " CheckTypeID INTEGER PRIMARY KEY,"
                            " Rule TEXT NOT NULL DEFAULT '',"
                            " NextNumber TEXT NOT NULL DEFAULT '',"
                            " LastNumber TEXT NOT NULL DEFAULT '')"),
             // The delivered forms: EMS numbers its pads the postal way, the
             // others count up.
             QStringLiteral("INSERT OR IGNORE INTO FormNumbers (CheckTypeID, Rule)"
                            " SELECT CheckTypeID, CASE WHEN TypeName='快递单(EMS)' THEN 's10' ELSE 'plain' END"
                            " FROM CKTypeTable WHERE (CheckTypeID=1401 AND TypeName='快递单(顺丰速运)')"
                            " OR (CheckTypeID=1402 AND TypeName='快递单(申通快递)')"
                            " OR (CheckTypeID=1403 AND TypeName='快递单(圆通速递)')"
                            " OR (CheckTypeID=1404 AND TypeName='快递单(EMS)')"),
             QStringLiteral("ALTER TABLE dataKDDTable ADD COLUMN 订单号 TEXT COLLATE NOCASE"),
             QStringLiteral("ALTER TABLE dataKDDTable ADD COLUMN 会员名 TEXT COLLATE NOCASE"),
             QStringLiteral("ALTER TABLE ReceiverList ADD COLUMN 订单号 TEXT COLLATE NOCASE"),
             QStringLiteral("ALTER TABLE ReceiverList ADD COLUMN 会员名 TEXT COLLATE NOCASE"),
             // The form number printed on each page, and the saved waybill
             // the page became (a reprint renumbers that waybill).
             QStringLiteral("ALTER TABLE PrintLogPage ADD COLUMN formNumber TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("ALTER TABLE PrintLogPage ADD COLUMN waybillId INTEGER NOT NULL DEFAULT 0"),
         }},
        {3, QStringLiteral("whole-print offsets of each station's printer (data on a server)"),
         {
             QStringLiteral("CREATE TABLE IF NOT EXISTS StationOffsets ("
                            " station TEXT NOT NULL,"
                            " CheckTypeID INTEGER NOT NULL,"
                            " XMove INTEGER NOT NULL DEFAULT 0,"
                            " YMove INTEGER NOT NULL DEFAULT 0,"
                            " PRIMARY KEY (station, CheckTypeID))"),
         }},
        {4, QStringLiteral("a trigram index of the form numbers, for the history's partial number search"),
         {
             // Like the party index: texts are read from dataKDDTable, kept
             // current by the triggers, and the program removes the entries
             // of the waybills it deletes. A search always checks its
             // candidates against the table again.
             QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS dataKDDTable_number USING fts5("
                            "快递单号, content='dataKDDTable', content_rowid='流水号', tokenize='trigram')"),
             QStringLiteral("CREATE TRIGGER IF NOT EXISTS dataKDDTable_number_insert AFTER INSERT ON dataKDDTable BEGIN"
                            " INSERT INTO dataKDDTable_number(rowid, 快递单号) VALUES (new.流水号, new.快递单号);"
                            " END"),
             QStringLiteral("CREATE TRIGGER IF NOT EXISTS dataKDDTable_number_update AFTER UPDATE OF 快递单号 ON dataKDDTable"
                            " BEGIN"
                            " INSERT INTO dataKDDTable_number(dataKDDTable_number, rowid, 快递单号)"
                            " VALUES ('delete', old.流水号, old.快递单号);"
                            " INSERT INTO dataKDDTable_number(rowid, 快递单号) VALUES (new.流水号, new.快递单号);"
                            " END"),
             // The numbers already saved.
             QStringLiteral("INSERT INTO dataKDDTable_number(dataKDDTable_number) VALUES ('rebuild')"),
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
