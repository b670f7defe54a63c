/*
 * Paints a waybill form picture from a template's boxes and the per-template styles of FormSheet.
 * WaybillPainter's constructor does all the layout: it reads the colours, pairs each box with its
 * FormField, merges boxes into ruled cells, adds sender and receiver title bands to the left of
 * their cells, then stretches the cells so that together they tile the body. paint() then draws
 * the header, the body and the footer from that stored state. m_body is the union of all cells and
 * bands. When no box has a cell it stays null, and the header and footer fall back to fixed parts
 * of the page height.
 */
#include "WaybillPicture.h"

#include "Painting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kdd::formgen {

namespace {

// A template box together with the FormField looked up for it once, at construction.
struct PlacedBox
{
    QString name;
    QRect rect;
    FormField field;
};

struct Cell
{
    QRect rect;
    QList<int> boxes;   // indexes into the painter's boxes
};

// The overlap is inclusive and in pixels, and it is zero or negative when the spans do not meet.
// For example, rows 10 to 19 and 15 to 30 overlap by 19 - 15 + 1 = 5.
int verticalOverlap(const QRect &a, const QRect &b)
{
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
}

int horizontalOverlap(const QRect &a, const QRect &b)
{
    return std::min(a.right(), b.right()) - std::max(a.left(), b.left()) + 1;
}

// Lines are drawn on pixel columns and rows: a rectangle's edges are its
// left and top and the first column and row after it, so that neighbouring
// cells share their rules.
void ruleRect(QPainter &p, const QRect &r)
{
    // QRect::right() is left + width - 1, so adding 1 gives the first column after the rectangle.
    const int l = r.left(), t = r.top(), rr = r.right() + 1, b = r.bottom() + 1;
    p.drawLine(l, t, rr, t);
    p.drawLine(l, b, rr, b);
    p.drawLine(l, t, l, b);
    p.drawLine(rr, t, rr, b);
}

// FNV-1a, so the sample bar code is the same on every build.
quint32 stableHash(const QString &s)
{
    // The hash runs over UTF-16 code units, so the same string always gives the same seed.
    quint32 h = 2166136261u;
    for (QChar c : s) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

class WaybillPainter
{
public:
    WaybillPainter(const WaybillTemplate &t, const FormSheet &formSheet)
        : m_t(t), m_sheet(formSheet)
    {
        // Each colour has a fallback, and the accent falls back to the ink.
        m_ink = formSheet.colour(t.id, QStringLiteral("ink"), QColor(0x37, 0x47, 0x4f));
        m_accent = formSheet.colour(t.id, QStringLiteral("accent"), m_ink);
        m_line = formSheet.colour(t.id, QStringLiteral("line"), QColor(0x60, 0x60, 0x60));
        m_head = formSheet.colour(t.id, QStringLiteral("head"), QColor(0x30, 0x30, 0x30));
        for (const auto &b : t.boxes)
            m_boxes.append({b.name, b.rect, formSheet.field(t.id, b.name)});
        // The order matters. buildCells sets m_body, buildBands then enlarges it, and stretchCells
        // grows the cells against the bands and against the final m_body.
        buildCells();
        buildBands();
        stretchCells();
    }

    QImage paint()
    {
        QImage img(m_t.size, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0xfe, 0xfd, 0xf9));
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintHeader(p);
        if (!m_body.isNull()) {
            paintBands(p);
            paintRules(p);
            for (const PlacedBox &b : std::as_const(m_boxes))
                paintBox(p, b);
        }
        paintFooter(p);
        p.end();
        return img;
    }

private:
    // The search is linear and ignores case, returning the first match or nullptr.
    const PlacedBox *box(const QString &name) const
    {
        for (const PlacedBox &b : m_boxes)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
        return nullptr;
    }

    // Every box gets the cell FormSheet grows around it; a box whose field
    // continues a cell joins the nearest cell at its left.
    void buildCells()
    {
        QList<int> order;
        for (int i = 0; i < m_boxes.size(); ++i)
            if (m_boxes[i].field.hasCell())
                order.append(i);
        // Sorting by left edge means that when a joining box is reached, any cell at its left has
        // already been built.
        std::sort(order.begin(), order.end(),
                  [this](int a, int b) { return m_boxes[a].rect.left() < m_boxes[b].rect.left(); });
        for (int i : order) {
            const QRect piece = m_boxes[i].field.cellAround(m_boxes[i].rect);
            int into = -1;
            if (m_boxes[i].field.joins) {
                for (int c = 0; c < m_cells.size(); ++c) {
                    const QRect &r = m_cells[c].rect;
                    // A cell qualifies if it overlaps the piece vertically by more than 2 pixels
                    // and ends no more than one pixel past the piece's left edge. Among qualifying
                    // cells, the one reaching furthest right, the nearest, is chosen. If none
                    // qualifies, the box starts a cell of its own.
                    if (verticalOverlap(r, piece) > 2 && r.right() <= piece.left() + 1
                        && (into < 0 || r.right() > m_cells[into].rect.right()))
                        into = c;
                }
            }
            if (into < 0) {
                m_cells.append({piece, {i}});
            } else {
                // The union is the bounding rectangle, so a joined cell may also cover the gap
                // between its pieces.
                m_cells[into].rect |= piece;
                m_cells[into].boxes.append(i);
            }
        }
        for (const Cell &c : std::as_const(m_cells))
            m_body |= c.rect;
    }

    void buildBands()
    {
        // For each group, the cells of its band members that have cells are united. A band
        // BandWidth wide is then placed right against that union's left side, at the same height.
        // A group with no such members gets no band.
        for (const QString &group : {QStringLiteral("sender"), QStringLiteral("receiver")}) {
            QRect united;
            for (const QString &name : m_sheet.bandMembers(group))
                if (const PlacedBox *b = box(name); b && b->field.hasCell())
                    united |= b->field.cellAround(b->rect);
            if (united.isNull())
                continue;
            const QRect band(united.left() - BandWidth, united.top(), BandWidth, united.height());
            m_bands.append({band, m_sheet.bandTitle(m_t.id, group)});
            m_body |= band;
        }
    }

    // Cells grow to their neighbours and to the body's edges, so the ruling
    // closes even where the boxes leave room.
    void stretchCells()
    {
        // The horizontal pass reads the fixed snapshot, so one cell's growth cannot change
        // another's limit in the same pass. The vertical pass then reads the grown list. Bands
        // come after the cells in both lists, so they block growth but are never grown themselves.
        QList<QRect> fixed;
        for (const Cell &c : std::as_const(m_cells))
            fixed.append(c.rect);
        for (const auto &b : std::as_const(m_bands))
            fixed.append(b.first);
        QList<QRect> grown = fixed;
        for (int i = 0; i < m_cells.size(); ++i) {
            QRect r = fixed[i];
            int right = m_body.right();
            bool hasLeft = false;
            for (int j = 0; j < fixed.size(); ++j) {
                if (j == i || verticalOverlap(r, fixed[j]) <= 2)
                    continue;
                // A neighbour starting at or right of r's right edge caps r one pixel before it.
                // For example, a cell ending at 100 with a neighbour starting at 150 grows to 149.
                // ruleRect then draws its right rule on column 150, which is the neighbour's left
                // rule.
                if (fixed[j].left() >= r.right())
                    right = std::min(right, fixed[j].left() - 1);
                if (fixed[j].right() <= r.left())
                    hasLeft = true;
            }
            r.setRight(right);
            // With nothing to its left, the cell reaches the body's left edge.
            if (!hasLeft)
                r.setLeft(m_body.left());
            grown[i] = r;
        }
        for (int i = 0; i < m_cells.size(); ++i) {
            QRect r = grown[i];
            int bottom = m_body.bottom();
            bool hasAbove = false;
            for (int j = 0; j < grown.size(); ++j) {
                if (j == i || horizontalOverlap(r, grown[j]) <= 2)
                    continue;
                if (grown[j].top() >= r.bottom())
                    bottom = std::min(bottom, grown[j].top() - 1);
                if (grown[j].bottom() <= r.top())
                    hasAbove = true;
            }
            r.setBottom(bottom);
            if (!hasAbove)
                r.setTop(m_body.top());
            m_cells[i].rect = r;
        }
    }

    // --- header ---------------------------------------------------------

    void paintHeader(QPainter &p)
    {
        const int W = m_t.size.width();
        // The header ends where the body starts, or at a seventh of the page height when there is
        // no body.
        const int bottom = m_body.isNull() ? m_t.size.height() / 7 : m_body.top();
        p.fillRect(QRect(0, 0, W, 3), m_ink);
        // The accent overlays the last 120 pixels of the 3-pixel top stripe.
        p.fillRect(QRect(W - 120, 0, 120, 3), m_accent);

        // The courier's name block.
        const QString brand = m_sheet.style(m_t.id, QStringLiteral("brand"), m_t.describe);
        const QString latin = m_sheet.style(m_t.id, QStringLiteral("brandLatin"));
        // A brand made only of ASCII, and also an empty one, is drawn larger and in italics. The
        // brand defaults to the template's description.
        bool latinBrand = true;
        for (QChar c : brand)
            latinBrand = latinBrand && c.unicode() < 0x80;
        QFont brandFont = sansFont(latinBrand ? 30 : 22, true);
        brandFont.setItalic(latinBrand);
        brandFont.setLetterSpacing(QFont::AbsoluteSpacing, latinBrand ? 1 : 2);
        QFont latinFont = sansFont(latinBrand ? 10 : 9, true);
        latinFont.setLetterSpacing(QFont::AbsoluteSpacing, latinBrand ? 1 : 1.5);
        const qreal bw = std::max(QFontMetricsF(brandFont).horizontalAdvance(brand),
                                  QFontMetricsF(latinFont).horizontalAdvance(latin));
        // The block is as wide as the wider of its two lines plus 26 pixels. Its height is the
        // header height less 16, but never below 30.
        const QRectF logo(8, 8, std::ceil(bw) + 26, std::max(30, bottom - 16));
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_ink);
        p.drawRoundedRect(logo, 5, 5);
        p.setPen(Qt::white);
        // When a second line is present, the brand takes the upper 64 % of the block.
        const qreal brandH = logo.height() * (latin.isEmpty() ? 1.0 : 0.64);
        p.setFont(brandFont);
        p.drawText(QRectF(logo.left(), logo.top() + 2, logo.width(), brandH), Qt::AlignCenter, brand);
        if (!latin.isEmpty()) {
            p.setPen(lighter(m_ink, 0.82));
            p.setFont(latinFont);
            p.drawText(QRectF(logo.left(), logo.top() + brandH - 1, logo.width(), logo.height() - brandH - 4),
                       Qt::AlignHCenter | Qt::AlignTop, latin);
        }
        p.restore();

        // Title, between the name block and the waybill number.
        const PlacedBox *number = box(QStringLiteral("zdPJBH"));
        const int midLeft = int(logo.right()) + 14;
        // The title area stops 10 pixels before the number box's left edge, moved further left by
        // its field's left value. max(0, …) keeps the width from going negative when the logo
        // reaches that point.
        const int midRight = number ? number->rect.left() - number->field.left() - 10 : W - 10;
        const QRect mid(midLeft, 6, std::max(0, midRight - midLeft), bottom - 10);
        QFont titleFont = serifFont(21, true);
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
        p.setPen(m_ink);
        drawFittedText(p, QRectF(mid.left(), mid.top(), mid.width(), 28), Qt::AlignCenter,
                       m_sheet.style(m_t.id, QStringLiteral("title"), QStringLiteral("快递运单")), titleFont);

        // Second line: copy name and service line, kept clear of the chooser.
        QRect second(mid.left(), mid.top() + 30, mid.width(), std::max(14, mid.bottom() - mid.top() - 30));
        // When the chooser box overlaps the second line, the line starts 10 pixels right of it.
        if (const PlacedBox *chooser = box(QStringLiteral("zdZYYYQC")); chooser && chooser->rect.intersects(second))
            second.setLeft(chooser->rect.right() + 10);
        QStringList parts;
        const QString subtitle = m_sheet.style(m_t.id, QStringLiteral("subtitle"));
        if (!subtitle.isEmpty())
            parts << subtitle;
        const QString hotline = m_sheet.style(m_t.id, QStringLiteral("hotline"));
        if (!hotline.isEmpty())
            parts << QStringLiteral("客服热线 ") + hotline;
        p.setPen(m_head);
        // If there is neither a subtitle nor a hotline, the joined text is empty and
        // drawFittedText draws nothing.
        drawFittedText(p, second, Qt::AlignCenter, parts.join(QStringLiteral("  ·  ")), sansFont(11));

        if (number)
            paintNumber(p, *number);
    }

