#pragma once

#include <QString>

class QTableView;

namespace kdd::ui {

// A grid's column widths kept in an INI file ("[view] row_<n>.w", pixels),
// so a seller's widths survive closing the window. A missing or unreadable
// width gives 40 pixels.
void restoreColumnWidths(QTableView *grid, const QString &iniPath);
// False (and a log line) when the file could not be written.
bool saveColumnWidths(const QTableView *grid, const QString &iniPath);

} // namespace kdd::ui
