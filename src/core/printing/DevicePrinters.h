#pragma once

#include "PrinterSetupHost.h"

namespace kdd {

class PrintDevice;

// The printer list of a print device, with no set-up dialog to show: for
// printing without windows (batch printing from the command line, tests).
class DevicePrinters : public PrinterSetupHost
{
public:
    explicit DevicePrinters(const PrintDevice &device) : m_device(device) {}

    QStringList installedPrinters() const override;
    // Nothing to ask: the job prints on the device's current printer.
    Outcome runPrinterSetup() override { return Outcome::Accepted; }

private:
    const PrintDevice &m_device;
};

} // namespace kdd
