/*
 * Reads template rows from CKTypeTable, their print items from ckcontrol and labels from NameDict,
 * each call running one fresh query through the shared Database. Lookups that may fail quietly
 * catch DbError and return an empty value, nullopt or the caller's fallback, while templateRow,
 * printItem and printItems let it propagate. List queries go through firstColumn, and printItemOf
 * fills PrintItemRow the same way for single and full reads.
 */
#include "TemplateStore.h"

#include "BillKinds.h"
#include "core/storage/Database.h"
#include "core/storage/StationOffsets.h"
#include "core/util/TextUtils.h"

namespace kdd {

QString TemplateRow::pictureFileName() const
{
    // An empty ImgFile falls back to the shared default picture, so a caller always gets a file
    // name to open.
    return imgFile.isEmpty() ? QStringLiteral("dhd_default.jpg") : imgFile;
}

DefaultTemplateLookup TemplateStore::getDefaultDHDID()
{
    DefaultTemplateLookup result;
    try {
        // TypeName must start with the waybill word and IsDefault is compared trimmed; only the
        // first row read counts, and without one the status stays NoneSet from the struct's
        // default.
        const RowSet rows = m_db.openQuery(QStringLiteral(
            "Select CheckTypeID From ckTypeTable Where trim(IsDefault)='默认' and typename like '快递单%'"));
        if (!rows.eof()) {
            result.id = rows.integer(QStringLiteral("CheckTypeID"));
            result.status = DefaultTemplateLookup::Status::Found;
        }
    } catch (const DbError &) {
        result.status = DefaultTemplateLookup::Status::DatabaseError;
    }
    return result;
}

QString TemplateStore::getDefaultNameById(int id)
{
    try {
        const RowSet rows = m_db.openQuery(
            QStringLiteral("select TypeDescribe from CKTypeTable where CheckTypeID=?"), {id});
        return rows.text(QStringLiteral("TypeDescribe"));
    } catch (const DbError &) {
        return {};
    }
}

int TemplateStore::getCheckTypeIDByDescribe(const QString &describe, int current)
{
    try {
        // Unlike getDefaultDHDID, TypeName only has to contain the waybill word somewhere;
        // describe is compared as passed against the trimmed TypeDescribe, and a DbError falls
        // through to returning current.
        const RowSet rows = m_db.openQuery(
            QStringLiteral("select CheckTypeID from CKTypeTable Where ltrim(rtrim(typedescribe))=? "
                           "and typename like '%快递单%'"),
            {describe});
        if (!rows.eof())
            return rows.integer(QStringLiteral("CheckTypeID"));
    } catch (const DbError &) {
    }
    return current;
}

QString TemplateStore::getHXPaperIn(int id)
{
    try {
        const RowSet rows = m_db.openQuery(
            QStringLiteral("Select HVPrint From ckTypeTable where checkTypeid=?"), {id});
        return rows.text(QStringLiteral("HVPrint"));
    } catch (const DbError &) {
        return {};
    }
}

std::optional<TemplateRow> TemplateStore::templateRow(int id)
{
    // No try here: a DbError reaches the caller.
    const RowSet rows = m_db.openQuery(QStringLiteral("select * from CKTypeTable where CheckTypeID=?"), {id});
    if (rows.eof())
        return std::nullopt;
    TemplateRow row;
    row.id = rows.integer(QStringLiteral("CheckTypeID"));
    row.typeName = rows.text(QStringLiteral("TypeName"));
    row.typeDescribe = rows.text(QStringLiteral("TypeDescribe"));
    row.xMove = rows.integer(QStringLiteral("XMove"));
    row.yMove = rows.integer(QStringLiteral("YMove"));
    // The stored offsets pass through StationOffsets::apply before being kept, so xMove and yMove
    // hold what that step leaves.
    StationOffsets::apply(m_db, row.id, row.xMove, row.yMove);
    row.tHeight = rows.integer(QStringLiteral("THeight"));
    row.tWidth = rows.integer(QStringLiteral("TWidth"));
    row.hvPrint = rows.text(QStringLiteral("HVPrint"));
    row.imgFile = rows.text(QStringLiteral("ImgFile"));
    row.visiable = rows.text(QStringLiteral("Visiable"));
    row.checkBoxs = rows.text(QStringLiteral("CheckBoxs"));
    row.isDefault = rows.text(QStringLiteral("IsDefault"));
    return row;
}

std::optional<QString> TemplateStore::checkBoxs(int id)
{
    try {
        const RowSet rows = m_db.openQuery(
            QStringLiteral("Select CheckBoxs From CKTypeTable where CheckTypeId=?"), {id});
        if (rows.eof())
            return std::nullopt;
        return rows.text(QStringLiteral("CheckBoxs"));
    } catch (const DbError &) {
        return std::nullopt;
    }
}

namespace {

// Reads the row the RowSet currently stands on; the positions go through number() so fractional
// tenths of a millimetre survive.
PrintItemRow printItemOf(const RowSet &rows)
{
    PrintItemRow row;
    row.ctlName = rows.text(QStringLiteral("CtlName"));
    row.ctlX = rows.number(QStringLiteral("CtlX"));
    row.ctlY = rows.number(QStringLiteral("CtlY"));
    row.fontName = rows.text(QStringLiteral("CtlFontName"));
    row.fontSize = rows.integer(QStringLiteral("CtlFontSize"));
    row.fontColor = rows.text(QStringLiteral("CtlFontColor"));
    row.bold = rows.integer(QStringLiteral("Bold"));
    row.italic = rows.integer(QStringLiteral("Italic"));
    row.underline = rows.integer(QStringLiteral("UnderLine"));
    row.fitParam = rows.text(QStringLiteral("FitParam"));
    row.breakNum = rows.text(QStringLiteral("BreakNum"));
    row.breakFontSize = rows.integer(QStringLiteral("BreakFontSize"));
    return row;
}

} // namespace

std::optional<PrintItemRow> TemplateStore::printItem(int id, const QString &itemName)
{
    const RowSet rows = m_db.openQuery(
        QStringLiteral("select * from ckcontrol where CheckTypeID=? and CtlName=? collate nocase"), {id, itemName});
    if (rows.eof())
        return std::nullopt;
    return printItemOf(rows);
}

QList<PrintItemRow> TemplateStore::printItems(int id)
{
    // rowid order keeps the items in the order they were stored; recordCount only sizes the
    // reservation.
    RowSet rows = m_db.openQuery(QStringLiteral("select * from ckcontrol where CheckTypeID=? order by rowid"), {id});
    QList<PrintItemRow> out;
    out.reserve(rows.recordCount());
    for (rows.first(); !rows.eof(); rows.next())
        out.append(printItemOf(rows));
    return out;
}

QStringList TemplateStore::firstColumn(const QString &sql, const QVariantList &params)
{
    QStringList values;
    try {
        // A failure leaves the list empty, so a caller cannot tell an error from a query without
        // rows.
        values = m_db.openQuery(sql, params).columnTexts();
    } catch (const DbError &) {
        values.clear();
    }
    return values;
}

QStringList TemplateStore::loadTypeNameList(const QString &kind)
{
    // Two patterns accept either parenthesis after kind: kind "快递单" matches both "快递单(…" and
    // "快递单（…". DISTINCT covers the pair with checktypeid, so two templates sharing a description
    // are not merged.
    return firstColumn(QStringLiteral("Select distinct TypeDescribe,checktypeid from CKTypeTable "
                                      "where Visiable='启用' and (TypeName like ? or TypeName like ?) "
                                      "order by TypeDescribe collate GBK"),
                       {kind + QStringLiteral("(%"), kind + QStringLiteral("（%")});
}

QStringList TemplateStore::designTypeNameList()
{
    return firstColumn(QStringLiteral("Select distinct TypeDescribe,checktypeid from CKTypeTable "
                                      "where Visiable='启用' and TypeName like '快递单(%' order by TypeDescribe collate GBK"),
                       {});
}

QStringList TemplateStore::nameDictControlNames()
{
    return firstColumn(QStringLiteral("select CtlName from namedict"), {});
}

QStringList TemplateStore::ALoadCheckItems()
{
    return firstColumn(QStringLiteral("select CtlLabel from NameDict where CheckTypeName=? order by ShowOrd"),
                       {kWaybillKind});
}

QString TemplateStore::controlNameForLabel(const QString &label)
{
    // The label is trimmed here and the stored label in SQL, so blanks around either side do not
    // matter; with several matches the first is used.
    const QStringList names = firstColumn(
        QStringLiteral("select CtlName from NameDict where trim(CtlLabel)=? and CheckTypeName=?"),
        {trimBlanks(label), kWaybillKind});
    return names.isEmpty() ? QString() : names.first();
}

QStringList tickOptionCaptions(const QString &checkBoxs)
{
    return splitText(trimBlanks(checkBoxs), QStringLiteral(","));
}

} // namespace kdd
