#pragma once

// The printed side of the waybill pictures (data/forms/forms.ini): what kind
// of cell each input box sits in, its heading and suffix, the title bands and
// each template's courier style. data/forms/make_layouts.py reads the same
// file and places the boxes with the geometry below, which the picture
// drawing reverses.

#include "util/IniFile.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

namespace kdd::formgen {

// Cell geometry in picture pixels, shared with make_layouts.py.
inline constexpr int PadX = 3;
inline constexpr int PadY = 3;
inline constexpr int Gap = 3;
inline constexpr int TopStrip = 13;
inline constexpr int BandWidth = 22;
inline constexpr int HeadingPixels = 11;

// Layout width of a heading: 11 per Chinese character, 6 per other character.
int textUnits(const QString &text);

struct FieldSpec
{
    enum Kind { Text, Memo, MemoTop, Postcode, Amount, Tick, Barcode, None };
    Kind kind = None;
    QString heading;
    QString suffix;
    bool joins = false;   // continues the cell of the box to its left

    // Pixels the printed cell takes beside the box.
    int left() const;
    int right() const;
    int top() const;
    int bottom() const { return PadY; }
    // The printed cell around a box of this field (before it is stretched
    // to its neighbours).
    QRect cellAround(const QRect &box) const;
    // Whether the picture has a cell for it (the header and screen-only
    // boxes have none).
    bool hasCell() const { return kind != None && kind != Barcode; }
};

class FormSpec
{
public:
    explicit FormSpec(const QString &iniPath);
    bool isValid() const { return !m_ini.sections().isEmpty(); }

    // The field of control name on template id; a kind of None when the
    // file does not know the control.
    FieldSpec field(int id, const QString &name) const;

    // A style key of template id, or fallback.
    QString style(int id, const QString &key, const QString &fallback = {}) const;
    QColor colour(int id, const QString &key, const QColor &fallback) const;

    QStringList bandMembers(const QString &group) const;
    QString bandTitle(int id, const QString &group) const;

private:
    QString lookup(int id, const QString &key) const;

    IniFile m_ini;
};

} // namespace kdd::formgen
