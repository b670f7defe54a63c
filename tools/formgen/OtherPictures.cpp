/*
 * Draws the tool's pictures other than the forms: a blank placeholder waybill, the splash, the
 * main window background and the application icon. Each function makes its own image, paints it
 * with a local QPainter and ends that painter before returning the image. Three of the four reuse
 * paintBoatMark, which draws in fixed 100 x 80 coordinates, so each caller moves and sizes the
 * mark through the painter's translate and scale. Every piece of text goes through drawFittedText,
 * so a label that is too wide shrinks instead of overflowing its rectangle.
 */
#include "OtherPictures.h"

#include "Painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace kdd::formgen {

namespace {

// The product mark: a small boat whose sail is a waybill, over two waves.
// Drawn into a 100 x 80 box at the painter's origin.
void paintBoatMark(QPainter &p, const QColor &hull, const QColor &paper, const QColor &ink, const QColor &wave)
{
    // The save and restore keep this function's pens, brushes and render hint from leaking into
    // the caller's painter, while the caller's translate and scale still apply to every coordinate
    // below.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Sail: a waybill leaning into the wind, with its folded corner.
    QPainterPath sail;
    // The sail's top edge rises from (30,8) to (70,4), and the corner up to (78,14) is cut off so
    // that the fold triangle can fill it.
    sail.moveTo(30, 8);
    sail.lineTo(70, 4);
    sail.lineTo(78, 14);
    sail.lineTo(80, 46);
    sail.lineTo(34, 48);
    sail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawPath(sail);
    // The fold shares the sail's (70,4) and (78,14) points and is filled a shade darker than the
    // paper, so the cut corner reads as turned over.
    QPainterPath fold;
    fold.moveTo(70, 4);
    fold.lineTo(71, 14);
    fold.lineTo(78, 14);
    fold.closeSubpath();
    p.setBrush(paper.darker(118));
    p.drawPath(fold);
    // Its printed lines and bar code.
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(37, 15), QPointF(62, 13.5));
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(38, 22), QPointF(73, 20.2));
    p.drawLine(QPointF(38, 28), QPointF(70, 26.4));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Each bar is followed by a 1.3-unit gap, so the ten bars starting at x = 40 end near x = 65,
    // well inside the sail.
    const double bars[] = {1.4, 0.8, 2, 0.8, 1.2, 2, 0.8, 1.4, 0.8, 2};
    double x = 40;
    for (double w : bars) {
        p.drawRect(QRectF(x, 34, w, 9));
        x += w + 1.3;
    }
    // Mast.
    p.setPen(QPen(hull, 2.4, Qt::SolidLine, Qt::RoundCap));
    // The mast is drawn over the sail's left edge and runs down to y = 52, where the hull painted
    // next covers its foot.
    p.drawLine(QPointF(32, 6), QPointF(35, 52));

    // Hull: an inkstone-like crescent.
    QPainterPath body;
    // The deck is a straight line from (6,52) to (94,50), and two cubic curves form the bottom
    // down to (50,70) and back to the start.
    body.moveTo(6, 52);
    body.lineTo(94, 50);
    body.cubicTo(86, 66, 70, 70, 50, 70);
    body.cubicTo(28, 70, 14, 66, 6, 52);
    p.setPen(Qt::NoPen);
    p.setBrush(hull);
    p.drawPath(body);
    QPainterPath pool;   // the inkstone's well
    pool.addEllipse(QRectF(60, 54, 18, 6));
    p.setBrush(hull.darker(135));
    p.drawPath(pool);

    // Waves.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(wave, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The two rows lie at y = 74 and y = 80. The first row starts at 0 and runs nine periods, and
    // the second is inset from 14 to 86 in six. Each 12-unit step is one crest and one trough,
    // made of two quadratic curves rising and falling 3 units.
    for (int row = 0; row < 2; ++row) {
        QPainterPath w;
        const double y = 74 + row * 6;
        // The loop body below is a comma expression, so both quadTo calls run on every step.
        w.moveTo(row ? 14 : 0, y);
        for (double wx = row ? 14 : 0; wx < (row ? 86 : 100); wx += 12)
            w.quadTo(wx + 3, y - 3, wx + 6, y), w.quadTo(wx + 9, y + 3, wx + 12, y);
        p.drawPath(w);
    }
    p.restore();
}

} // namespace

