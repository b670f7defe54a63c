#pragma once

#include "core/printing/PrinterSetupHost.h"

#include <functional>

class QPrinter;
class QWidget;

namespace kdd {
class QPrinterDevice;
}

namespace kdd::ui {

// The main window's list of installed printers and its printer set-up
// command ("打印机设置 (&C)"): refreshes the list, then runs the set-up
// dialog on the print device's printer. Its messages go through Messages.
class PrinterSetupCommand : public PrinterSetupHost
{
public:
    // Runs a set-up dialog: QDialog::Accepted, QDialog::Rejected, or -1 when
    // the dialog could not be shown.
    using DialogRunner = std::function<int(QPrinter &printer, QWidget *parent)>;

    explicit PrinterSetupCommand(QPrinterDevice &device, QWidget *parent = nullptr);

    // Re-reads the installed printers from the system.
    void refreshPrinters();
    QStringList installedPrinters() const override { return m_printers; }
    Outcome runPrinterSetup() override;

    // The dialog and the printer list the main window was given
    // (WindowServices); without them, QPrintDialog and the system's printers.
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // An empty lister restores the system's list.
    using PrinterLister = std::function<QStringList()>;
    void setPrinterLister(PrinterLister lister) { m_listPrinters = std::move(lister); }

private:
    QPrinterDevice &m_device;
    QWidget *m_parent;
    QStringList m_printers;
    DialogRunner m_runDialog;
    PrinterLister m_listPrinters;
};

} // namespace kdd::ui
