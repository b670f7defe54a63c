/*
 * Turns the design-mode settings panel into a ckControl row and writes it: the item's row is
 * updated first, and a whole row is inserted only when none matched. fromPanel applies the storing
 * rules, positionValue decides how a position is bound, and store builds both statements from the
 * ckControl column table that printItemColumns gives. hasPrintSettings lets callers skip items
 * that never print.
 */
#include "PrintItemSettings.h"

#include "TemplatePackage.h"
#include "core/storage/Database.h"
#include "core/util/TextUtils.h"

#include <cmath>

namespace kdd {

bool PrintItemSettings::hasPrintSettings(const QString &controlName)
{
    static const QStringList noSettings = {QStringLiteral("SELDATE"), QStringLiteral("ZDZYYYQC"),
                                           QStringLiteral("ZDPJBH"), QStringLiteral("SHPSKR"),
                                           QStringLiteral("SHPHKR")};
    // The name is upper-cased before the lookup, so the names match in any letter case.
    return !noSettings.contains(controlName.toUpper());
}

std::optional<PrintItemRow> PrintItemSettings::load(int templateId, const QString &controlName)
{
    return TemplateStore(m_db).printItem(templateId, controlName);
}

PrintItemValues PrintItemSettings::fromPanel(const PrintPanelValues &panel)
{
    PrintItemValues v;
    v.ctlX = panel.ctlX;
    v.ctlY = panel.ctlY;
    // A font name that is not blank is kept exactly as typed, untrimmed.
    v.fontName = trimBlanks(panel.fontName).isEmpty() ? QStringLiteral("宋体") : panel.fontName;
    v.fontSize = panel.fontSize;
    v.bold = panel.bold ? 1 : 0;
    v.italic = panel.italic ? 1 : 0;
    v.underline = panel.underline ? 1 : 0;
    // With wrapping off, the wrap count and break size the panel still holds are dropped; for
    // example, wrapNum 20 is not stored.
    if (panel.wordBreak) {
        v.breakFontSize = panel.breakFontSize;
        v.breakNum = QString::number(panel.wrapNum);
    } else {
        v.breakFontSize = 0;
        v.breakNum = QStringLiteral("");
    }
    v.fitParam = panel.fitPrint ? QString::number(panel.fitParam) : QStringLiteral("");
    return v;
}

QVariant PrintItemSettings::positionValue(double tenths)
{
    // A whole finite value such as 125.0 binds as the integer 125. Values like 125.5, NaN or
    // infinity bind unchanged as doubles.
    if (std::isfinite(tenths) && tenths == std::floor(tenths))
        return QVariant(qint64(tenths));
    return QVariant(tenths);
}

PrintItemStoreResult PrintItemSettings::store(int templateId, const QString &controlName, const QString &label,
                                              const PrintItemValues &values)
{
    PackagePrintItem row;
    row.templateId = templateId;
    // Upper-casing here and in the where parameters lets the update find the row whatever case the
    // caller gives.
    row.ctlName = controlName.toUpper();
    row.ctlCName = label;
    row.ctlX = positionValue(values.ctlX);
    row.ctlY = positionValue(values.ctlY);
    row.fontName = values.fontName;
    row.fontSize = values.fontSize;
    row.breakFontSize = values.breakFontSize;
    row.bold = values.bold;
    row.italic = values.italic;
    row.underline = values.underline;
    row.fitParam = values.fitParam;
    row.breakNum = values.breakNum;

    // One column list gives both statements: the update writes what the
    // panel shows, the insert the whole row. Null texts bind as empty texts,
    // as the delivered rows hold them.
    const ColumnTable<PackagePrintItem> &columns = printItemColumns(QStringLiteral("ckControl"));
    const ColumnTable<PackagePrintItem> panel = columns.only(
        {QStringLiteral("CtlX"), QStringLiteral("CtlY"), QStringLiteral("CtlFontName"), QStringLiteral("CtlFontSize"),
         QStringLiteral("BreakFontSize"), QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("UnderLine"),
         QStringLiteral("fitParam"), QStringLiteral("BreakNum")});
    PrintItemStoreResult result;
    // The panel values come first, then templateId and the item name, in the order the condition
    // names them.
    result.rowsChanged = m_db.execCommand(panel.updateStatement(QStringLiteral("CheckTypeID=? and CtlName=?")),
                                          panel.values(row, ColumnTable<PackagePrintItem>::Nulls::AsEmpty)
                                              + QVariantList{templateId, row.ctlName});
    // A matched row ends the store even when no value changed, so the insert runs only when zero
    // rows matched.
    if (result.rowsChanged > 0)
        return result;
    result.rowsChanged = m_db.execCommand(columns.insertStatement(),
                                          columns.values(row, ColumnTable<PackagePrintItem>::Nulls::AsEmpty));
    // The label (CtlCName) is written only by the insert; an update leaves it as it was.
    result.inserted = result.rowsChanged > 0;
    return result;
}

} // namespace kdd