// The layout follows the image size. For 800 x 500 the body spans y 58 to 466, the split between
// the left and right columns falls at x 480, and the sender/receiver divide lies at y 262.
QImage drawDefaultForm(const QSize &size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // The fill is needed because a newly constructed QImage holds uninitialised pixels, and
    // nothing else here covers the whole image.
    img.fill(QColor(0xfc, 0xfc, 0xfa));
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor line(0xb6, 0xbe, 0xc4), head(0x78, 0x86, 0x90), band(0xe3, 0xe8, 0xeb);
    const int W = size.width(), H = size.height();
    // Above top are the title (y 8 to 38) and the note (y 36 to 52). The 34 pixels below bottom
    // hold the signature line at bottom + 4.
    const int top = 58, bottom = H - 34, split = W * 60 / 100;

    p.fillRect(QRect(0, 0, W, 3), line);
    p.setPen(head);
    QFont title = serifFont(22, true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    drawFittedText(p, QRectF(0, 8, W, 30), Qt::AlignCenter, QStringLiteral("快 递 单"), title);
    drawFittedText(p, QRectF(0, 36, W, 16), Qt::AlignCenter,
                   QStringLiteral("本模板尚未设置底图"), sansFont(11));

    // Sender and receiver blocks at the left, goods and fees at the right.
    const int half = top + (bottom - top) / 2;
    // The strip from x 6 to 28 holds the vertical block titles. A short rule at half divides it
    // into the sender and receiver parts.
    p.fillRect(QRect(6, top, 22, bottom - top), band);
    p.setPen(QPen(line, 1));
    // Only the interior rules are drawn here: 9 on the left, giving ten rows, and 7 on the right,
    // giving eight. The frame drawn later supplies the outer edges.
    for (int i = 1; i < 10; ++i)
        p.drawLine(28, top + (bottom - top) * i / 10, split, top + (bottom - top) * i / 10);
    for (int i = 1; i < 8; ++i)
        p.drawLine(split, top + (bottom - top) * i / 8, W - 6, top + (bottom - top) * i / 8);
    p.drawLine(6, half, 28, half);
    p.drawLine(28, top, 28, bottom);
    p.drawLine(split, top, split, bottom);
    p.setPen(QPen(head, 2));
    // The 2-pixel frame is drawn after the thin rules so that it covers their ends.
    p.drawRect(QRect(6, top, W - 12, bottom - top));
    p.setPen(head);
    const QFont bandFont = sansFont(13, true);
    // Each title is stacked one character per 18-pixel row, starting 20 pixels below the top of
    // its block.
    for (const auto &[y0, text] : {std::pair{top, QStringLiteral("寄件人")}, std::pair{half, QStringLiteral("收件人")}}) {
        for (int i = 0; i < text.size(); ++i)
            drawFittedText(p, QRectF(6, y0 + 20 + i * 18, 22, 18), Qt::AlignCenter, text.mid(i, 1), bandFont);
    }
    // Seven labels go into eight rows, so the last row stays blank. Each label's 18-pixel
    // rectangle sits at the top of its row, so the text lies near the row's upper rule.
    const QStringList right = {QStringLiteral("内件品名"), QStringLiteral("件数 / 重量"), QStringLiteral("费用"),
                               QStringLiteral("付款方式"), QStringLiteral("寄件日期"), QStringLiteral("寄件人签名"),
                               QStringLiteral("备注")};
    const qreal step = (bottom - top) / 8.0;
    for (int i = 0; i < right.size(); ++i)
        drawFittedText(p, QRectF(split + 6, top + i * step, W - split - 12, 18), Qt::AlignLeft | Qt::AlignVCenter,
                       right[i], sansFont(11));
    // The runs of spaces leave room for handwriting after each label.
    drawFittedText(p, QRectF(10, bottom + 4, W - 20, 26), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("收件人签名：                    签收时间：      月      日      时"), sansFont(11));
    p.end();
    return img;
}

QImage drawSplash(const QString &version)
{
    // The fixed size matches the splash file described in the header. No fill is needed because
    // the sky gradient covers the whole image.
    const QSize size(370, 249);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x10, 0x2d, 0x45));
    sky.setColorAt(1, QColor(0x17, 0x55, 0x6b));
    p.fillRect(img.rect(), sky);
    // The glow is white fading from alpha 38 to 0 over a radius of 220, centred near the upper
    // right behind the title.
    QRadialGradient glow(QPointF(300, 40), 220);
    glow.setColorAt(0, QColor(255, 255, 255, 38));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);

    // Calm water along the bottom.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath water;
        const double base = 196 + layer * 16;
        water.moveTo(0, base);
        for (int x = 0; x <= size.width(); x += 4)
            water.lineTo(x, base + 5 * std::sin(x / (38.0 + layer * 9) + layer * 1.7));
        water.lineTo(size.width(), size.height());
        water.lineTo(0, size.height());
        water.closeSubpath();
        p.fillPath(water, QColor(0x7f, 0xc4, 0xcf, 34 + layer * 18));
    }

    p.save();
    // At scale 0.98 the mark fills about 98 x 78 pixels from (26,66), ending near x = 124. This
    // leaves x 134 onwards free for the text column.
    p.translate(26, 66);
    p.scale(0.98, 0.98);
    paintBoatMark(p, QColor(0xf3, 0xee, 0xe2), QColor(0xff, 0xff, 0xff), QColor(0x17, 0x3f, 0x58),
                  QColor(0x9f, 0xd8, 0xe0));
    p.restore();

    p.setPen(QColor(0xfb, 0xf8, 0xf0));
    QFont title = serifFont(31, true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    drawFittedText(p, QRectF(134, 70, 222, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("砚舟快递打印"), title);
    p.setPen(QColor(0xb7, 0xd4, 0xdc));
    QFont sub = sansFont(12);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    drawFittedText(p, QRectF(136, 114, 220, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("快递单套打 · 地址簿 · 批量打印"), sub);
    p.setPen(QPen(QColor(0xff, 0xff, 0xff, 70), 1));
    // The half-pixel y keeps the 1-pixel antialiased rule on a single pixel row.
    p.drawLine(QPointF(136, 140.5), QPointF(350, 140.5));
    p.setPen(QColor(0xdd, 0xea, 0xee));
    drawFittedText(p, QRectF(136, 144, 214, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("版本 ") + version, sansFont(11));
    p.setPen(QColor(0xe8, 0xf1, 0xf3));
    drawFittedText(p, QRectF(14, 222, 200, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("正在启动，请稍候…"), sansFont(11));
    p.end();
    return img;
}

// The image may be any size, so every measure is a fraction of W or H.
QImage drawMainBackground(const QSize &size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int W = size.width(), H = size.height();

    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, QColor(0xf4, 0xf7, 0xf9));
    g.setColorAt(0.65, QColor(0xe8, 0xef, 0xf3));
    g.setColorAt(1, QColor(0xd9, 0xe5, 0xeb));
    p.fillRect(img.rect(), g);
    QRadialGradient light(QPointF(W * 0.25, H * 0.2), W * 0.7);
    light.setColorAt(0, QColor(255, 255, 255, 120));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), light);

    // Slow swells along the bottom.
    for (int layer = 0; layer < 4; ++layer) {
        QPainterPath water;
        const double base = H * (0.74 + layer * 0.06);
        const double amp = 10 - layer * 1.5, len = 150.0 + layer * 40, phase = layer * 1.3;
        water.moveTo(0, base);
        for (int x = 0; x <= W; x += 4)
            water.lineTo(x, base + amp * std::sin(x / len + phase));
        water.lineTo(W, H);
        water.lineTo(0, H);
        water.closeSubpath();
        p.fillPath(water, QColor(0x6f, 0x9f, 0xb4, 18 + layer * 8));
    }

    // The mark, very faint, at the lower right.
    p.save();
    // At scale 2.4 the mark is 240 x 192 pixels. Placed at (W-300, H-300), it ends 60 pixels from
    // the right edge and 108 from the bottom, drawn at one tenth opacity.
    p.setOpacity(0.10);
    p.translate(W - 300, H - 300);
    p.scale(2.4, 2.4);
    paintBoatMark(p, QColor(0x2c, 0x4f, 0x63), QColor(0x5d, 0x86, 0x99), QColor(0xe8, 0xef, 0xf3),
                  QColor(0x2c, 0x4f, 0x63));
    p.restore();
    p.end();
    return img;
}

QImage drawAppIcon(int side)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the area outside the rounded tile clear. savePng preserves that
    // transparency, while saveJpeg flattens it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // All drawing uses a 256-unit square scaled to side, so side 32 gives a factor of 0.125.
    p.scale(side / 256.0, side / 256.0);

    // The splash's evening water on a rounded tile, the mark in front.
    const QRectF tile(8, 8, 240, 240);
    QLinearGradient sky(0, tile.top(), 0, tile.bottom());
    sky.setColorAt(0, QColor(0x10, 0x2d, 0x45));
    sky.setColorAt(1, QColor(0x17, 0x55, 0x6b));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(tile, 44, 44);
    p.save();
    // The clip keeps the glow and water inside the rounded corners. The restore below removes the
    // clip before the mark is drawn.
    QPainterPath clip;
    clip.addRoundedRect(tile, 44, 44);
    p.setClipPath(clip);
    QRadialGradient glow(QPointF(196, 52), 170);
    glow.setColorAt(0, QColor(255, 255, 255, 46));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(tile, glow);
    QPainterPath water;
    water.moveTo(tile.left(), 206);
    for (int x = int(tile.left()); x <= int(tile.right()); x += 4)
        water.lineTo(x, 206 + 4 * std::sin(x / 22.0));
    water.lineTo(tile.right(), tile.bottom());
    water.lineTo(tile.left(), tile.bottom());
    water.closeSubpath();
    p.fillPath(water, QColor(0x7f, 0xc4, 0xcf, 60));
    p.restore();

    p.translate(28, 42);
    // At scale 2 the mark covers 200 x 160 units from (28,42), centred horizontally on the
    // 256-unit tile.
    p.scale(2.0, 2.0);
    paintBoatMark(p, QColor(0xf3, 0xee, 0xe2), QColor(0xff, 0xff, 0xff), QColor(0x17, 0x3f, 0x58),
                  QColor(0x9f, 0xd8, 0xe0));
    p.end();
    return img;
}

} // namespace kdd::formgen
