/*
 * Reads and writes template packages, which are SQLite files holding one _ckTypeTable row per
 * template, with its picture bytes and layout text, and its print items in _ckControl.
 * probePackageFormat sorts a chosen file by its first bytes. TemplatePackage::open uses that to
 * refuse Access and foreign files, reads every page and checks the tables before any write, and
 * turns a missing or empty file opened for writing into a new package. Every reading and writing
 * method calls open first, which repeats its checks until one passes; close clears that state.
 * Rows are read through printItemFromRow and written through printItemColumns, so ckControl and
 * _ckControl share one column list.
 */
#include "TemplatePackage.h"
#include "core/storage/Database.h"


#include <QFile>
#include <QFileInfo>

namespace kdd {

namespace {

// SQLite matches table names without regard to case, so the statements below may spell these names
// differently.
const QString kTemplateTable = QStringLiteral("_ckTypeTable");
const QString kItemTable = QStringLiteral("_ckControl");

// A number column of a package may be null; anything else must read as a
// number, or the row is not taken.
bool isNumberOrNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    bool ok = false;
    // The text is trimmed before parsing, so " 12 " and "3.5" count as numbers while "abc" or an
    // empty text does not.
    v.toString().trimmed().toDouble(&ok);
    return ok;
}

int intOr(const QVariant &v, int fallback)
{
    // Goes through double, so a stored "3.7" becomes 3 (truncated toward zero); callers check
    // isNumberOrNull first.
    return v.isNull() ? fallback : int(v.toDouble());
}

PackageError notPackage(const QString &path, const QString &why)
{
    return PackageError(PackageError::Kind::NotPackage, path + QStringLiteral(": ") + why);
}

} // namespace

PackageFormat probePackageFormat(const QString &path)
{
    const QFileInfo info(path);
    // A missing file and a zero-byte file are both Empty; a folder exists but is not a file, so it
    // falls to NotDatabase below.
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return PackageFormat::Empty;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return PackageFormat::NotDatabase;
    // 32 bytes cover both signatures: the 16-byte SQLite header text, its NUL included, and the
    // 15-character engine name starting at offset 4.
    const QByteArray head = file.read(32);
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return PackageFormat::Package;
    // Jet 4 (Access 2000) and ACE (Access 2007 and later) files name their
    // engine at byte 4.
    const QByteArray engine = head.mid(4, 15);
    if (engine == "Standard Jet DB" || engine == "Standard ACE DB")
        return PackageFormat::AccessDatabase;
    return PackageFormat::NotDatabase;
}

bool isImportPackagePath(const QString &path)
{
    // Plain substring tests, case-sensitive and anywhere in the path, so "old.mbp.bak" passes as
    // well.
    return path.contains(QLatin1String(".qdz")) || path.contains(QLatin1String(".mbp"));
}

bool isExportPackagePath(const QString &path)
{
    return path.contains(QLatin1String(".mbp"));
}

const ColumnTable<PackagePrintItem> &printItemColumns(const QString &table)
{
    using T = ColumnTable<PackagePrintItem>;
    using I = PackagePrintItem;
    // value keeps the getter's result as it is (a null ctlX stays a null QVariant); text replaces
    // a null QString by an empty one, which keeps the fit and wrap texts from being NULL.
    const auto value = [](const char *name, auto get) {
        return T::Column{QString::fromUtf8(name), [get](const I &i) { return QVariant(get(i)); }, {}};
    };
    const auto text = [](const char *name, QString I::*member) {
        return T::Column{QString::fromUtf8(name),
                         [member](const I &i) { return QVariant((i.*member).isNull() ? QStringLiteral("") : i.*member); },
                         {}};
    };
    const QList<T::Column> columns{
        value("CheckTypeID", [](const I &i) { return i.templateId; }),
        value("CtlName", [](const I &i) { return i.ctlName; }),
        value("CtlCName", [](const I &i) { return i.ctlCName; }),
        value("CtlX", [](const I &i) { return i.ctlX; }),
        value("CtlY", [](const I &i) { return i.ctlY; }),
        value("CtlFontName", [](const I &i) { return i.fontName; }),
        value("CtlFontSize", [](const I &i) { return i.fontSize; }),
        value("BreakFontSize", [](const I &i) { return i.breakFontSize; }),
        value("Bold", [](const I &i) { return i.bold; }),
        value("Italic", [](const I &i) { return i.italic; }),
        value("UnderLine", [](const I &i) { return i.underline; }),
        text("fitParam", &I::fitParam),
        text("BreakNum", &I::breakNum),
        value("ShowOrd", [](const I &i) { return i.showOrd; })};
    // Both tables are built once, on the first call, from the same column list; later calls return
    // them and leave the list made on that call unused. Any table name other than _ckControl
    // yields the ckControl table.
    static const T items(QStringLiteral("ckControl"), columns);
    static const T packageItems(kItemTable, columns);
    return table == kItemTable ? packageItems : items;
}

