/*
 * Drives an export from the user's side: run asks the window services for a path starting from
 * suggestedPath, adds .xlsx when the name has no suffix, calls the writer, then asks the services
 * to open the file. Each outcome maps to one Result, with a message only for a failed write or a
 * file nothing opened.
 */
#include "ExportFlow.h"

#include "ui/services/Messages.h"
#include "ui/services/WindowServices.h"
#include "core/office/XlsxWriter.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace kdd::ui::ExportFlow {

namespace {

const QString kCaption = QStringLiteral("导出");

} // namespace

QString suggestedPath(const QString &baseName)
{
    return QDir(QDir::homePath())
        .filePath(baseName + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                  + QStringLiteral(".xlsx"));
}

QString fileFilter(Formats formats)
{
    return formats == Formats::XlsxOrCsv ? QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文本，UTF-8 (*.csv)")
                                         : QStringLiteral("Excel 工作簿 (*.xlsx)");
}

Result run(QWidget *parent, const WindowServices &services, const QString &baseName, const Writer &write,
           Formats formats)
{
    QString path = services.chooseExportFile(parent, suggestedPath(baseName), fileFilter(formats));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return Result::Cancelled;
    // Only a name with no suffix gets .xlsx; a .csv name picked under the CSV filter is kept as it
    // is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");

    QString why;
    if (!write(path, &why)) {
        // Stopped by the seller: nothing was written, nothing to say.
        if (why == SpreadsheetExport::kStopped)
            return Result::Cancelled;
        Messages::warn(QStringLiteral("创建Excel文件出错，请确认Excel应用软件可以正常使用！"), kCaption, parent);
        return Result::Failed;
    }
    if (!services.openFile(path)) {
        Messages::inform(QStringLiteral("工作簿已保存到：\n%1\n没有可以打开它的应用程序，请用电子表格软件打开该文件。")
                             .arg(QDir::toNativeSeparators(path)),
                         kCaption, parent);
        return Result::SavedNotOpened;
    }
    return Result::Opened;
}

} // namespace kdd::ui::ExportFlow
