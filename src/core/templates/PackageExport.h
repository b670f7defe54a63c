#pragma once

#include "TemplatePackage.h"

#include <QString>

#include <optional>

namespace kdd {

class Database;
class ProgramFolder;

// What exporting one template came to.
struct ExportOutcome
{
    enum class Status {
        Exported,
        EmptyName,
        NoTemplate,        // no template of that name in the database
        NoPicture,         // empty ImgFile, a name outside Image/ or a missing file
        PictureNotJpeg,    // the package could not be imported anywhere
        NoLayout,          // the kind has a layout file and it is missing
        Failed,            // a statement failed
    };
    Status status = Status::Failed;
    QString typeName;
    QString reason;

    // The result aExportACheck gives: 1 exported, 0 empty name, -1 error.
    int result() const
    {
        return status == Status::Exported ? 1 : status == Status::EmptyName ? 0 : -1;
    }
};

// Exports templates of the program's database into a package. One template
// is added whole (row, picture, layout text and print items in one
// transaction) or not at all.
class TemplateExporter
{
public:
    TemplateExporter(Database &db, const ProgramFolder &folder) : m_db(db), m_folder(folder) {}

    // The typename of every template of the database, in the order read.
    static QStringList templateNames(Database &db);

    ExportOutcome aExportACheck(const QString &typeName, TemplatePackage &package);

    // aLoadDBCheckInfo: the template of that TypeName (trimmed) from the
    // database, without picture and layout; nullopt without one. Throws
    // DbError.
    std::optional<PackageTemplate> aLoadDBCheckInfo(const QString &typeName);
    // The template's picture file; empty when ImgFile is empty, leaves
    // Image/ or the file cannot be read.
    QByteArray aExportImgField(const PackageTemplate &t);

private:
    QVector<PackagePrintItem> printItemsOf(int number);

    Database &m_db;
    const ProgramFolder &m_folder;
};

} // namespace kdd
