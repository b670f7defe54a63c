#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kdd::ui {

struct WindowServices;

// The user's side of a spreadsheet export: a save dialog that suggests a
// dated name in the home folder, writing the workbook, then opening it with
// the desktop's default application so the user sees the result. The
// dialog and the opening step are the window's services
// (WindowServices::chooseExportFile, WindowServices::openFile).
namespace ExportFlow {

// Writes the workbook to path; false with the reason on failure.
using Writer = std::function<bool(const QString &path, QString *error)>;

// baseName + "_" + yyyyMMdd + ".xlsx" in the home folder.
QString suggestedPath(const QString &baseName);

enum class Result { Cancelled, Opened, SavedNotOpened, Failed };
// What the save dialog offers: workbooks only, or also UTF-8 text.
enum class Formats { Xlsx, XlsxOrCsv };
// The save dialog's filter for those formats.
QString fileFilter(Formats formats);

// The whole export: dialog, write, open, and the messages under caption
// "导出" for a failure or a file no application opened.
Result run(QWidget *parent, const WindowServices &services, const QString &baseName, const Writer &write,
           Formats formats = Formats::Xlsx);

} // namespace ExportFlow
} // namespace kdd::ui
