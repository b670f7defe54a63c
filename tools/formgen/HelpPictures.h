#pragma once

// The help pictures of the calibration and design windows.

#include <QImage>

namespace kdd::formgen {

enum class Feed { Upright, Sideways };

// Image/exZX.jpg and Image/exHX.jpg (400 x 400): a waybill on the front
// paper guide of a dot-matrix printer, fed upright (its top edge first,
// printed portrait) or sideways (turned a quarter to the left, its right
// edge first, printed landscape).
QImage drawFeedHelp(Feed feed);

// Image/positionExp.jpg (600 x 360): what "距左" and "距顶" measure, from
// the paper's left and top edges to the top left corner of a printed text.
QImage drawPositionHelp();

} // namespace kdd::formgen
