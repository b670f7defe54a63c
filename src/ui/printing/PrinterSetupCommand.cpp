/*
 * Keeps the list of installed printers and runs the printer set-up dialog. The list comes from the
 * set lister when there is one, else from the device, and runPrinterSetup re-reads it each time.
 * An empty list is reported as an error. The dialog runner's result maps to outcomes: negative to
 * CannotOpen, Accepted to Accepted, anything else to Cancelled.
 */
#include "PrinterSetupCommand.h"

#include "printer/QPrinterDevice.h"
#include "ui/services/Messages.h"
#include "ui/services/WindowServices.h"

#include <QDialog>

namespace kdd::ui {

PrinterSetupCommand::PrinterSetupCommand(QPrinterDevice &device, QWidget *parent)
    : m_device(device), m_parent(parent), m_runDialog(WindowServices::runPrintDialog)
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
