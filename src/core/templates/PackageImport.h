#pragma once

#include "TemplatePackage.h"

#include <QString>

namespace kdd {

class Database;
class ProgramFolder;

// What importing one template came to.
struct ImportOutcome
{
    enum class Status {
        Imported,
        NotInPackage,   // no template of that name: nothing to say
        Failed,         // "导入失败，单据：" + name
    };
    Status status = Status::Failed;
    QString typeName;
    int number = 0;          // the template's number in this database
    bool replaced = false;   // an existing template of that TypeName was replaced
    QString imgFile;         // the picture's name in Image/
    QString reason;          // why it failed, for the log and the summary

    // The result aDoImportBill gives: 1 imported, else 0.
    int result() const { return status == Status::Imported ? 1 : 0; }
};

// Imports templates from an open package into the program's database and
// folder. One template goes in whole or not at all: its rows in one
// transaction, its picture and layout file written only once the rows are
// in and taken back when the commit fails. Nothing is ever written outside
// Image/ and config/.
class TemplateImporter
{
public:
    TemplateImporter(Database &db, const ProgramFolder &folder, TemplatePackage &package)
        : m_db(db), m_folder(folder), m_package(package) {}

    ImportOutcome aDoImportBill(const QString &typeName);

    // A bill kind's INI code and first template number ("" and -1 for a
    // kind without them).
    static QString getTypeCodeByTypeName(const QString &kind);
    static int getMinCheckTypeID(const QString &kind);

    // A JPEG picture Qt can decode.
    static bool isJpegPicture(const QByteArray &bytes);

private:
    // The number a new template of kind gets: one above the kind's highest,
    // or the kind's first; numbers another row already uses are passed.
    int newNumber(const QString &kind);
    bool numberInUse(int number);
    // The name the picture is stored under: the package's, unless another
    // template shows a different picture of that name.
    QString pictureName(const QString &imgFile, const QByteArray &bytes, int number);
    bool pictureNamedByOthers(const QString &name, int number);
    void aInsertCheckType(int number, const PackageTemplate &t, const QString &imgFile, const QString &isDefault);
    void aInsertControls(int number, const QVector<PackagePrintItem> &items);

    Database &m_db;
    const ProgramFolder &m_folder;
    TemplatePackage &m_package;
};

} // namespace kdd