    // The pre-printed number: a bar code with the number under it.
    void paintNumber(QPainter &p, const PlacedBox &b)
    {
        const QString number = m_sheet.style(m_t.id, QStringLiteral("number"), QStringLiteral("0000 0000 0000"));
        // The bar strip is inset 4 pixels from the box sides and runs from y 7 to 3 pixels above
        // the box, at least 8 pixels high.
        const QRect bars(b.rect.left() + 4, 7, b.rect.width() - 8, std::max(8, b.rect.top() - 10));
        quint32 seed = stableHash(number);
        // Each call is one linear congruential step that returns the top 8 bits. Taken modulo 3,
        // these give bar widths of 1 to 3 pixels and gaps of 2 to 4 pixels.
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 24;
        };
        p.save();
        const QColor barColour(0x14, 0x14, 0x14);
        int x = bars.left();
        for (int guard : {2, 1, 1})   // start pattern
            p.fillRect(QRect(x, bars.top(), guard, bars.height()), barColour), x += guard + 1;
        // Random bars stop at least 8 pixels before the right edge, so the last one ends by right
        // - 7. The stop pattern from right - 6 fills exactly 7 pixels, ending on the right edge.
        while (x < bars.right() - 8) {
            const int w = 1 + int(next() % 3);
            p.fillRect(QRect(x, bars.top(), w, bars.height()), barColour);
            x += w + 1 + int(next() % 3);
        }
        x = bars.right() - 6;
        for (int guard : {2, 1, 2})   // stop pattern
            p.fillRect(QRect(x, bars.top(), guard, bars.height()), barColour), x += guard + 1;
        p.setPen(barColour);
        QFont f = monoFont(14, true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        // The number text is drawn inside the box itself, under the bars.
        drawFittedText(p, b.rect, Qt::AlignCenter, number, f);
        p.restore();
    }

