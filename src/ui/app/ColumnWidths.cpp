/*
 * Stores and restores a table's column widths in the view section of an INI file, using one
 * row_N.w key per column index. Restoring falls back to kDefaultWidth when a key is missing or
 * unusable. Saving creates the file's folder first and writes all columns in one call.
 */
#include "ColumnWidths.h"

#include "core/util/IniFile.h"
#include "core/util/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QTableWidget>

namespace kdd::ui {

namespace {

const QString kSection = QStringLiteral("view");
constexpr int kDefaultWidth = 40;

QString widthKey(int column)
{
    return QStringLiteral("row_%1.w").arg(column);
}

} // namespace

void restoreColumnWidths(QTableWidget *grid, const QString &iniPath)
{
    const IniFile ini(iniPath);
    for (int i = 0; i < grid->columnCount(); ++i) {
        bool ok = false;
        const int w = ini.readString(kSection, widthKey(i), QString::number(kDefaultWidth)).toInt(&ok);
        // A missing key reads as the default. A stored "abc" fails toInt, and a stored "-5" or "0"
        // fails the w > 0 test, so each of these gives 40.
        grid->setColumnWidth(i, ok && w > 0 ? w : kDefaultWidth);
    }
}

bool saveColumnWidths(const QTableWidget *grid, const QString &iniPath)
{
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    IniFile ini(iniPath);
    QList<QPair<QString, QString>> values;
    for (int i = 0; i < grid->columnCount(); ++i)
        values.append({widthKey(i), QString::number(grid->columnWidth(i))});
    if (ini.writeValues(kSection, values))
        return true;
    // A failed write leaves the table as it is and only logs the path; the caller sees false.
    qCWarning(lcUi).noquote() << "column widths not saved:" << iniPath;
    return false;
}

} // namespace kdd::ui
