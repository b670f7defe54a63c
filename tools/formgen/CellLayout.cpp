/*
 * Lays out one template's input boxes in ruled cells, using the margins FormSheet gives for each
 * control. rows splits a row's width among its cells and hands each cell to cell. cell splits that
 * among its boxes, checks them and records each through place into m_boxes. band reads m_boxes, so
 * placePickMarks must run after the sender's and receiver's cells are placed. Any layout that
 * cannot be built throws LayoutError naming the template.
 */
#include "CellLayout.h"

#include "EntryMetrics.h"

#include <algorithm>

namespace kdd::formgen {

namespace {

// Smallest width in pixels any box may get, checked for fixed and flexible boxes alike.
inline constexpr int MinimumBox = 20;

} // namespace

CellLayout::CellLayout(const FormSheet &sheet, int templateId, const QStringList &tickCaptions)
    : m_sheet(sheet), m_id(templateId), m_captions(tickCaptions)
{
}

QString CellLayout::where() const
{
    // Appended to every error message so that it names the template.
    return QStringLiteral(" on template %1").arg(m_id);
}

FormField CellLayout::field(const QString &name) const
{
    const FormField f = m_sheet.field(m_id, name);
    // A control FormSheet has no geometry for stops the layout rather than getting default
    // margins.
    if (!f.described)
        throw LayoutError(QStringLiteral("forms.ini does not describe ") + name);
    return f;
}

int CellLayout::fixedWidth(const QString &name, FormField::Kind kind) const
{
    switch (kind) {
    case FormField::Postcode:
        return 6 * PostcodePitch;
    case FormField::Amount:
        return 7 * AmountPitch;
    case FormField::Tick: {
        // Room for the caption whole, and a pixel to spare.
        const QString caption = m_captions.value(name.mid(int(qstrlen("defCheck"))).toInt());
        return minimumBox(name, caption).width() + 1;
    }
    default:
        // Every other kind returns Rest, so a box given no width takes what the cell leaves.
        return Rest;
    }
}

void CellLayout::cell(int x, int y, int w, int h, const QList<CellItem> &items)
{
    struct Box
    {
        QString name;
        int width, left, right, top;
    };
    QList<Box> boxes;
    for (const CellItem &item : items) {
        const FormField f = field(item.name);
        // Only the first box may start a cell; each later box must be a joining field or have kind
        // None.
        if (!boxes.isEmpty() && !(f.joins || f.kind == FormField::None))
            throw LayoutError(item.name + QStringLiteral(" cannot continue a cell") + where());
        if (boxes.isEmpty() && f.joins)
            throw LayoutError(item.name + QStringLiteral(" must not start a cell") + where());
        const int width = item.width == Rest ? fixedWidth(item.name, f.kind) : item.width;
        boxes.append({item.name, width, f.left(), f.right(), f.top()});
    }
    // At most one box may be flexible, since the leftover width cannot be shared.
    const auto flexible = std::count_if(boxes.begin(), boxes.end(), [](const Box &s) { return s.width == Rest; });
    if (flexible > 1)
        throw LayoutError(QStringLiteral("more than one box takes the rest of a cell") + where());
    // used sums every box's left and right margins plus each fixed width, and the flexible box
    // gets w - used. For example, w 200 with margins 10 and 5 and a fixed 50 leaves 135.
    int used = 0;
    for (const Box &s : std::as_const(boxes))
        used += s.left + s.right + (s.width == Rest ? 0 : s.width);
    for (Box &s : boxes)
        if (s.width == Rest)
            s.width = w - used;
    // With a flexible box, an overflow shows up instead as a width below MinimumBox in the next
    // loop.
    if (!flexible && used > w)
        throw LayoutError(QStringLiteral("cell too narrow for ") + items.first().name + where());
    int cx = x;
    for (const Box &s : std::as_const(boxes)) {
        if (s.width < MinimumBox)
            throw LayoutError(QStringLiteral("box ") + s.name + QStringLiteral(" too small") + where());
        // The box height leaves the field's top margin above and PadY below.
        place(s.name, QRect(cx + s.left, y + s.top, s.width, h - s.top - PadY));
        cx += s.left + s.width + s.right;
    }
}

int CellLayout::rows(int x, int y, int width, const QList<CellRow> &rows)
{
    for (const CellRow &row : rows) {
        int fixed = 0, rest = 0;
        for (const RowCell &c : row.cells)
            c.width == Rest ? ++rest : fixed += c.width;
        int cx = x;
        for (const RowCell &c : row.cells) {
            // Rest cells share what the fixed cells leave by integer division. With width 301,
            // fixed 100 and two Rest cells, each gets 100 and one pixel stays unused, so the width
            // check below applies only to rows without a Rest cell.
            const int w = c.width == Rest ? (width - fixed) / rest : c.width;
            cell(cx, y, w, row.height, c.items);
            cx += w;
        }
        if (cx != x + width && rest == 0)
            throw LayoutError(QStringLiteral("row at y=%1 is %2 wide, not %3").arg(y).arg(cx - x).arg(width) + where());
        y += row.height;
    }
    return y;
}

void CellLayout::place(const QString &name, const QRect &box)
{
    // Each name may be placed once, by cell or by hand, so a control listed in two cells is
    // caught.
    if (m_boxes.contains(name))
        throw LayoutError(name + QStringLiteral(" laid out twice") + where());
    m_boxes.insert(name, box);
}

QRect CellLayout::band(const QStringList &members) const
{
    QRect united;
    for (const QString &name : members) {
        if (!m_boxes.contains(name))
            continue;
        const FormField f = field(name);
        const QRect b = m_boxes.value(name);
        // Each placed member's box is widened back by its field's margins and PadY to the area it
        // takes in its cell. Members not placed are skipped above, and the union of these areas is
        // the group's extent.
        united |= QRect(QPoint(b.left() - f.left(), b.top() - f.top()),
                        QPoint(b.right() + f.right(), b.bottom() + PadY));
    }
    // The band is BandWidth wide and sits just left of that extent, with the same top and height.
    return QRect(united.left() - BandWidth, united.top(), BandWidth, united.height());
}

void CellLayout::placePickMarks()
{
    for (const auto &[mark, group] : {std::pair{"shpHKR", "sender"}, std::pair{"shpskr", "receiver"}}) {
        const QRect b = band(m_sheet.bandMembers(QString::fromLatin1(group)));
        // An 18-pixel square 2 pixels in from the band's left edge, its bottom 3 pixels above the
        // band's bottom.
        place(QString::fromLatin1(mark), QRect(b.left() + 2, b.top() + b.height() - 21, 18, 18));
    }
}

} // namespace kdd::formgen
