#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace kdd::formgen {

// Image/dhd_default.jpg: a neutral blank form for templates without a picture.
QImage drawDefaultForm(const QSize &size);

// Image/epr_boot.jpg: the splash picture (370 x 249) with the product name
// and version.
QImage drawSplash(const QString &version);

// Image/main_bg.jpg: the calm background of the main window.
QImage drawMainBackground(const QSize &size);

// The application icon, side x side with a transparent corner: the product
// mark (a boat whose sail is a waybill) on a tile of the splash's colours.
QImage drawAppIcon(int side);

} // namespace kdd::formgen
