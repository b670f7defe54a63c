#pragma once

#include "TemplatePackage.h"

#include <QString>

#include <functional>

namespace kdd {

class Database;
class ProgramFolder;

// What importing one template came to.
struct ImportOutcome
{
    enum class Status {
        Imported,
        NotInPackage,   // no template of that name in the package
        Failed,         // "导入失败，单据：" + name
    };
    Status status = Status::Failed;
    QString typeName;
    int number = 0;          // the template's number in this database
    bool replaced = false;   // an existing template of that TypeName was replaced
    QString imgFile;         // the picture's name in Image/
    bool madeDefault = false;   // became the default template (there was none)
    QString reason;          // why nothing came in, in the seller's words

    // The result aDoImportBill gives: 1 imported, else 0.
    int result() const { return status == Status::Imported ? 1 : 0; }
};

// Imports templates from an open package into the program's database and
// folder. One template goes in whole or not at all, also when the program
// is killed half-way: its picture and layout are written under temporary
// names first, its rows go in in one transaction, and only then are the
// files moved into place (see StagedFiles; recoverInterrupted() settles at
// start what a killed import left). Nothing is ever written outside Image/
// and config/, nor through a symbolic link there.
class TemplateImporter
{
public:
    TemplateImporter(Database &db, const ProgramFolder &folder, TemplatePackage &package)
        : m_db(db), m_folder(folder), m_package(package) {}

    ImportOutcome aDoImportBill(const QString &typeName);

    // Points of an import a test may stop the program at.
    enum class Step { FilesStaged, RowsCommitted };
    void setStepObserver(std::function<void(Step)> observer) { m_observer = std::move(observer); }

    // At start: completes the imports whose rows were committed when the
    // program was killed, and takes back the files of those that were not.
    // Returns how many interrupted imports were settled.
    static int recoverInterrupted(Database &db, const ProgramFolder &folder);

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
    bool hasDefaultWaybillTemplate();
    void observe(Step step) { if (m_observer) m_observer(step); }

    Database &m_db;
    const ProgramFolder &m_folder;
    TemplatePackage &m_package;
    std::function<void(Step)> m_observer;
};

} // namespace kdd
