/*
 * Saves and restores a table view's column widths in the INI file's view section, with one key per
 * column index, so saving and restoring rely on the same column order. Both walk the model's
 * current column count, and a view without a model does nothing.
 */
#include "ColumnWidths.h"

#include "core/util/IniFile.h"
#include "core/util/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QAbstractItemModel>
#include <QTableView>

namespace kdd::ui {

namespace {

const QString kSection = QStringLiteral("view");
constexpr int kDefaultWidth = 40;

QString widthKey(int column)
{
    // Column 3 gives the key row_3.w.
    return QStringLiteral("row_%1.w").arg(column);
}

int columnsOf(const QTableView *grid)
{
    return grid->model() ? grid->model()->columnCount() : 0;
}

} // namespace

void restoreColumnWidths(QTableView *grid, const QString &iniPath)
{
    const IniFile ini(iniPath);
    for (int i = 0; i < columnsOf(grid); ++i) {
        bool ok = false;
        // A missing key reads as the default text; a non-number, or a width of 0 or less, also
        // falls back to 40.
        const int w = ini.readString(kSection, widthKey(i), QString::number(kDefaultWidth)).toInt(&ok);
        grid->setColumnWidth(i, ok && w > 0 ? w : kDefaultWidth);
    }
}

bool saveColumnWidths(const QTableView *grid, const QString &iniPath)
{
    // The file's folder is created first, so a first save into a new folder can still be written.
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    IniFile ini(iniPath);
    QList<QPair<QString, QString>> values;
    for (int i = 0; i < columnsOf(grid); ++i)
        values.append({widthKey(i), QString::number(grid->columnWidth(i))});
    // All widths are written in one call; a failure is reported for the whole file, not per
    // column.
    if (ini.writeValues(kSection, values))
        return true;
    qCWarning(lcUi).noquote() << "column widths not saved:" << iniPath;
    return false;
}

} // namespace kdd::ui
