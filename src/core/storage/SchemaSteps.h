#pragma once

#include <QList>
#include <QStringList>

namespace kdd {

// One numbered change of the main database's schema. A step only adds
// (tables, columns, indexes) so an older program can still read the file
// and a backup is never needed to go back. Its statements run in one
// transaction that also sets PRAGMA user_version to version.
struct SchemaStep
{
    int version = 0;        // user_version once the step has run
    QString purpose;        // for the log
    QStringList statements; // plain SQL, no values (the step's own text only)
};

// Every step in the order they run. The database delivered with the program
// is version 0; a new step gets the next number and goes at the end. Steps
// already released never change.
const QList<SchemaStep> &schemaSteps();

// The version the newest step leaves the database at.
int currentSchemaVersion();

} // namespace kdd
