#pragma once

#include "SchemaSteps.h"

#include <QDate>
#include <QString>

namespace kdd {

class Database;
class ProgramFolder;

// Brings the main database to the program's schema version at start, after
// the program folder is found and before any window or command opens it:
// reads PRAGMA user_version, copies the file through SQLite's backup API to
// Data/EPData-<yyyyMMdd>-v<N>.bak before the first step, then runs each
// missing step in its own transaction that also sets the version. A file
// from a newer program is left alone and opened read-only.
class SchemaUpgrade
{
public:
    enum class Outcome {
        Current,    // nothing to do
        Upgraded,   // steps ran; backupFile holds the file as it was
        Newer,      // written by a newer program: opened read-only from now on
        Failed,     // a step or the backup failed; the file is as it was before that step
    };

    Outcome outcome = Outcome::Current;
    int fromVersion = 0;
    int toVersion = 0;
    int programVersion = 0;   // the newest step's version
    QString backupFile;
    QString detail;   // the failure's cause

    // Runs the steps on the database file (Data/EPData.ini of the folder).
    static SchemaUpgrade run(const QString &dataFile, const QDate &today = QDate::currentDate(),
                             const QList<SchemaStep> &steps = schemaSteps());

    // The data folder's database, on whichever back end it lies.
    static SchemaUpgrade runFor(const ProgramFolder &folder, const QDate &today = QDate::currentDate(),
                                const QList<SchemaStep> &steps = schemaSteps());
    // Runs the steps on a server database. No backup is made there: the
    // server's own backups (or kddprint-db copy into a folder) keep it.
    static SchemaUpgrade runOnServer(Database &server, const QList<SchemaStep> &steps = schemaSteps());

    // The file's schema version (PRAGMA user_version); throws DbError.
    static int versionOf(const QString &dataFile);
    // Copies an SQLite database (with what its -wal holds) into a new file
    // through SQLite's backup API; throws DbError.
    static void backup(const QString &dataFile, const QString &target);

    bool ok() const { return outcome == Outcome::Current || outcome == Outcome::Upgraded; }
    // What to tell the seller ("" when nothing needs saying).
    QString message() const;
};

} // namespace kdd
