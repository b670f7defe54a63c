#pragma once

namespace kdd {

// The print job flags of the main window, shared by the entry window, the
// batch windows and design mode so that one job runs at a time.
struct PrintJobState
{
    // True from a successful PrintPrepare until PrinterTransEnd.
    bool printReady = false;
    // Setting "打印前弹出打印机设置": show the printer set-up before a job.
    bool popPrinterSetup = false;
};

} // namespace kdd
