#pragma once

#include <QtGlobal>

namespace kdd {

// A point on the paper in tenths of a millimetre from its left and top
// edges: print positions, whole-print offsets and cell pitches are all in
// these units. Only the item layer turns them into printer pixels (below);
// screen layouts stay in screen pixels and never mix with them.
struct PaperPoint
{
    double x = 0;
    double y = 0;

    PaperPoint movedBy(double dx, double dy) const { return {x + dx, y + dy}; }
    bool operator==(const PaperPoint &) const = default;
};

// Nearest integer, halves to the even neighbour.
qint64 roundHalfEven(double value);

// Tenths of a millimetre on the paper to printer pixels. Three roundings in
// this order, as templates calibrated on the printers in use expect:
// R(R(R(v × dpi × 1000 / 25.4) / 1000) / 10). Across, two average character
// widths of the item's font are added (the left compensation); down, the
// unprintable top margin is subtracted.
qint64 paperToDevice(double tenthsMm, int dpi);
qint64 deviceX(double tenthsMm, int dpiX, quint16 averageCharWidth);
qint64 deviceY(double tenthsMm, int dpiY, int physicalOffsetY);

} // namespace kdd
