#pragma once

// The help pictures of the calibration and design windows.

#include <QImage>
#include <QPointF>

namespace kdd::formgen {

enum class Feed { Upright, Sideways };

// Image/exZX.jpg and Image/exHX.jpg (400 x 400): a waybill on the front
// paper guide of a dot-matrix printer, fed upright (its top edge first,
// printed portrait) or sideways (turned a quarter to the left, its right
// edge first, printed landscape).
QImage drawFeedHelp(Feed feed);

// Where the measuring picture puts an item's position and the first letter
// of the item's text, drawn in a 10-point face at pixelsPerMm: the text
// starts right of the position by the print engine's left compensation,
// as it prints.
struct PositionHelpLayout
{
    QPointF position;
    QPointF textStart;
    qreal pixelsPerMm = 0;
    int pointSize = 10;
};
PositionHelpLayout positionHelpLayout();

// Image/positionExp.jpg (600 x 360): what "距左" and "距顶" measure, from
// the paper's left and top edges to the item's position, and where the
// engine then starts the text.
QImage drawPositionHelp();

} // namespace kdd::formgen