    // --- body -----------------------------------------------------------

    void paintBands(QPainter &p)
    {
        for (const auto &[rect, title] : std::as_const(m_bands)) {
            // The band is widened and heightened by 1 pixel to cover the rule columns that
            // ruleRect draws just outside cells.
            p.fillRect(rect.adjusted(0, 0, 1, 1), m_ink);
            // The title reads downwards, one character under the other, in
            // the band's upper part (the pick mark sits at its foot).
            QFont f = sansFont(13, true);
            const qreal step = 17;
            // The title is centred in the band's height less 26 pixels kept at the foot, and
            // starts at least 8 pixels from the top. For example, a 200-pixel band with 3
            // characters starts 61.5 pixels down.
            const qreal top = rect.top() + std::max(8.0, (rect.height() - 26 - step * title.size()) / 2);
            p.setPen(Qt::white);
            p.setFont(f);
            for (int i = 0; i < title.size(); ++i)
                p.drawText(QRectF(rect.left(), top + i * step, rect.width() + 1, step), Qt::AlignCenter,
                           title.mid(i, 1));
        }
    }

    void paintRules(QPainter &p)
    {
        p.save();
        p.setPen(QPen(m_line, 1));
        for (const Cell &c : std::as_const(m_cells))
            ruleRect(p, c.rect);
        // The body's frame is heavier.
        p.setPen(QPen(m_ink, 2));
        p.setBrush(Qt::NoBrush);
        // The +1 puts the frame on the same pixel columns and rows as the cell rules.
        p.drawRect(QRectF(m_body.left(), m_body.top(), m_body.width() + 1, m_body.height() + 1));
        p.restore();
    }

