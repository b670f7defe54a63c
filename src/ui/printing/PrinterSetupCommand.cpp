#include "PrinterSetupCommand.h"

#include "printer/QPrinterDevice.h"
#include "ui/app/Messages.h"

#include <QDialog>
#include <QPrintDialog>

namespace kdd::ui {

namespace {

int runPrintDialog(QPrinter &printer, QWidget *parent)
{
    if (!printer.isValid())
        return -1;
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印机设置"));
    return dialog.exec();
}

} // namespace

PrinterSetupCommand::PrinterSetupCommand(QPrinterDevice &device, QWidget *parent)
    : m_device(device), m_parent(parent), m_runDialog(runPrintDialog)
{
    refreshPrinters();
}

void PrinterSetupCommand::refreshPrinters()
{
    m_printers = m_listPrinters ? m_listPrinters() : m_device.printerNames();
}

PrinterSetupHost::Outcome PrinterSetupCommand::runPrinterSetup()
{
    refreshPrinters();
    if (m_printers.isEmpty()) {
        Messages::error(QStringLiteral("没有检测到任何打印机驱动，无法设置！"), QStringLiteral("错误"), m_parent);
        return Outcome::NoPrinters;
    }
    const int result = m_runDialog(m_device.printer(), m_parent);
    if (result < 0) {
        Messages::inform(QStringLiteral("打开打印机设置对话框出错，请确认打印机是否可用！"), QStringLiteral("提示"),
                         m_parent);
        return Outcome::CannotOpen;
    }
    return result == QDialog::Accepted ? Outcome::Accepted : Outcome::Cancelled;
}

} // namespace kdd::ui
