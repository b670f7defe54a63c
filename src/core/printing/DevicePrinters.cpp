/*
 * Lists a print device's printers for jobs that run without dialogs.
 */
#include "DevicePrinters.h"

#include "PrintDevice.h"

namespace kdd {

QStringList DevicePrinters::installedPrinters() const
{
    return m_device.printerNames();
}

} // namespace kdd