    void paintHeading(QPainter &p, const PlacedBox &b)
    {
        const FormField &f = b.field;
        p.setPen(m_head);
        if (!f.heading.isEmpty()) {
            // A MemoTop heading sits in the strip just above its box. Every other heading goes
            // left of the box, Gap pixels away and sized by textUnits. For a Memo box the heading
            // is kept to its top 20 pixels.
            if (f.kind == FormField::MemoTop) {
                drawFittedText(p, QRectF(b.rect.left(), b.rect.top() - TopStrip - 1, b.rect.width(), TopStrip),
                               Qt::AlignLeft | Qt::AlignVCenter, f.heading, sansFont(HeadingPixels));
            } else {
                const int w = textUnits(f.heading) + 1;
                const QRectF r(b.rect.left() - Gap - w, b.rect.top(), w, f.kind == FormField::Memo ? 20 : b.rect.height());
                drawFittedText(p, r, Qt::AlignLeft | Qt::AlignVCenter, f.heading, sansFont(HeadingPixels));
            }
        }
        if (!f.suffix.isEmpty()) {
            const QRectF r(b.rect.right() + 1 + Gap, b.rect.top(), textUnits(f.suffix) + 2, b.rect.height());
            drawFittedText(p, r, Qt::AlignLeft | Qt::AlignVCenter, f.suffix, sansFont(HeadingPixels));
        }
    }

