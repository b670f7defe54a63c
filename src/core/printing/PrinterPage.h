#pragma once

#include "PaperUnits.h"
#include "PrintDevice.h"

#include <QString>

namespace kdd {

// The sheet a printer prints a job on, as the job sees it: the page in the
// job's orientation, the resolution, and where the printable area begins.
// Device coordinate (0, 0) is the printable area's top-left corner, so a
// text drawn at device (x, y) gets its ink at (x + physicalOffsetX,
// y + physicalOffsetY) device pixels from the paper's edges. The item layer
// subtracts physicalOffsetY and nothing across; the left margin is left to
// the template's whole-print offset.
struct PrinterPage
{
    QString printerName;
    double width = 2100;           // 0.1 mm, across the page as it lies for the job
    double height = 2970;          // 0.1 mm, down the page
    PageOrientation orientation = PageOrientation::Portrait;
    int dpiX = 180;
    int dpiY = 180;
    int physicalOffsetX = 0;       // device pixels from the paper's left edge
    int physicalOffsetY = 0;       // device pixels from the paper's top edge
    int printableWidth = 0;        // device pixels; 0: to the paper's edge
    int printableHeight = 0;

    // Where a device position lands on the paper, in 0.1 mm from its edges.
    PaperPoint paperPoint(double deviceX, double deviceY) const
    {
        return {(deviceX + physicalOffsetX) * 254.0 / dpiX, (deviceY + physicalOffsetY) * 254.0 / dpiY};
    }

    // The printable area on the paper, in 0.1 mm: left, top, width, height.
    double printableLeft() const { return physicalOffsetX * 254.0 / dpiX; }
    double printableTop() const { return physicalOffsetY * 254.0 / dpiY; }
    double printableAreaWidth() const
    {
        return printableWidth > 0 ? printableWidth * 254.0 / dpiX : width - printableLeft();
    }
    double printableAreaHeight() const
    {
        return printableHeight > 0 ? printableHeight * 254.0 / dpiY : height - printableTop();
    }
};

} // namespace kdd
