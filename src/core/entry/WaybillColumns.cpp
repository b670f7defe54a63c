/*
 * Derives the saved-column table once from the control catalogue, keeping only stored controls in
 * catalogue order. Lookups and both statement orders are served from that static copy.
 */
#include "WaybillColumns.h"

#include "WaybillControls.h"

namespace kdd::WaybillColumns {

const QList<WaybillColumn> &all()
{
    static const QList<WaybillColumn> columns = [] {
        QList<WaybillColumn> out;
        for (const WaybillControl &c : WaybillControls::all()) {
            if (!c.stored())
                continue;
            const auto text = [](ColumnText t) {
                return t == ColumnText::Trimmed ? WaybillColumn::Text::Trimmed : WaybillColumn::Text::AsTyped;
            };
            // The tick options are stored as the captions of the ticked boxes.
            const QString control = c.kind == ControlKind::TickBoxes ? QString() : c.name;
            // Tick options get an empty control name, since their column holds the captions of the
            // ticked boxes rather than one control's text.
            out.append({c.column, control, text(c.onInsert), text(c.onUpdate), c.restored});
        }
        return out;
    }();
    return columns;
}

// Linear scan over the small static list; the returned pointer stays valid for the program's life.
const WaybillColumn *find(const QString &column)
{
    for (const WaybillColumn &c : all())
        if (c.column == column)
            return &c;
    return nullptr;
}

const QStringList &insertOrder()
{
    static const QStringList order = [] {
        QStringList out;
        for (const WaybillColumn &c : all())
            out << c.column;
        return out;
    }();
    return order;
}

// The update statement uses the same column order as the insert.
const QStringList &updateOrder()
{
    return insertOrder();
}

} // namespace kdd::WaybillColumns
