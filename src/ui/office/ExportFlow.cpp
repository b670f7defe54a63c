#include "ExportFlow.h"

#include "ui/app/Desktop.h"
#include "ui/app/Messages.h"
#include "core/office/XlsxWriter.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace kdd::ui::ExportFlow {

namespace {

// The kinds of file the running export may write, for the real dialog.
Formats g_formats = Formats::Xlsx;

SaveDialog &saveDialog()
{
    static SaveDialog dialog = [](QWidget *parent, const QString &suggested) {
        const QString filter = g_formats == Formats::XlsxOrCsv
                                   ? QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文本，UTF-8 (*.csv)")
                                   : QStringLiteral("Excel 工作簿 (*.xlsx)");
        return QFileDialog::getSaveFileName(parent, QStringLiteral("导出"), suggested, filter);
    };
    return dialog;
}

Opener &opener()
{
    static Opener open = [](const QString &path) { return Desktop::openFile(path); };
    return open;
}

const QString kCaption = QStringLiteral("导出");

} // namespace

void setSaveDialog(SaveDialog dialog)
{
    saveDialog() = std::move(dialog);
}

void setOpener(Opener open)
{
    opener() = std::move(open);
}

QString suggestedPath(const QString &baseName)
{
    return QDir(QDir::homePath())
        .filePath(baseName + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                  + QStringLiteral(".xlsx"));
}

Result run(QWidget *parent, const QString &baseName, const Writer &write, Formats formats)
{
    g_formats = formats;
    QString path = saveDialog()(parent, suggestedPath(baseName));
    g_formats = Formats::Xlsx;
    if (path.isEmpty())
        return Result::Cancelled;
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
    if (!opener()(path)) {
        Messages::inform(QStringLiteral("工作簿已保存到：\n%1\n没有可以打开它的应用程序，请用电子表格软件打开该文件。")
                             .arg(QDir::toNativeSeparators(path)),
                         kCaption, parent);
        return Result::SavedNotOpened;
    }
    return Result::Opened;
}

} // namespace kdd::ui::ExportFlow
