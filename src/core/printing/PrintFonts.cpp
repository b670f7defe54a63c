/*
 * Maps the Windows Song and Hei face names to installed faces and turns print fonts into Qt fonts
 * and measurements. leftCompensation builds the font with toQFont, measures it with
 * averageCharWidth on an image set to the printer's resolution, and converts the doubled width
 * into tenths of a millimetre.
 */
#include "PrintFonts.h"

#include <QFontMetricsF>
#include <QImage>

namespace kdd {

void installFontSubstitutions()
{
    QStringList song, hei;
    for (const char *face : kSongFaces)
        song << QString::fromUtf8(face);
    for (const char *face : kHeiFaces)
        hei << QString::fromUtf8(face);
    for (const char *name : {"宋体", "SimSun", "新宋体", "NSimSun"})
        QFont::insertSubstitutions(QString::fromUtf8(name), song);
    for (const char *name : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"})
        QFont::insertSubstitutions(QString::fromUtf8(name), hei);
}

QFont toQFont(const PrintFont &font)
{
    QFont f(font.face);
    // A point size of zero or below keeps the QFont's default size.
    if (font.pointSize > 0)
        f.setPointSize(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

qreal averageCharWidth(const QFontMetricsF &metrics)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    return metrics.horizontalAdvance(letters) / letters.size();
}

double leftCompensation(const PrintFont &font, int dpi)
{
    // A paint device of that resolution, so points turn into its pixels.
    QImage device(1, 1, QImage::Format_RGB32);
    // Dots per inch divided by metres per inch gives dots per metre; for example 600 dpi gives
    // 23622.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    const QFontMetricsF metrics(toQFont(font), &device);
    // Multiplying pixels by 254 / dpi gives tenths of a millimetre; for example a 25 px width at
    // 600 dpi gives 2 × 25 × 254 / 600 ≈ 21.17.
    return 2 * averageCharWidth(metrics) * 254.0 / dpi;
}

} // namespace kdd
