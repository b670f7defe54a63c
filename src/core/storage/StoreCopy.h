#pragma once

#include "DatabaseCopy.h"

#include <QString>

namespace kdd {

// Moves a shop's data between a data folder and a database server, either
// way (or folder to folder, server to server): the schema is made on an
// empty target, every table is copied in one transaction and checked by
// row count and checksum (DatabaseCopy). A data folder as target becomes a
// complete data folder (the delivered config/ and Image/ with the copied
// database): the backup of a shop on a server. A folder as source is its
// Data/EPData.ini, whatever its config.ini points at.
class StoreCopy
{
public:
    enum class Failure {
        None,
        Source,   // the source cannot be read
        Target,   // the target cannot be reached or is not empty
        Copy,     // the copy failed or did not check out: the target is as it was
    };

    struct Result
    {
        Failure failure = Failure::None;
        QString problem;
        QList<DatabaseCopy::Table> tables;
        bool ok() const { return failure == Failure::None; }
    };

    // deliveredFolder: the pristine program folder (schema source for a
    // server-to-server copy, and the files of a new data folder).
    static Result run(const QString &source, const QString &target, const QString &deliveredFolder,
                      const DatabaseCopy::Progress &progress = {});
};

} // namespace kdd