std::optional<PackagePrintItem> printItemFromRow(const RowSet &rows)
{
    // Every number column is checked before anything is read, so a bad row yields nullopt rather
    // than a half-filled item.
    static const char *const numbers[] = {"CtlX", "CtlY", "CtlFontSize", "BreakFontSize",
                                          "Bold", "Italic", "UnderLine", "ShowOrd"};
    for (const char *column : numbers)
        if (!isNumberOrNull(rows.value(QLatin1String(column))))
            return std::nullopt;
    PackagePrintItem item;
    item.ctlName = rows.text(QStringLiteral("CtlName"));
    item.ctlCName = rows.text(QStringLiteral("CtlCName"));
    item.ctlX = rows.value(QStringLiteral("CtlX"));
    item.ctlY = rows.value(QStringLiteral("CtlY"));
    item.fontName = rows.text(QStringLiteral("CtlFontName"));
    item.fontSize = rows.value(QStringLiteral("CtlFontSize"));
    // Null replacements: BreakFontSize 7, the style flags and ShowOrd 0; CtlX, CtlY and
    // CtlFontSize stay QVariants so a null is kept. templateId is left unset for addTemplate to
    // assign.
    item.breakFontSize = intOr(rows.value(QStringLiteral("BreakFontSize")), 7);
    item.bold = intOr(rows.value(QStringLiteral("Bold")), 0);
    item.italic = intOr(rows.value(QStringLiteral("Italic")), 0);
    item.underline = intOr(rows.value(QStringLiteral("UnderLine")), 0);
    item.fitParam = rows.text(QStringLiteral("fitParam"));
    item.breakNum = rows.text(QStringLiteral("BreakNum"));
    item.showOrd = intOr(rows.value(QStringLiteral("ShowOrd")), 0);
    return item;
}

// Only the connection is set up here, with the mode matching the access; probing and checking the
// file happen in open, which the other methods call.
TemplatePackage::TemplatePackage(const QString &path, Access access)
    : m_path(path)
    , m_access(access)
    , m_db(Database::packageConnectionStringFor(path), QStringLiteral("TemplatePackage"),
           access == Access::Read ? Database::Mode::ReadOnly : Database::Mode::CreateIfMissing)
{
}

TemplatePackage::~TemplatePackage()
{
    close();
}

QStringList TemplatePackage::schemaStatements()
{
    // typename is declared COLLATE NOCASE, so in a package made by these statements the typename=?
    // lookups and replacements below also match names that differ only in ASCII letter case.
    return {
        QStringLiteral("CREATE TABLE _ckTypeTable ("
                       "checktypeid INTEGER, typename TEXT COLLATE NOCASE, TypeDescribe TEXT,"
                       " xmove INTEGER, ymove INTEGER, theight INTEGER, twidth INTEGER, hvPrint INTEGER,"
                       " ImgFile TEXT, visiable TEXT, CheckBoxs TEXT, ShowOrd INTEGER, IsDefault TEXT,"
                       " Img_Bytes BLOB, Ini_Text TEXT)"),
        QStringLiteral("CREATE TABLE _ckControl ("
                       "CheckTypeID INTEGER, CtlName TEXT, CtlCName TEXT, CtlX INTEGER, CtlY INTEGER,"
                       " CtlFontName TEXT, CtlFontSize INTEGER, BreakFontSize INTEGER,"
                       " Bold INTEGER, Italic INTEGER, UnderLine INTEGER,"
                       " fitParam TEXT, BreakNum TEXT, ShowOrd INTEGER)"),
    };
}

void TemplatePackage::open()
{
    // Returns at once after a passed check while the connection is still open; a connection closed
    // in the meantime makes the whole check run again.
    if (m_checked && m_db.isOpen())
        return;
    m_checked = false;
    const PackageFormat format = probePackageFormat(m_path);
    if (format == PackageFormat::AccessDatabase)
        throw PackageError(PackageError::Kind::AccessFormat, m_path + QStringLiteral(": Access database"));
    if (format == PackageFormat::NotDatabase)
        throw notPackage(m_path, QStringLiteral("not a database"));
    // A missing file is refused for reading, while for writing it falls through and gets the
    // schema below.
    if (format == PackageFormat::Empty && m_access == Access::Read)
        throw notPackage(m_path, QStringLiteral("missing or empty"));

    if (format == PackageFormat::Package) {
        // Checked on a read-only connection before anything may write to
        // the file: a database that is not our package stays as it was.
        if (m_access == Access::Read) {
            verify(m_db);
        } else {
            Database check(Database::packageConnectionStringFor(m_path), QStringLiteral("TemplatePackageCheck"),
                           Database::Mode::ReadOnly);
            verify(check);
        }
    }

    // Taken before m_db.open, which can create the file for writing, so the cleanup below can tell
    // a file this call created from an empty one that was already there; the latter is left in
    // place.
    const bool existed = QFileInfo::exists(m_path);
    try {
        m_db.open();
        if (format == PackageFormat::Empty) {
            // Both tables are created in one transaction, so a failure leaves neither and the file
            // is reported as not a package.
            Database::Transaction tx(m_db);
            for (const QString &sql : schemaStatements())
                m_db.execCommand(sql);
            tx.commit();
        }
    } catch (const DbError &e) {
        m_db.close();
        // A file this call created and could not make a package goes again.
        if (format == PackageFormat::Empty && !existed)
            QFile::remove(m_path);
        throw notPackage(m_path, e.message());
    }
    m_checked = true;
}

