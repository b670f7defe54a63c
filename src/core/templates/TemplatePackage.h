#pragma once

#include "core/storage/ColumnTable.h"

#include "core/storage/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

namespace kdd {

// What a file chosen as a template package turns out to be, by its first
// bytes.
enum class PackageFormat {
    Package,          // an SQLite database: ours, once its tables are there
    Empty,            // missing or zero bytes: export may make it a package
    AccessDatabase,   // a Jet/ACE (Access) database, older packages
    NotDatabase,
};
PackageFormat probePackageFormat(const QString &path);

// Import accepts a path that contains ".qdz" or ".mbp" exactly as written
// (".MBP" is refused); export only ".mbp".
bool isImportPackagePath(const QString &path);
bool isExportPackagePath(const QString &path);

// A file that cannot serve as a package: not a database, an Access
// package, a database without the package tables, or damaged.
class PackageError : public DbError
{
public:
    enum class Kind { NotPackage, AccessFormat };
    PackageError(Kind kind, const QString &message) : DbError(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// One template as a package carries it (one row of _ckTypeTable). Numbers
// keep the value stored (null stays null) so nothing is changed on the way.
struct PackageTemplate
{
    QVariant id;                  // checktypeid: the key of its print items
    QString typeName;
    QString typeDescribe;
    QVariant xMove, yMove, tHeight, tWidth, hvPrint, showOrd;
    QString imgFile;
    QString checkBoxs;
    bool isDefault = false;       // exported as "1", else "0"
    QByteArray imgBytes;          // the JPEG file's bytes
    QString iniText;              // the whole layout INI
    bool hasIniText = false;      // false: the kind has no INI file
};

// One print item as a package carries it (one row of _ckControl), with the
// replacements for empty columns already made.
struct PackagePrintItem
{
    QVariant templateId;          // CheckTypeID: the template the row belongs to
    QString ctlName;
    QString ctlCName;
    QVariant ctlX, ctlY;          // 0.1 mm, as stored
    QString fontName;
    QVariant fontSize;
    int breakFontSize = 7;        // null: 7
    int bold = 0, italic = 0, underline = 0;   // null: 0
    QString fitParam;             // null: empty
    QString breakNum;             // null: empty
    int showOrd = 0;              // null: 0
};

// The columns a print item row is written with, into ckControl or a
// package's _ckControl: one list for the statement and its values. An
// empty fit or wrap text is stored empty, never NULL.
const ColumnTable<PackagePrintItem> &printItemColumns(const QString &table);

// Reads a print item row (of ckControl or _ckControl) with the null
// replacements of the package format; nullopt when a number column holds
// something that is not a number.
std::optional<PackagePrintItem> printItemFromRow(const RowSet &rows);

// A template package file: a database with the tables _ckTypeTable (one row
// per template, with its picture and layout text) and _ckControl (its print
// items). Opened for reading it is never changed; opened for writing a
// missing file becomes an empty package. Throws PackageError when the file
// is not a package, DbError when a statement fails.
class TemplatePackage
{
public:
    enum class Access { Read, Write };

    TemplatePackage(const QString &path, Access access);
    ~TemplatePackage();

    const QString &path() const { return m_path; }

    // Checks and opens the file (once): every page is read and both tables
    // must be there. Writing into a missing or empty file first makes it an
    // empty package.
    void open();
    void close();

    // typename of every template, in the order the package holds them.
    QStringList templateNames();
    // aLoadPackageCheckInfo: the template of that typename (trimmed);
    // nullopt without one. Throws DbError when a number column of the row
    // is not a number.
    std::optional<PackageTemplate> aLoadPackageCheckInfo(const QString &typeName);
    // The print items of the template keyed id inside the package. Throws
    // DbError when a row holds a number column that is not a number.
    QVector<PackagePrintItem> printItems(const QVariant &id);

    // Adds a template with its print items in one transaction. An older row
    // of the same typename is replaced, so the package keeps one row per
    // template; the template keeps its own number as key unless another
    // template of the package already uses it.
    void addTemplate(const PackageTemplate &t, const QVector<PackagePrintItem> &items);

    // The statements that make an empty file a package.
    static QStringList schemaStatements();

private:
    void verify(Database &db);

    QString m_path;
    Access m_access;
    Database m_db;
    bool m_checked = false;
};

} // namespace kdd
