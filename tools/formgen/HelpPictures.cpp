#include "HelpPictures.h"

#include "Painting.h"
#include "core/printing/PrintFonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kdd::formgen {

namespace {

const QColor Backdrop(0xf1, 0xf4, 0xf6);
const QColor Paper(0xff, 0xfe, 0xfa);
const QColor FormInk(0xd6, 0x4a, 0x1f);
const QColor FormLine(0xc9, 0x9a, 0x86);
const QColor Caption(0x26, 0x32, 0x38);
const QColor Marker(0xd3, 0x1f, 0x2a);

// A filled arrow from a to b; both ends when twoWay.
void paintArrow(QPainter &p, QPointF a, QPointF b, const QColor &c, qreal width, bool twoWay = false)
{
    const QLineF line(a, b);
    const qreal head = 4 * width + 4;
    const auto tip = [&](QPointF at, qreal angle) {
        QPainterPath path;
        const qreal rad = qDegreesToRadians(angle);
        path.moveTo(at);
        path.lineTo(at - QPointF(std::cos(rad - 0.42) * head, -std::sin(rad - 0.42) * head));
        path.lineTo(at - QPointF(std::cos(rad + 0.42) * head, -std::sin(rad + 0.42) * head));
        path.closeSubpath();
        p.fillPath(path, c);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
    const qreal inset = head * 0.8 / line.length();
    p.drawLine(twoWay ? line.pointAt(inset) : a, line.pointAt(1 - inset));
    tip(b, line.angle());
    if (twoWay)
        tip(a, line.angle() + 180);
    p.restore();
}

// A small courier waybill, upright in rect: brand block and title over
// ruled cells with a few texts.
void paintMiniWaybill(QPainter &p, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(Paper);
    p.drawRect(r);
    const qreal u = r.width() / 230;   // a tenth of the paper's width in mm
    const QRectF brand(r.left() + 6 * u, r.top() + 6 * u, 46 * u, 16 * u);
    p.setPen(Qt::NoPen);
    p.setBrush(FormInk);
    p.drawRoundedRect(brand, 2 * u, 2 * u);
    p.setPen(Qt::white);
    drawFittedText(p, brand, Qt::AlignCenter, QStringLiteral("快递"), sansFont(11 * u, true), 4);
    p.setPen(FormInk);
    drawFittedText(p, QRectF(r.left() + 70 * u, r.top() + 6 * u, 90 * u, 14 * u), Qt::AlignCenter,
                   QStringLiteral("快递运单"), serifFont(11 * u, true), 4);
    // Bar code at the right of the header.
    for (int i = 0; i < 22; ++i)
        p.fillRect(QRectF(r.left() + (170 + i * 2.4) * u, r.top() + 7 * u, (i % 3 ? 1.0 : 1.8) * u, 11 * u),
                   QColor(0x22, 0x22, 0x22));
    // Cells: sender and receiver at the left, goods and fees at the right.
    const QRectF body(r.left() + 6 * u, r.top() + 28 * u, r.width() - 12 * u, r.height() - 36 * u);
    p.setPen(QPen(FormLine, std::max(1.0, 0.6 * u)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(body);
    const qreal split = body.left() + body.width() * 0.58;
    p.drawLine(QPointF(split, body.top()), QPointF(split, body.bottom()));
    p.fillRect(QRectF(body.left(), body.top(), 7 * u, body.height()), FormInk);
    for (int i = 1; i < 8; ++i) {
        const qreal y = body.top() + body.height() * i / 8;
        p.drawLine(QPointF(body.left() + 7 * u, y), QPointF(split, y));
    }
    for (int i = 1; i < 5; ++i) {
        const qreal y = body.top() + body.height() * i / 5;
        p.drawLine(QPointF(split, y), QPointF(body.right(), y));
    }
    // A few filled-in texts.
    p.setPen(QColor(0x20, 0x20, 0x20));
    const QFont text = serifFont(7.5 * u);
    const qreal row = body.height() / 8;
    for (const auto &[line, what] : {std::pair{0, "砚舟文具店"}, std::pair{2, "杭州市西湖区"}, std::pair{4, "北京砚舟科技"},
                                     std::pair{6, "北京市海淀区"}})
        drawFittedText(p, QRectF(body.left() + 10 * u, body.top() + line * row, split - body.left() - 12 * u, row),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(what), text, 3);
    p.restore();
}

// A dot-matrix printer seen from above, its front edge (where the paper
// goes in) at frontY, across the picture from left to right.
void paintPrinterFromAbove(QPainter &p, qreal left, qreal right, qreal top, qreal frontY)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(left, top, right - left, frontY - top);
    QLinearGradient shade(0, body.top(), 0, body.bottom());
    shade.setColorAt(0, QColor(0x5b, 0x63, 0x6a));
    shade.setColorAt(1, QColor(0x3a, 0x40, 0x45));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(body, 10, 10);
    // The cover over the carriage, with its ribs.
    const QRectF cover = body.adjusted(22, 12, -22, -34);
    p.setBrush(QColor(0x6d, 0x76, 0x7d));
    p.drawRoundedRect(cover, 6, 6);
    p.setPen(QPen(QColor(0x58, 0x60, 0x66), 2));
    for (qreal x = cover.left() + 14; x < cover.right() - 60; x += 9)
        p.drawLine(QPointF(x, cover.top() + 8), QPointF(x, cover.top() + 22));
    // Control panel: three keys and a lit lamp.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(0xd9, 0xdd, 0xe0));
        p.drawRoundedRect(QRectF(cover.right() - 52 + i * 16, cover.top() + 8, 12, 8), 2, 2);
    }
    p.setBrush(QColor(0x4c, 0xd1, 0x6b));
    p.drawEllipse(QPointF(cover.right() - 12, cover.top() + 26), 3, 3);
    // The platen slot along the front, and the paper guide's side stops.
    p.setBrush(QColor(0x16, 0x19, 0x1c));
    p.drawRoundedRect(QRectF(left + 30, frontY - 18, right - left - 60, 7), 3, 3);
    p.setPen(QColor(0xcf, 0xd5, 0xd9));
    drawFittedText(p, QRectF(left + 30, frontY - 34, 120, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("针式打印机"), sansFont(11, true));
    p.restore();
}

void paintCaption(QPainter &p, const QRectF &r, const QString &title, const QString &detail)
{
    p.save();
    p.setPen(Caption);
    drawFittedText(p, QRectF(r.left(), r.top(), r.width(), 24), Qt::AlignHCenter | Qt::AlignVCenter, title,
                   sansFont(17, true));
    p.setPen(QColor(0x4f, 0x5b, 0x62));
    drawFittedText(p, QRectF(r.left(), r.top() + 26, r.width(), 20), Qt::AlignHCenter | Qt::AlignVCenter, detail,
                   sansFont(13));
    p.restore();
}

} // namespace

QImage drawFeedHelp(Feed feed)
{
    const QSize size(400, 400);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Backdrop);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal frontY = 132;

    // The sheet first: the printer's front edge covers the part already in.
    const bool upright = feed == Feed::Upright;
    // A 230 x 127 mm waybill, its leading edge just under the printer.
    const QSizeF form = upright ? QSizeF(250, 138) : QSizeF(196, 108);
    const qreal inside = 12;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    if (upright) {
        const QRectF r((size.width() - form.width()) / 2, frontY - inside, form.width(), form.height());
        p.drawRect(r.translated(3, 3));
        paintMiniWaybill(p, r);
    } else {
        // Turned a quarter to the left: the form's right edge goes in first.
        const QRectF r((size.width() - form.height()) / 2, frontY - inside, form.height(), form.width());
        p.drawRect(r.translated(3, 3));
        p.translate(r.left(), r.bottom());
        p.rotate(-90);
        paintMiniWaybill(p, QRectF(QPointF(0, 0), form));
    }
    p.restore();
    paintPrinterFromAbove(p, 26, 374, 14, frontY);

    // The feed direction beside the sheet.
    const qreal formRight = upright ? (size.width() + form.width()) / 2 : (size.width() + form.height()) / 2;
    const qreal arrowX = formRight + 28;
    const qreal arrowBottom = upright ? frontY + 110 : frontY + 170;
    paintArrow(p, QPointF(arrowX, arrowBottom), QPointF(arrowX, frontY + 8), QColor(0x1d, 0x6f, 0xa5), 4);
    p.setPen(QColor(0x1d, 0x6f, 0xa5));
    for (int i = 0; i < 4; ++i)
        drawFittedText(p, QRectF(arrowX + 8, frontY + 22 + i * 17, 20, 17), Qt::AlignCenter,
                       QStringLiteral("进纸方向").mid(i, 1), sansFont(13, true));

    if (upright)
        paintCaption(p, QRectF(10, 320, 380, 50), QStringLiteral("纵向进纸（纵向打印）"),
                     QStringLiteral("单据正放，上边先进入打印机"));
    else
        paintCaption(p, QRectF(10, 334, 380, 50), QStringLiteral("横向进纸（横向打印）"),
                     QStringLiteral("单据向左转放，右边先进入打印机"));
    p.end();
    return img;
}

namespace {

// The paper's top left corner in the picture and the size of its text.
const QPointF kPaperCorner(64, 58);
constexpr qreal kTextPixels = 26;   // one em of the 10-point text

} // namespace

PositionHelpLayout positionHelpLayout()
{
    PositionHelpLayout l;
    l.pointSize = 10;
    // 10 points are 10/72 inch; the text's em is kTextPixels.
    l.pixelsPerMm = kTextPixels / (l.pointSize * 25.4 / 72.0);
    l.position = kPaperCorner + QPointF(150, 120);
    // The engine starts the text two average character widths right of
    // the position (the same rule, at a printer's resolution).
    const double tenths = leftCompensation(PrintFont{QStringLiteral("宋体"), l.pointSize}, 600);
    l.textStart = l.position + QPointF(tenths / 10.0 * l.pixelsPerMm, 0);
    return l;
}

QImage drawPositionHelp()
{
    const QSize size(600, 360);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Backdrop);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const PositionHelpLayout at = positionHelpLayout();

