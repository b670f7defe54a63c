#pragma once

// Small drawing helpers shared by the pictures.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace kdd::formgen {

QFont sansFont(qreal pixelSize, bool bold = false);
QFont serifFont(qreal pixelSize, bool bold = false);
QFont monoFont(qreal pixelSize, bool bold = false);

// c mixed with white: 0 keeps c, 1 gives white.
QColor lighter(const QColor &c, qreal towardsWhite);

// Draws text inside rect with the given alignment, shrinking the font (down
// to minPixels) until it fits the width, eliding only as a last resort.
void drawFittedText(QPainter &p, const QRectF &rect, int flags, const QString &text, QFont font,
                    qreal minPixels = 7);

// Writes the picture as a JPEG file (or a PNG file, which keeps
// transparency) atomically: a new file renamed over the old one. Returns
// false and sets *error when it cannot.
bool saveJpeg(const QImage &image, const QString &path, QString *error);
bool savePng(const QImage &image, const QString &path, QString *error);

} // namespace kdd::formgen
