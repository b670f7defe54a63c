#pragma once

#include <QString>

namespace kdd {

class IniFile;

// Where the layout INI puts one input box over the template picture, in
// screen pixels.
struct ControlPlacement
{
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    bool visible = false;
    // False when a value was not a whole number; that value and the ones
    // read after it (order x, y, w, h) then count as 0.
    bool valid = true;
};

// Reads name.x/.y/.w/.h/.v from section [view] (keys without regard to
// case); missing keys give 0, 0, 1, 1 and hidden.
ControlPlacement readPlacement(const IniFile &layout, const QString &controlName);

// Message shown (once per input and load) for a placement that is not valid.
QString placementErrorMessage(const QString &controlName);

// Whether a template's layout file can place the input boxes. A file that
// is missing or empty is a template never laid out: its boxes stay hidden
// without a message. A file that cannot be read, or holds no INI sections
// with keys (binary garbage, a foreign file), would hide every box too, so
// the window tells the seller instead of showing a form without boxes.
struct LayoutFileCheck
{
    enum class Problem { None, NotLaidOut, Unreadable, Damaged };
    Problem problem = Problem::None;
    QString path;

    // A Chinese message naming the file and the cause; empty for None and
    // NotLaidOut.
    QString message() const;
};

LayoutFileCheck checkLayoutFile(const QString &path);

} // namespace kdd