    void paintBox(QPainter &p, const PlacedBox &b)
    {
        const FormField &f = b.field;
        // Boxes of kind None draw nothing, not even their heading.
        if (f.kind == FormField::None)
            return;
        paintHeading(p, b);
        const QRect &r = b.rect;
        p.save();
        switch (f.kind) {
        case FormField::Postcode: {
            // There are six squares, each centred in its sixth of the box. Their side is the pitch
            // less 3, limited by the height less 2. For example, a box 120 wide and 22 high gives
            // pitch 20 and side 17, and the first square starts at x + 2.
            const qreal pitch = r.width() / 6.0;
            const int side = int(std::min(pitch - 3, qreal(r.height() - 2)));
            p.setPen(QPen(m_line, 1));
            p.setBrush(QColor(0xff, 0xff, 0xff));
            for (int i = 0; i < 6; ++i) {
                const int x = r.left() + qRound(i * pitch + (pitch - side) / 2);
                p.drawRect(x, r.center().y() - side / 2, side, side);
            }
            break;
        }
        case FormField::Amount: {
            static const QStringList units = {QStringLiteral("万"), QStringLiteral("仟"), QStringLiteral("佰"),
                                              QStringLiteral("拾"), QStringLiteral("元"), QStringLiteral("角"),
                                              QStringLiteral("分")};
            // There are seven columns, one for each unit. The box is extended upwards by TopStrip
            // to make room for the unit labels. The rule at i == 5, between the 元 and 角 columns,
            // is drawn in ink.
            const qreal pitch = r.width() / 7.0;
            p.setPen(QPen(m_line, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.left(), r.top() - TopStrip, r.width(), r.height() + TopStrip);
            p.drawLine(r.left(), r.top(), r.right() + 1, r.top());
            for (int i = 1; i < 7; ++i) {
                const int x = r.left() + qRound(i * pitch);
                p.setPen(QPen(i == 5 ? m_ink : m_line, 1));
                p.drawLine(x, r.top() - TopStrip, x, r.bottom() + 1);
            }
            p.setPen(m_head);
            for (int i = 0; i < 7; ++i)
                drawFittedText(p, QRectF(r.left() + i * pitch, r.top() - TopStrip, pitch, TopStrip), Qt::AlignCenter,
                               units[i], sansFont(10));
            break;
        }
        case FormField::Tick: {
            const int side = 10;
            const QRect square(r.left() + 2, r.center().y() - side / 2, side, side);
            p.setPen(QPen(m_ink, 1));
            p.setBrush(Qt::white);
            p.drawRect(square);
            bool ok = false;
            // The characters after the first eight of the box name are parsed as an index into the
            // captions. A name that does not parse gets no caption, and an index out of range
            // gives an empty caption, which draws nothing.
            const int index = b.name.mid(8).toInt(&ok);
            p.setPen(m_head);
            if (ok)
                drawFittedText(p, QRectF(square.right() + 5, r.top(), r.right() - square.right() - 4, r.height()),
                               Qt::AlignLeft | Qt::AlignVCenter, m_t.captions.value(index), sansFont(HeadingPixels));
            break;
        }
        case FormField::Memo:
        case FormField::MemoTop: {
            // Faint writing lines in boxes of several lines.
            const int lines = qRound(r.height() / 19.0);
            p.setPen(QPen(lighter(m_line, 0.7), 1, Qt::DotLine));
            for (int i = 1; i < lines; ++i) {
                const int y = r.top() + qRound(i * r.height() / qreal(lines));
                p.drawLine(r.left(), y, r.right(), y);
            }
            break;
        }
        default:
            break;
        }
        p.restore();
    }

    // --- footer ---------------------------------------------------------

    void paintFooter(QPainter &p)
    {
        const int W = m_t.size.width();
        // The footer starts 2 pixels below the body, or 36 pixels above the page bottom when there
        // is no body. It is skipped under 14 pixels and gets a second line from 32 pixels.
        const int top = m_body.isNull() ? m_t.size.height() - 36 : m_body.bottom() + 2;
        const int height = m_t.size.height() - top;
        if (height < 14)
            return;
        const bool twoLines = height >= 32;
        const int lineH = twoLines ? 16 : std::min(18, height - 4);
        const QFont f = sansFont(11);
        const QFontMetricsF fm(f);
        p.save();
        p.setPen(m_head);
        p.setFont(f);
        qreal x = 10;
        const QRectF first(0, top + (twoLines ? 1 : 4), W, lineH);
        // label and blank move the shared cursor x. Each blank is an underline 2 pixels above the
        // line's bottom, followed by a 4-pixel gap.
        auto label = [&](const QString &text) {
            p.drawText(QRectF(x, first.top(), fm.horizontalAdvance(text) + 2, first.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
            x += fm.horizontalAdvance(text) + 2;
        };
        auto blank = [&](qreal w) {
            p.setPen(QPen(m_line, 1));
            p.drawLine(QPointF(x, first.bottom() - 2), QPointF(x + w, first.bottom() - 2));
            p.setPen(m_head);
            x += w + 4;
        };
        label(QStringLiteral("收件人签名："));
        blank(110);
        x += 14;
        label(QStringLiteral("签收时间："));
        for (const QString &unit : {QStringLiteral("月"), QStringLiteral("日"), QStringLiteral("时")}) {
            blank(24);
            label(unit);
        }
        const QString hotline = m_sheet.style(m_t.id, QStringLiteral("hotline"));
        if (!hotline.isEmpty()) {
            p.setPen(m_ink);
            p.setFont(sansFont(12, true));
            // The hotline is right-aligned in whatever width remains to the right of the signature
            // blanks.
            p.drawText(QRectF(x + 10, first.top(), W - 10 - x - 10, first.height()), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("客服热线 ") + hotline);
        }
        if (twoLines) {
            // Terms and the copy's name, small, on a second line.
            const QRectF second(10, first.bottom() + 1, W - 20, std::min(14.0, top + height - first.bottom() - 1));
            const QString subtitle = m_sheet.style(m_t.id, QStringLiteral("subtitle"));
            const QFont small = sansFont(9, true);
            const qreal subtitleWidth = QFontMetricsF(small).horizontalAdvance(subtitle);
            p.setPen(lighter(m_head, 0.3));
            drawFittedText(p, second.adjusted(0, 0, -subtitleWidth - 24, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("寄件人签字即表示已阅读并同意本运单背面契约条款；请如实申报内件品名，"
                                          "禁寄物品不予收寄，贵重物品请保价。"),
                           sansFont(9));
            drawFittedText(p, second, Qt::AlignRight | Qt::AlignVCenter, subtitle, small);
        }
        p.restore();
    }

    const WaybillTemplate &m_t;
    const FormSheet &m_sheet;
    QColor m_ink, m_accent, m_line, m_head;
    QList<PlacedBox> m_boxes;
    QList<Cell> m_cells;
    QList<QPair<QRect, QString>> m_bands;
    QRect m_body;
};

} // namespace

QImage drawWaybill(const WaybillTemplate &t, const FormSheet &formSheet)
{
    // The painter holds references to t and formSheet, which are used only for the length of this
    // call.
    return WaybillPainter(t, formSheet).paint();
}

} // namespace kdd::formgen