void TemplatePackage::close()
{
    m_db.close();
    m_checked = false;
}

void TemplatePackage::verify(Database &db)
{
    try {
        // Every page is read, so a damaged or cut-off package is refused
        // before anything is taken from it.
        const RowSet check = db.openQuery(QStringLiteral("PRAGMA quick_check"));
        // quick_check answers with a single row reading "ok" when it finds nothing; otherwise its
        // rows describe the damage and are joined into the message.
        if (check.recordCount() != 1 || check.at(0, 0).toString() != QLatin1String("ok"))
            throw notPackage(m_path, QStringLiteral("damaged: ") + check.columnTexts().join(QLatin1Char(';')));
        for (const QString &table : {kTemplateTable, kItemTable}) {
            const QVariant found = db.scalar(
                QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)=lower(?)"), {table});
            if (found.toInt() < 1)
                throw notPackage(m_path, QStringLiteral("no table ") + table);
        }
        // A null realColumn counts as a missing column; both columns are needed to find templates
        // and to key their print items.
        if (db.realColumn(kTemplateTable, QStringLiteral("typename")).isNull()
            || db.realColumn(kTemplateTable, QStringLiteral("checktypeid")).isNull())
            throw notPackage(m_path, QStringLiteral("no typename or checktypeid"));
    } catch (const PackageError &) {
        // PackageError is a DbError too; catching it first passes its AccessFormat or NotPackage
        // kind on unchanged instead of rewrapping it below.
        db.close();
        throw;
    } catch (const DbError &e) {
        db.close();
        throw notPackage(m_path, e.message());
    }
}

QStringList TemplatePackage::templateNames()
{
    open();
    const RowSet rows = m_db.openQuery(QStringLiteral("select checktypeid,typename from _ckTypeTable"));
    // Column 1 is typename; checktypeid is selected but not returned.
    return rows.columnTexts(1);
}

std::optional<PackageTemplate> TemplatePackage::aLoadPackageCheckInfo(const QString &typeName)
{
    const QString name = typeName.trimmed();
    // A blank name finds nothing, without opening the file.
    if (name.isEmpty())
        return std::nullopt;
    open();
    RowSet rows = m_db.openQuery(QStringLiteral("select * from _CKTypeTable where typename=?"), {name});
    if (rows.isEmpty()) {
        // The list shows the package's names as they are stored; one kept
        // with blanks around it is found by its trimmed name too.
        for (const QString &stored : templateNames()) {
            // The first stored name whose trimmed form matches is taken; further rows of the same
            // kind are never reached.
            if (stored != name && stored.trimmed() == name) {
                rows = m_db.openQuery(QStringLiteral("select * from _CKTypeTable where typename=?"), {stored});
                break;
            }
        }
    }
    if (rows.isEmpty())
        return std::nullopt;
    const QVariant id = rows.value(QStringLiteral("checktypeid"));
    // The key must be present and numeric because printItems looks the items up by it; a row
    // without one is a DbError, not nullopt.
    if (id.isNull() || !isNumberOrNull(id))
        throw DbError(QStringLiteral("template without a number: ") + name);
    static const char *const numbers[] = {"xmove", "ymove", "theight", "twidth", "hvPrint", "ShowOrd"};
    for (const char *column : numbers)
        if (!isNumberOrNull(rows.value(QLatin1String(column))))
            throw DbError(QStringLiteral("%1 is not a number: %2").arg(QLatin1String(column), name));

    PackageTemplate t;
    t.id = id;
    t.typeName = rows.text(QStringLiteral("typename"));
    t.typeDescribe = rows.text(QStringLiteral("TypeDescribe"));
    t.xMove = rows.value(QStringLiteral("xmove"));
    t.yMove = rows.value(QStringLiteral("ymove"));
    t.tHeight = rows.value(QStringLiteral("theight"));
    t.tWidth = rows.value(QStringLiteral("twidth"));
    t.hvPrint = rows.value(QStringLiteral("hvPrint"));
    t.showOrd = rows.value(QStringLiteral("ShowOrd"));
    t.imgFile = rows.text(QStringLiteral("ImgFile"));
    t.checkBoxs = rows.text(QStringLiteral("CheckBoxs"));
    const QString isDefault = rows.text(QStringLiteral("IsDefault")).trimmed();
    // Accepts "1", as addTemplate writes it, and the 默认 mark of the template table, both after
    // trimming.
    t.isDefault = isDefault == QLatin1String("1") || isDefault == QStringLiteral("默认");
    t.imgBytes = rows.value(QStringLiteral("Img_Bytes")).toByteArray();
    const QVariant ini = rows.value(QStringLiteral("Ini_Text"));
    // Tells a null Ini_Text (no layout file) apart from an empty one.
    t.hasIniText = !ini.isNull();
    t.iniText = ini.toString();
    return t;
}

