#include "PrintItemSettings.h"

#include "core/storage/Database.h"
#include "core/util/TextUtils.h"

#include <cmath>

namespace kdd {

bool PrintItemSettings::hasPrintSettings(const QString &controlName)
{
    static const QStringList noSettings = {QStringLiteral("SELDATE"), QStringLiteral("ZDZYYYQC"),
                                           QStringLiteral("ZDPJBH"), QStringLiteral("SHPSKR"),
                                           QStringLiteral("SHPHKR")};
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
    v.fontName = trimBlanks(panel.fontName).isEmpty() ? QStringLiteral("宋体") : panel.fontName;
    v.fontSize = panel.fontSize;
    v.bold = panel.bold ? 1 : 0;
    v.italic = panel.italic ? 1 : 0;
    v.underline = panel.underline ? 1 : 0;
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
    if (std::isfinite(tenths) && tenths == std::floor(tenths))
        return QVariant(qint64(tenths));
    return QVariant(tenths);
}

namespace {

// A null text is bound as NULL; the rows hold an empty text instead.
QString textValue(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

PrintItemStoreResult PrintItemSettings::store(int templateId, const QString &controlName, const QString &label,
                                              const PrintItemValues &values)
{
    PrintItemValues v = values;
    v.fitParam = textValue(v.fitParam);
    v.breakNum = textValue(v.breakNum);
    v.fontName = textValue(v.fontName);
    const QString item = controlName.toUpper();
    PrintItemStoreResult result;
    result.rowsChanged = m_db.execCommand(
        QStringLiteral("Update CKControl set ctlX=?,ctlY=?,ctlFontname=?,ctlFontsize=?,Bold=?,Italic=?,"
                       "UnderLine=?,FitParam=?,BreakFontSize=?,breaknum=? where CheckTypeID=? and CtlName=?"),
        {positionValue(v.ctlX), positionValue(v.ctlY), v.fontName, v.fontSize, v.bold, v.italic, v.underline,
         v.fitParam, v.breakFontSize, v.breakNum, templateId, item});
    if (result.rowsChanged > 0)
        return result;
    result.rowsChanged = m_db.execCommand(
        QStringLiteral("insert into CKControl (CheckTypeID, CtlName, CtlCName, CtlX, CtlY, CtlFontName, "
                       "CtlFontSize, Bold, Italic, UnderLine, FitParam, BreakFontSize, BreakNum) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {templateId, item, textValue(label), positionValue(v.ctlX), positionValue(v.ctlY), v.fontName, v.fontSize, v.bold,
         v.italic, v.underline, v.fitParam, v.breakFontSize, v.breakNum});
    result.inserted = result.rowsChanged > 0;
    return result;
}

} // namespace kdd
