/*
 * Settles the program folder at start. Pending template imports are first finished or taken back
 * through the database. Then leftover temporary files and stale lock files are cleared from the
 * config, image and run folders. The three counts are returned and logged together whenever any of
 * them is above zero.
 */
#include "InterruptedWork.h"

#include "PackageImport.h"
#include "core/storage/Database.h"
#include "core/util/AtomicFile.h"
#include "core/util/IniFile.h"
#include "core/util/Log.h"
#include "core/util/ProgramFolder.h"

namespace kdd {

InterruptedWork settleInterruptedWork(const ProgramFolder &folder)
{
    InterruptedWork found;
    // Imports first: their staged files are temporary files until moved.
    try {
        // A database that cannot be opened, or a failed recovery, is only logged here, so start
        // goes on and the clearing below still runs.
        Database db(folder, QStringLiteral("InterruptedWork"));
        found.importsSettled = TemplateImporter::recoverInterrupted(db, folder);
    } catch (const DbError &e) {
        qCWarning(lcFiles).noquote() << "interrupted imports left for later:" << e.message();
    }
    // Both kinds of leftover are cleared in each of the three folders, and the counts add up
    // across them.
    for (const QString &dir : {folder.configDir(), folder.imageDir(), folder.runPath()}) {
        found.temporaryFiles += clearInterruptedWrites(dir);
        found.staleLocks += IniFile::clearStaleLocks(dir);
    }
    if (found.importsSettled + found.temporaryFiles + found.staleLocks > 0)
        qCInfo(lcFiles).noquote() << "settled at start:" << found.importsSettled << "imports,"
                                  << found.temporaryFiles << "temporary files," << found.staleLocks << "stale locks";
    return found;
}

} // namespace kdd
