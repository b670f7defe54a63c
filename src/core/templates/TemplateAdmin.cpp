/*
 * Works on the CKTypeTable and ckcontrol tables through the shared Database: it lists templates,
 * switches their Visiable text, moves the default mark and deletes a template. Each change that
 * touches several rows runs inside a Database::Transaction, so a thrown DbError leaves the tables
 * as they were. Deleting takes three steps. deletionTarget reads the row, deleteRows removes the
 * rows, and deleteFiles, called afterwards, removes the picture in Image/ and the layout file, so
 * the deleted row no longer counts when the picture's other users are counted.
 */
#include "TemplateAdmin.h"

#include "BillKinds.h"
#include "core/storage/Database.h"
#include "core/util/Log.h"
#include "core/util/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kdd {

namespace {

const QString kDefaultPicture = QStringLiteral("dhd_default.jpg");

} // namespace

QVector<TemplateListRow> TemplateAdmin::list(bool visibleOnly)
{
    // Columns come back under Chinese aliases, and the reads below pick them by those aliases, so
    // an alias changed here must change there too; the two texts differ only in the where clause.
    const QString sql = visibleOnly
        ? QStringLiteral("SELECT CheckTypeID as 编号, TypeName as 单据种类, Visiable as 是否出现在列表中,isdefault as 默认"
                         "  FROM CKTypeTable where visiable=? order by TypeName collate GBK")
        : QStringLiteral("SELECT CheckTypeID as 编号, TypeName as 单据种类, Visiable as 是否出现在列表中,isdefault as 默认"
                         " FROM CKTypeTable order by TypeName collate GBK");
    RowSet rows = m_db.openQuery(sql, visibleOnly ? QVariantList{Enabled} : QVariantList{});
    QVector<TemplateListRow> out;
    out.reserve(rows.recordCount());
    for (rows.first(); !rows.eof(); rows.next())
        out.append({rows.integer(QStringLiteral("编号")), rows.text(QStringLiteral("单据种类")),
                    rows.text(QStringLiteral("是否出现在列表中")), rows.text(QStringLiteral("默认"))});
    return out;
}

void TemplateAdmin::setVisible(const QList<int> &ids, bool visible)
{
    // Ids that match no template change nothing and raise no error; the updates commit together or
    // not at all.
    Database::Transaction transaction(m_db);
    for (int id : ids)
        m_db.execCommand(QStringLiteral("update CkTypeTable set visiable=? where checktypeid=?"),
                         {visible ? Enabled : Hidden, id});
    transaction.commit();
}

bool TemplateAdmin::setDefault(int id)
{
    // Clearing every mark and setting the new one go together: a failure
    // or a template that has gone meanwhile leaves the old default.
    Database::Transaction transaction(m_db);
    m_db.execCommand(QStringLiteral("update cktypetable set IsDefault=0"));
    const int changed = m_db.execCommand(
        QStringLiteral("update cktypetable set IsDefault=?,visiable=? where checktypeid=?"), {DefaultMark, Enabled, id});
    // changed counts the rows the second update matched; 0 means the id is unknown, and throwing
    // instead of committing also undoes the clearing of every mark above.
    if (changed < 1)
        throw DbError(QStringLiteral("no template %1").arg(id));   // the transaction rolls back
    transaction.commit();
    return true;
}

std::optional<TemplateDeletion> TemplateAdmin::deletionTarget(int id)
{
    RowSet rows = m_db.openQuery(QStringLiteral("select * from  ckTypeTable where CheckTypeID=?"), {id});
    // An unknown id gives nullopt rather than an error, so a template that has gone meanwhile is
    // told apart from a failed query.
    if (rows.isEmpty())
        return std::nullopt;
    TemplateDeletion target;
    target.id = id;
    target.typeName = rows.text(QStringLiteral("TypeName"));
    target.imgFile = rows.text(QStringLiteral("ImgFile"));
    target.iniName = templateIniName(target.typeName, id);
    return target;
}

void TemplateAdmin::deleteRows(int id)
{
    Database::Transaction transaction(m_db);
    m_db.execCommand(QStringLiteral("delete from ckcontrol where checktypeid=?"), {id});
    m_db.execCommand(QStringLiteral("delete from ckTypeTable where checktypeid=?"), {id});
    transaction.commit();
}

QString TemplateAdmin::picturePath(const ProgramFolder &folder, const QString &imgFile)
{
    const QString name = imgFile.trimmed();
    // Only a bare file name is accepted: separators, a drive colon, NUL and the dot names are
    // refused before any path is built.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return {};
    const QString dir = QDir::cleanPath(QDir(folder.imageDir()).absolutePath());
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name);
    // A second guard: the cleaned path's folder must be the Image folder itself, e.g. "a.jpg"
    // gives <Image>/a.jpg, whose folder is <Image>; anything that cleans to another folder returns
    // empty.
    if (QFileInfo(path).absolutePath() != dir)
        return {};
    return path;
}

bool TemplateAdmin::pictureInUse(const QString &imgFile)
{
    // File names compare without regard to case or surrounding blanks; an
    // empty ImgFile shows the default picture.
    const QString name = imgFile.trimmed();
    // The second clause counts templates with a blank or null ImgFile, but only when the name
    // asked about is the default picture: e.g. " DHD_Default.JPG " trims and lowers to
    // dhd_default.jpg, so any template showing the default picture keeps that file.
    const QVariant used = m_db.scalar(
        QStringLiteral("select count(*) from CKTypeTable where lower(trim(ImgFile))=lower(?)"
                       " or (lower(?)=lower(?) and trim(ifnull(ImgFile,''))='')"),
        {name, name, kDefaultPicture});
    return used.toInt() > 0;
}

TemplateFilesResult TemplateAdmin::deleteFiles(const ProgramFolder &folder, const TemplateDeletion &target)
{
    TemplateFilesResult result;
    const QString picture = picturePath(folder, target.imgFile);
    if (picture.isEmpty()) {
        // An empty path for a non-blank name means picturePath refused it; a blank name is the
        // default picture and is neither refused nor removed.
        result.pictureRefused = !target.imgFile.trimmed().isEmpty();
    } else {
        // Starts as shared so that a failed count keeps the picture; only a successful count of
        // zero lets it be removed.
        bool shared = true;
        try {
            shared = pictureInUse(target.imgFile);
        } catch (const DbError &e) {
            // Unknown: keep the picture.
            qCWarning(lcDb).noquote() << "template picture kept, its use is unknown:" << e.message();
        }
        result.pictureShared = shared;
        if (!shared)
            result.pictureRemoved = QFile::remove(picture);
    }
    // The layout file is tried whatever happened to the picture; QFile::remove returns false for a
    // missing file, which is then reported as not removed.
    if (!target.iniName.isEmpty())
        result.layoutRemoved = QFile::remove(folder.configFile(target.iniName));
    return result;
}

} // namespace kdd
