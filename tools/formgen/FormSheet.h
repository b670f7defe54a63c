#pragma once

// The printed side of a delivered waybill form (data/forms/forms.ini): what
// kind of cell each input box sits in, its heading and suffix, the title
// bands and each courier's style. The layouts place the boxes inside their
// cells with the geometry below; the picture drawing grows the cells back
// around the boxes with the same geometry.

#include "core/util/IniFile.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

namespace kdd::formgen {

// The windows show a template's picture with its top left corner two pixels
// inside the picture panel, whose pixels place the input boxes: a box at
// (x, y) of the panel lies over (x - 2, y - 2) of the picture.
inline constexpr int PictureInset = 2;

// Cell geometry in picture pixels.
inline constexpr int PadX = 3;           // box to cell edge, left and right
inline constexpr int PadY = 3;           // box to cell edge, top and bottom
inline constexpr int Gap = 3;            // heading or suffix to box
inline constexpr int TopStrip = 13;      // heading strip above memotop and amount boxes
inline constexpr int BandWidth = 22;     // sender / receiver title band
inline constexpr int HeadingPixels = 11; // heading text height
inline constexpr int PostcodePitch = 17; // one postcode cell
inline constexpr int AmountPitch = 18;   // one amount cell (万 … 分)

// Layout width of a heading: 11 per Chinese character, 6 per other character.
int textUnits(const QString &text);

struct FormField
{
    enum Kind { Text, Memo, MemoTop, Postcode, Amount, Tick, Barcode, None };
    Kind kind = None;
    QString heading;
    QString suffix;
    bool joins = false;   // continues the cell of the box to its left
    bool described = false; // forms.ini describes the control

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

// The description of the delivered forms, read from forms.ini.
class FormSheet
{
public:
    explicit FormSheet(const QString &iniPath);
    bool isValid() const { return !m_ini.sections().isEmpty(); }

    // The field of control name on template id; a kind of None when the
    // file does not know the control.
    FormField field(int id, const QString &name) const;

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
