/*
 * Gathers one template into a package: its database row, its picture bytes, its layout INI text
 * when its kind has one, and its print items. aExportACheck runs these steps in order and returns
 * at the first missing or invalid part with a status and a reason. The package therefore gets a
 * template only after every part has been read and checked, and a database error at any step
 * becomes Failed.
 */
#include "PackageExport.h"

#include "BillKinds.h"
#include "PackageImport.h"
#include "TemplateAdmin.h"
#include "core/storage/Database.h"
#include "core/util/IniFile.h"
#include "core/util/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

namespace kdd {

std::optional<PackageTemplate> TemplateExporter::aLoadDBCheckInfo(const QString &typeName)
{
    const QString name = typeName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const RowSet rows = m_db.openQuery(QStringLiteral("select * from CKTypeTable where typename=?"), {name});
    if (rows.isEmpty())
        return std::nullopt;
    PackageTemplate t;
    t.id = rows.integer(QStringLiteral("CheckTypeID"));
    t.typeName = rows.text(QStringLiteral("TypeName"));
    t.typeDescribe = rows.text(QStringLiteral("TypeDescribe"));
    t.xMove = rows.value(QStringLiteral("XMove"));
    t.yMove = rows.value(QStringLiteral("YMove"));
    t.tHeight = rows.value(QStringLiteral("THeight"));
    t.tWidth = rows.value(QStringLiteral("TWidth"));
    t.hvPrint = rows.value(QStringLiteral("HVPrint"));
    t.showOrd = rows.value(QStringLiteral("ShowOrd"));
    t.imgFile = rows.text(QStringLiteral("ImgFile"));
    t.checkBoxs = rows.text(QStringLiteral("CheckBoxs"));
    const QString isDefault = rows.text(QStringLiteral("IsDefault")).trimmed();
    // After trimming, both "1" and the admin's default mark count as default; empty or any other
    // text does not.
    t.isDefault = isDefault == QLatin1String("1") || isDefault == TemplateAdmin::DefaultMark;
    return t;
}

QByteArray TemplateExporter::aExportImgField(const PackageTemplate &t)
{
    // Every failure here gives empty bytes, which aExportACheck cannot tell from an empty file, so
    // all of them become NoPicture.
    const QString path = TemplateAdmin::picturePath(m_folder, t.imgFile);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QVector<PackagePrintItem> TemplateExporter::printItemsOf(int number)
{
    RowSet rows = m_db.openQuery(QStringLiteral("select * from ckControl where checktypeid=?"), {number});
    QVector<PackagePrintItem> items;
    items.reserve(rows.recordCount());
    // One row with a bad number column aborts the whole template. The throw becomes Failed in
    // aExportACheck before addTemplate runs, so neither the row nor any items reach the package.
    for (rows.first(); !rows.eof(); rows.next()) {
        const std::optional<PackagePrintItem> item = printItemFromRow(rows);
        if (!item)
            throw DbError(QStringLiteral("print item %1 holds a number column that is not a number")
                              .arg(rows.text(QStringLiteral("CtlName"))));
        items.append(*item);
    }
    return items;
}

QStringList TemplateExporter::templateNames(Database &db)
{
    // columnTexts(1) takes the second selected column, typename.
    return db.openQuery(QStringLiteral("select checktypeid,typename from ckTypeTable")).columnTexts(1);
}

ExportOutcome TemplateExporter::aExportACheck(const QString &typeName, TemplatePackage &package)
{
    ExportOutcome out;
    out.typeName = typeName.trimmed();
    if (out.typeName.isEmpty()) {
        out.status = ExportOutcome::Status::EmptyName;
        return out;
    }
    const auto fail = [&out](ExportOutcome::Status status, const QString &why) {
        out.status = status;
        out.reason = why;
        return out;
    };
    try {
        std::optional<PackageTemplate> t = aLoadDBCheckInfo(out.typeName);
        if (!t)
            return fail(ExportOutcome::Status::NoTemplate, QStringLiteral("no such template"));
        out.typeName = t->typeName;

        t->imgBytes = aExportImgField(*t);
        if (t->imgBytes.isEmpty())
            return fail(ExportOutcome::Status::NoPicture, QStringLiteral("picture missing: ") + t->imgFile);
        // This is the same JPEG check the importer applies, so a package never carries a picture
        // an import would refuse.
        if (!TemplateImporter::isJpegPicture(t->imgBytes))
            return fail(ExportOutcome::Status::PictureNotJpeg, QStringLiteral("picture is not a JPEG: ") + t->imgFile);

        // aExportIniField: kinds without a code have no INI file to carry.
        const QString iniName = templateIniName(t->typeName, t->id.toInt());
        if (!iniName.isEmpty()) {
            // The layout is looked up in the config folder under the name built from the type name
            // and this database's number.
            const QString ini = m_folder.configFile(iniName);
            if (!QFileInfo(ini).isFile())
                return fail(ExportOutcome::Status::NoLayout, QStringLiteral("layout file missing: ") + iniName);
            t->iniText = IniFile(ini).text();
            t->hasIniText = true;
        }

        // aExportCheckInfo and aExportControls, in one transaction.
        package.addTemplate(*t, printItemsOf(t->id.toInt()));
    } catch (const DbError &e) {
        return fail(ExportOutcome::Status::Failed, e.message());
    }
    out.status = ExportOutcome::Status::Exported;
    return out;
}

} // namespace kdd
