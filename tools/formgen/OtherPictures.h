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

} // namespace kdd::formgen
