/*
 * Gives the form's view of the waybill control catalogue: which controls get a box, which print
 * and in what font, and each control's kind and label. Tick options appear once in the catalogue
 * and are expanded here into one control per option, named by tickControl; controlLabel reverses
 * that naming.
 */
#include "DeliveredControls.h"

namespace kdd::formgen {

namespace {

// The delivered forms print in 10 points, plain, but for these.
struct ItemFont
{
    const char *control;
    int fontSize;
    bool bold;
};
// Matched by exact control name; a printed control not listed here prints at 10 points, not bold.
inline constexpr ItemFont kItemFonts[] = {
    {"zdHKR", 11, false},    {"cbFromSite", 11, false}, {"zdHKRLXR", 11, false}, {"zdHKRYB", 11, false},
    {"zdSKR", 11, true},     {"cbDestSite", 12, true},  {"zdSKRLXR", 11, true},  {"zdSKRYB", 11, false},
    {"zdSign", 11, false},   {"zdJEDX1", 11, false},    {"zdBz", 9, false},
};
inline constexpr int kTickFontSize = 12;

bool onForm(const WaybillControl &c)
{
    // Customer-number fields get no box on the form.
    return c.field != PartyField::CustomerNumber;
}

} // namespace

QString tickControl(int index)
{
    // The index is zero-based; controlLabel turns it back into a one-based label.
    return WaybillControls::TickBoxPrefix + QString::number(index);
}

QStringList formControls(int ticks)
{
    QStringList names;
    for (const WaybillControl &c : WaybillControls::all()) {
        if (!onForm(c))
            continue;
        if (c.kind == ControlKind::TickBoxes) {
            for (int i = 0; i < ticks; ++i)
                names << tickControl(i);
        } else {
            names << c.name;
        }
    }
    return names;
}

QList<DeliveredItem> deliveredItems(int ticks)
{
    QList<DeliveredItem> items;
    for (const WaybillControl &c : WaybillControls::all()) {
        // Printing follows the catalogue's printed flag and order and does not depend on onForm.
        if (!c.printed)
            continue;
        if (c.kind == ControlKind::TickBoxes) {
            for (int i = 0; i < ticks; ++i)
                items.append({tickControl(i), kTickFontSize, false});
            continue;
        }
        DeliveredItem item{c.name, 10, false};
        for (const ItemFont &f : kItemFonts)
            if (c.name == QLatin1String(f.control))
                item = {c.name, f.fontSize, f.bold};
        items.append(item);
    }
    return items;
}

ControlKind controlKind(const QString &control)
{
    const WaybillControl *c = WaybillControls::find(control);
    // A name the catalogue does not know falls back to Edit instead of failing.
    return c ? c->kind : ControlKind::Edit;
}

QString controlLabel(const QString &control)
{
    const WaybillControl *c = WaybillControls::find(control);
    if (!c)
        return {};
    if (c->kind == ControlKind::TickBoxes)
        return c->label + QString::number(control.mid(WaybillControls::TickBoxPrefix.size()).toInt() + 1);
    return c->label;
}

} // namespace kdd::formgen
