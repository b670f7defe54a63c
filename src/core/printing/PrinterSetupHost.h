#pragma once

#include <QStringList>

namespace kdd {

// The main window's printer list and its printer set-up command, as the job
// layer uses them. The command shows its own messages.
class PrinterSetupHost
{
public:
    enum class Outcome {
        Accepted,     // the user confirmed the dialog
        Cancelled,    // the user cancelled it
        CannotOpen,   // the dialog could not be shown ("打开打印机设置对话框出错…" shown)
        NoPrinters,   // the refreshed list is empty ("没有检测到任何打印机驱动…" shown)
    };

    virtual ~PrinterSetupHost() = default;
    // The list of installed printers as the main window holds it.
    virtual QStringList installedPrinters() const = 0;
    // Refreshes the list from the system, then runs the set-up dialog.
    virtual Outcome runPrinterSetup() = 0;
};

} // namespace kdd
