/*
 * Provides the real implementations that WindowServices' function members default to: the system
 * printer list, the print dialog, the network state, the import and export file dialogs, and
 * opening a file on the desktop.
 */
#include "WindowServices.h"

#include "Desktop.h"

#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kdd::ui {

QStringList WindowServices::systemPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

int WindowServices::runPrintDialog(QPrinter &printer, QWidget *parent)
{
    // An invalid printer gives -1 without showing a dialog, which callers can tell apart from a
    // cancel (0).
    if (!printer.isValid())
        return -1;
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印机设置"));
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

bool WindowServices::systemInternetAvailable()
{
    return Desktop::internetAvailable();
}

QString WindowServices::chooseSpreadsheetFile(QWidget *parent, const QString &filter)
{
    // An empty return means the dialog was cancelled.
    return QFileDialog::getOpenFileName(parent, QStringLiteral("选择要导入的Excel文件"), QString(), filter);
}

QString WindowServices::chooseExportFileName(QWidget *parent, const QString &suggestedPath, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出"), suggestedPath, filter);
}

bool WindowServices::openWithDesktop(const QString &path)
{
    return Desktop::openFile(path);
}

} // namespace kdd::ui