QVector<PackagePrintItem> TemplatePackage::printItems(const QVariant &id)
{
    open();
    // The id is bound as given, so callers pass PackageTemplate::id unchanged. One bad row fails
    // the whole read; no partial list is returned.
    RowSet rows = m_db.openQuery(QStringLiteral("select * from _ckControl where checktypeid=?"), {id});
    QVector<PackagePrintItem> items;
    items.reserve(rows.recordCount());
    for (rows.first(); !rows.eof(); rows.next()) {
        const std::optional<PackagePrintItem> item = printItemFromRow(rows);
        if (!item)
            throw DbError(QStringLiteral("print item with a number column that is not a number"));
        items.append(*item);
    }
    return items;
}

void TemplatePackage::addTemplate(const PackageTemplate &t, const QVector<PackagePrintItem> &items)
{
    open();
    // Removing the old copy, choosing the key and inserting all share this transaction, so a
    // thrown error leaves the package as it was.
    Database::Transaction tx(m_db);

    // The older copy of this template goes, with its print items unless
    // another template of the package shares its key.
    const RowSet old = m_db.openQuery(QStringLiteral("select checktypeid from _ckTypeTable where typename=?"),
                                      {t.typeName});
    // An old row's items stay when another template of a different typename has the same
    // checktypeid, since they may belong to it.
    for (const QVariant &oldId : old.columnTexts(0))
        m_db.execCommand(QStringLiteral("delete from _ckControl where checktypeid=? and not exists"
                                        " (select 1 from _ckTypeTable where checktypeid=? and typename<>?)"),
                         {oldId, oldId, t.typeName});
    m_db.execCommand(QStringLiteral("delete from _ckTypeTable where typename=?"), {t.typeName});

    // Packages gather templates from several computers, whose numbers may
    // meet: a key already taken would mix two templates' print items.
    QVariant key = t.id;
    // The key is counted in both tables after the old copy is gone, so a template written again
    // under its own id keeps that id, while stray items left with the id count as taken.
    const int taken = m_db.scalar(QStringLiteral("select (select count(*) from _ckTypeTable where checktypeid=?)"
                                                 " + (select count(*) from _ckControl where checktypeid=?)"),
                                  {key, key}).toInt();
    // Example: templates keyed 3 and 7, items keyed up to 9, and t.id 7 held by another template
    // give the key max(7, 9) + 1 = 10.
    if (taken > 0)
        key = m_db.scalar(QStringLiteral("select max(ifnull(a,0), ifnull(b,0)) + 1 from"
                                         " (select max(checktypeid) as a from _ckTypeTable),"
                                         " (select max(checktypeid) as b from _ckControl)")).toInt();

    // Every added template is stored enabled; IsDefault is written as "1" or "0", and a missing
    // layout as NULL.
    m_db.execCommand(
        QStringLiteral("insert into _ckTypeTable (checktypeid,typename,TypeDescribe,xmove,ymove,theight,twidth,"
                       "hvPrint,ImgFile,visiable,CheckBoxs,ShowOrd,IsDefault,Img_Bytes,Ini_Text)"
                       " values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {key, t.typeName, t.typeDescribe, t.xMove, t.yMove, t.tHeight, t.tWidth, t.hvPrint, t.imgFile,
         QStringLiteral("启用"), t.checkBoxs, t.showOrd,
         t.isDefault ? QStringLiteral("1") : QStringLiteral("0"), t.imgBytes,
         t.hasIniText ? QVariant(t.iniText) : QVariant()});
    const ColumnTable<PackagePrintItem> &columns = printItemColumns(kItemTable);
    // The insert statement is built once and run per item; the loop copies each item so templateId
    // takes the final key without changing the caller's vector.
    Database::Statement insert(m_db, columns.insertStatement());
    for (PackagePrintItem item : items) {
        item.templateId = key;
        insert.exec(columns.values(item));
    }
    tx.commit();
}

} // namespace kdd
