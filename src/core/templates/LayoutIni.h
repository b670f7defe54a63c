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

} // namespace kdd