    // The paper's top left part; its right and bottom run on.
    const QRectF paper(kPaperCorner, QPointF(size.width() + 10, 292));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawRect(paper.translated(4, 4));
    p.setBrush(Paper);
    p.drawRect(paper);
    // Faint pre-printed cells of the form.
    p.setPen(QPen(QColor(0xe4, 0xc9, 0xbd), 1));
    for (qreal y = paper.top() + 36; y < paper.bottom() - 10; y += 40)
        p.drawLine(QPointF(paper.left() + 26, y), QPointF(paper.right(), y));
    p.drawLine(QPointF(paper.left() + 26, paper.top() + 36), QPointF(paper.left() + 26, paper.bottom()));
    p.setPen(QColor(0xcf, 0xa9, 0x98));
    drawFittedText(p, QRectF(paper.left() + 32, paper.top() + 116, 80, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("收件单位"), sansFont(13));
    // The paper's left and top edges, drawn strong.
    p.setPen(QPen(Caption, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(paper.topLeft(), QPointF(paper.left(), paper.bottom()));
    p.drawLine(paper.topLeft(), QPointF(paper.right(), paper.top()));
    p.setPen(QColor(0x4f, 0x5b, 0x62));
    drawFittedText(p, QRectF(paper.left() + 380, paper.top() - 24, 140, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("纸张上边"), sansFont(13));
    p.save();
    p.translate(paper.left() - 22, paper.top() + 190);
    p.rotate(-90);
    drawFittedText(p, QRectF(0, 0, 80, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("纸张左边"),
                   sansFont(13));
    p.restore();

    // The printed text, starting where the engine starts it, and its cell.
    const QPointF corner = at.position;
    QFont song(QStringLiteral("宋体"));
    song.setPixelSize(int(kTextPixels));
    const QFontMetricsF fm(song);
    const QString text = QStringLiteral("北京砚舟科技");
    const QRectF cell(at.textStart, QSizeF(fm.horizontalAdvance(text), fm.height()));
    p.setPen(QPen(QColor(0x1d, 0x6f, 0xa5), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cell);
    p.setPen(QColor(0x11, 0x11, 0x11));
    p.setFont(song);
    p.drawText(QPointF(at.textStart.x(), corner.y() + fm.ascent()), text);
    // The item's position: what the two numbers measure.
    p.setPen(Qt::NoPen);
    p.setBrush(Marker);
    p.drawEllipse(corner, 5, 5);

    // 距左: from the left edge to the position; 距顶: from the top edge down.
    const QColor measure(0x1d, 0x6f, 0xa5);
    paintArrow(p, QPointF(paper.left() + 2, corner.y()), corner - QPointF(6, 0), measure, 2.5, true);
    paintArrow(p, QPointF(corner.x(), paper.top() + 2), corner - QPointF(0, 6), measure, 2.5, true);
    p.setPen(measure);
    const QFont label = sansFont(18, true);
    drawFittedText(p, QRectF(paper.left() + 30, corner.y() - 30, 100, 26), Qt::AlignCenter, QStringLiteral("距左"),
                   label);
    drawFittedText(p, QRectF(corner.x() + 10, paper.top() + 34, 70, 26), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("距顶"), label);
    // The gap the engine leaves before the text.
    const qreal gapY = corner.y() + cell.height() + 8;
    p.setPen(QPen(Marker, 1.5));
    p.drawLine(QPointF(corner.x(), corner.y() + 6), QPointF(corner.x(), gapY + 4));
    p.drawLine(QPointF(at.textStart.x(), cell.bottom()), QPointF(at.textStart.x(), gapY + 4));
    p.drawLine(QPointF(corner.x(), gapY), QPointF(at.textStart.x(), gapY));
    const double gapMm = (at.textStart.x() - corner.x()) / at.pixelsPerMm;
    p.setPen(Marker);
    drawFittedText(p, QRectF(corner.x() - 40, gapY + 6, 420, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("项目位置 → 文字从右边约两个字母宽处开始（10号字约 %1 毫米）")
                       .arg(QString::number(gapMm, 'f', 1)),
                   sansFont(13, true));

    // What the numbers mean.
    p.setPen(Caption);
    drawFittedText(p, QRectF(20, 306, 560, 22), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("距左、距顶：从纸张左边、上边量到项目位置（红点），文字在它右边开始打印"),
                   sansFont(15, true));
    p.setPen(QColor(0x4f, 0x5b, 0x62));
    drawFittedText(p, QRectF(20, 330, 560, 20), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("单位为 0.1 毫米：100 即 10 毫米；整体偏移再加在每一项上"), sansFont(13));
    p.end();
    return img;
}

} // namespace kdd::formgen
