/*
 * Shared helpers for the pictures: font constructors, a mix of a colour towards white, a text
 * drawer that shrinks its font to fit, and image writers. Fonts are always sized in pixels with
 * hinting switched off. The writers first encode the image in memory, then hand the bytes to
 * writeFileAtomically.
 */
#include "Painting.h"

#include "core/util/AtomicFile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>

namespace kdd::formgen {

namespace {
const QString Sans = QStringLiteral("Noto Sans CJK SC");
const QString Serif = QStringLiteral("Noto Serif CJK SC");
const QString Mono = QStringLiteral("Noto Sans Mono CJK SC");

QFont makeFont(const QString &family, qreal pixelSize, bool bold)
{
    QFont f(family);
    // The size is rounded and kept at 1 or more, because QFont does not accept pixel sizes below
    // 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
} // namespace

QFont sansFont(qreal pixelSize, bool bold) { return makeFont(Sans, pixelSize, bold); }
QFont serifFont(qreal pixelSize, bool bold) { return makeFont(Serif, pixelSize, bold); }
QFont monoFont(qreal pixelSize, bool bold) { return makeFont(Mono, pixelSize, bold); }

QColor lighter(const QColor &c, qreal t)
{
    // Each channel moves linearly towards 1. For example, red 0.2 with t 0.5 gives 0.6. The result
    // is opaque, since c's alpha is not carried over.
    t = qBound(0.0, t, 1.0);
    return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * t), float(c.greenF() + (1 - c.greenF()) * t),
                            float(c.blueF() + (1 - c.blueF()) * t));
}

void drawFittedText(QPainter &p, const QRectF &rect, int flags, const QString &text, QFont font,
                    qreal minPixels)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    // The font shrinks in half-pixel steps and is rounded at every step, so 22 becomes
    // qRound(21.5) = 22 and the next step gives 21. A text counts as fitting within 0.5 pixels of
    // the width. Once minPixels is reached, the elision below takes over.
    qreal px = font.pixelSize();
    while (px > minPixels && QFontMetricsF(font).horizontalAdvance(text) > rect.width() + 0.5) {
        px -= 0.5;
        font.setPixelSize(qRound(px));
        if (font.pixelSize() <= minPixels)
            break;
    }
    p.save();
    p.setFont(font);
    // Elision uses the same 0.5-pixel tolerance. TextSingleLine keeps line breaks in the text from
    // wrapping it.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width() + 0.5);
    p.drawText(rect, flags | Qt::TextSingleLine, shown);
    p.restore();
}

namespace {

bool saveImage(const QImage &image, const char *format, int quality, const QString &path, QString *error)
{
    // Encoding into a buffer first means a failed encode never touches the file on disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality)) {
        *error = QStringLiteral("cannot encode ") + QString::fromLatin1(format);
        return false;
    }
    if (!writeFileAtomically(path, bytes)) {
        *error = path + QStringLiteral(": cannot be written");
        return false;
    }
    return true;
}

} // namespace

bool saveJpeg(const QImage &image, const QString &path, QString *error)
{
    // JPEG has no alpha, so the image is converted to RGB32 first. Quality is 92.
    return saveImage(image.convertToFormat(QImage::Format_RGB32), "JPG", 92, path, error);
}

bool savePng(const QImage &image, const QString &path, QString *error)
{
    // Quality -1 lets Qt pick its default PNG compression.
    return saveImage(image, "PNG", -1, path, error);
}

} // namespace kdd::formgen
