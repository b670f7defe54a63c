#include "PackageImport.h"

#include "BillKinds.h"
#include "TemplateAdmin.h"
#include "core/storage/Database.h"
#include "core/util/AtomicFile.h"
#include "core/util/IniFile.h"
#include "core/util/Log.h"
#include "core/util/ProgramFolder.h"
#include "core/util/StagedFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace kdd {

namespace {

const QString kDefaultPicture = QStringLiteral("dhd_default.jpg");
// The settings row an import keeps while its files are not yet in place:
// committed with the template's rows, removed once the files are moved.
const QString kPendingImport = QStringLiteral("PackageImportPending");

// The program's own pictures in Image/: a template picture never takes
// their place, whatever the package calls it.
bool isProgramPicture(const QString &name)
{
    static const QStringList names = {QStringLiteral("epr_boot.jpg"), QStringLiteral("main_bg.jpg"),
                                      QStringLiteral("exZX.jpg"),     QStringLiteral("exHX.jpg"),
                                      QStringLiteral("positionExp.jpg"), QStringLiteral("kddprint.png")};
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

QVariant orDefault(const QVariant &v, int fallback)
{
    return v.isNull() ? QVariant(fallback) : v;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QString TemplateImporter::getTypeCodeByTypeName(const QString &kind)
{
    const BillKind *k = findBillKind(kind);
    return k ? k->code : QString();
}

int TemplateImporter::getMinCheckTypeID(const QString &kind)
{
    const BillKind *k = findBillKind(kind);
    return k ? k->firstNumber : -1;
}

bool TemplateImporter::isJpegPicture(const QByteArray &bytes)
{
    if (!bytes.startsWith("\xFF\xD8\xFF"))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    reader.setDecideFormatFromContent(false);
    return !reader.read().isNull();
}

ImportOutcome TemplateImporter::aDoImportBill(const QString &typeName)
{
    ImportOutcome out;
    out.typeName = typeName.trimmed();
    const auto fail = [&out](const QString &why) {
        out.status = ImportOutcome::Status::Failed;
        out.reason = why;
        return out;
    };

    // Everything the template needs is read and checked before the first
    // write: a package is outside input.
    if (out.typeName.isEmpty())
        return fail(QStringLiteral("单据名称为空。"));
    std::optional<PackageTemplate> t;
    QVector<PackagePrintItem> items;
    try {
        t = m_package.aLoadPackageCheckInfo(out.typeName);
        if (!t) {
            out.status = ImportOutcome::Status::NotInPackage;
            out.reason = QStringLiteral("票据包中找不到这个单据。");
            return out;
        }
        items = m_package.printItems(t->id);
    } catch (const DbError &e) {
        return fail(QStringLiteral("票据包中这个单据的数据有误（%1）。").arg(e.message()));
    }
    // A name the package keeps with blanks around it is stored as the
    // seller sees it in the list.
    t->typeName = t->typeName.trimmed();
    out.typeName = t->typeName;
    const QString kind = billKindOf(t->typeName);
    if (kind.isEmpty())
        return fail(QStringLiteral("单据名称中没有票据种类（应为“快递单(名称)”的形式）。"));
    const QString code = getTypeCodeByTypeName(kind);
    const QString picture = TemplateAdmin::picturePath(m_folder, t->imgFile);
    // A name like the program's own temporary files would be taken for a
    // leftover and removed at the next start.
    if (picture.isEmpty() || isInterruptedWrite(QFileInfo(picture).fileName()))
        return fail(QStringLiteral("单据图片的文件名无效：%1").arg(t->imgFile));
    if (!isJpegPicture(t->imgBytes))
        return fail(QStringLiteral("单据图片不是有效的 JPEG 图片。"));

    StagedFiles files(m_folder.configDir());
    try {
        Database::Transaction tx(m_db);

        // A template of the same TypeName is replaced and its number kept.
        const RowSet existing = m_db.openQuery(
            QStringLiteral("select checktypeid, IsDefault from ckTypeTable where typename=?"), {t->typeName});
        int number = 0;
        bool wasDefault = false;
        if (!existing.isEmpty()) {
            number = existing.integer(QStringLiteral("checktypeid"));
            for (int r = 0; r < existing.recordCount(); ++r)
                wasDefault = wasDefault || existing.at(r, 1).toString().trimmed() == TemplateAdmin::DefaultMark;
            m_db.execCommand(QStringLiteral("delete from ckControl where checktypeid in"
                                            " (select checktypeid from ckTypeTable where typename=?)"),
                             {t->typeName});
            m_db.execCommand(QStringLiteral("delete from ckTypeTable where typename=?"), {t->typeName});
            out.replaced = true;
        } else {
            if (code.isEmpty())
                return fail(QStringLiteral("不能导入“%1”这种票据。").arg(kind));
            number = newNumber(kind);
        }

        const QString imgFile = pictureName(QFileInfo(picture).fileName(), t->imgBytes, number);
        // The default template stays the default one when a package brings
        // it again, and the package's default becomes the default where
        // there is none; otherwise the package's flag is kept as "1" or "0".
        QString isDefault = t->isDefault ? QStringLiteral("1") : QStringLiteral("0");
        if (wasDefault || (t->isDefault && kind == kWaybillKind && !hasDefaultWaybillTemplate())) {
            isDefault = TemplateAdmin::DefaultMark;
            out.madeDefault = !wasDefault;
        }
        aInsertCheckType(number, *t, imgFile, isDefault);
        aInsertControls(number, items);

        // aBuildImageFile, aBuildIniFile: written under temporary names now
        // and moved into place once the rows are in; the layout travels
        // under the template's number in this database.
        if (!files.stage(m_folder.imageFile(imgFile), t->imgBytes))
            throw DbError(QStringLiteral("picture could not be written: ") + imgFile);
        if (!code.isEmpty()) {
            const QString ini = m_folder.configFile(code + QString::number(number) + QStringLiteral(".ini"));
            if (!files.stage(ini, IniFile::encode(t->iniText, IniFile::Encoding::Utf8)))
                throw DbError(QStringLiteral("layout file could not be written: ") + ini);
        }
        if (!files.writeJournal())
            throw DbError(QStringLiteral("import journal could not be written"));
        m_db.execCommand(QStringLiteral("insert into configtable (cname, cvalue) values (?, ?)"),
                         {kPendingImport, files.token()});
        observe(Step::FilesStaged);
        tx.commit();
        observe(Step::RowsCommitted);
        out.status = ImportOutcome::Status::Imported;
        out.number = number;
        out.imgFile = imgFile;
    } catch (const DbError &e) {
        qCWarning(lcFiles).noquote() << "template import failed:" << e.message();
        return fail(QStringLiteral("写入数据库或文件失败（%1）。").arg(e.message()));
    }

    // The rows are in: the files follow. What cannot be finished now is
    // finished at the next start, from the journal.
    if (!files.moveIntoPlace()) {
        qCWarning(lcFiles).noquote() << "imported template's files left for the next start:" << out.typeName;
        return out;
    }
    try {
        m_db.execCommand(QStringLiteral("delete from configtable where cname=? and cvalue=?"),
                         {kPendingImport, files.token()});
        files.finish();
    } catch (const DbError &e) {
        qCWarning(lcFiles).noquote() << "import mark not removed, settled at the next start:" << e.message();
    }
    return out;
}

int TemplateImporter::recoverInterrupted(Database &db, const ProgramFolder &folder)
{
    return StagedFiles::recover(
        folder.configDir(), {folder.configDir(), folder.imageDir()},
        [&db](const QString &token) {
            return db.scalar(QStringLiteral("select count(*) from configtable where cname=? and cvalue=?"),
                             {kPendingImport, token}).toInt() > 0;
        },
        [&db](const QString &token) {
            db.execCommand(QStringLiteral("delete from configtable where cname=? and cvalue=?"),
                           {kPendingImport, token});
        });
}

bool TemplateImporter::hasDefaultWaybillTemplate()
{
    return m_db.scalar(QStringLiteral("select count(*) from ckTypeTable where trim(IsDefault)=? and typename like ?"),
                       {TemplateAdmin::DefaultMark, kWaybillKind + QLatin1Char('%')}).toInt() > 0;
}

int TemplateImporter::newNumber(const QString &kind)
{
    const int max = m_db.scalar(QStringLiteral("select max(checktypeid) as maxid from cktypetable"
                                               " where (typename like ? or typename like ? )"),
                                {kind + QStringLiteral("(%"), kind + QStringLiteral("（%")}).toInt();
    int number = max > 0 ? max + 1 : getMinCheckTypeID(kind);
    // A number held by a template of another name, or by print items left
    // without a template, would mix two templates.
    while (numberInUse(number))
        ++number;
    return number;
}

bool TemplateImporter::numberInUse(int number)
{
    return m_db.scalar(QStringLiteral("select (select count(*) from CKTypeTable where CheckTypeID=?)"
                                      " + (select count(*) from ckControl where CheckTypeID=?)"),
                       {number, number}).toInt() > 0;
}

bool TemplateImporter::pictureNamedByOthers(const QString &name, int number)
{
    return m_db.scalar(QStringLiteral("select count(*) from CKTypeTable where CheckTypeID<>? and"
                                      " (lower(trim(ImgFile))=lower(?)"
                                      " or (lower(?)=lower(?) and trim(ifnull(ImgFile,''))=''))"),
                       {number, name, name, kDefaultPicture}).toInt() > 0;
}

QString TemplateImporter::pictureName(const QString &imgFile, const QByteArray &bytes, int number)
{
    const auto fits = [&](const QString &name) {
        if (isProgramPicture(name))
            return false;
        const QString path = m_folder.imageFile(name);
        return !QFileInfo::exists(path) || fileBytes(path) == bytes || !pictureNamedByOthers(name, number);
    };
    if (fits(imgFile))
        return imgFile;
    // Another template shows a different picture under this name: this
    // one gets a name of its own rather than replacing that picture.
    const QFileInfo info(imgFile);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int i = 1;; ++i) {
        const QString name = info.completeBaseName() + QLatin1Char('_') + QString::number(number)
                             + (i > 1 ? QLatin1Char('_') + QString::number(i) : QString()) + suffix;
        if (fits(name))
            return name;
    }
}

void TemplateImporter::aInsertCheckType(int number, const PackageTemplate &t, const QString &imgFile,
                                        const QString &isDefault)
{
    m_db.execCommand(
        QStringLiteral("insert into ckTypeTable (checktypeid,typename,TypeDescribe,xmove,ymove,theight,twidth,"
                       "hvPrint,ImgFile,visiable,CheckBoxs,ShowOrd,IsDefault) values(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {number, t.typeName, t.typeDescribe, orDefault(t.xMove, 0), orDefault(t.yMove, 0),
         orDefault(t.tHeight, 420), orDefault(t.tWidth, 780), orDefault(t.hvPrint, 0), imgFile,
         TemplateAdmin::Enabled, t.checkBoxs, orDefault(t.showOrd, 0), isDefault});
}

void TemplateImporter::aInsertControls(int number, const QVector<PackagePrintItem> &items)
{
    const ColumnTable<PackagePrintItem> &columns = printItemColumns(QStringLiteral("ckControl"));
    Database::Statement insert(m_db, columns.insertStatement());
    for (PackagePrintItem item : items) {
        item.templateId = number;
        insert.exec(columns.values(item));
    }
}

} // namespace kdd
