#pragma once

#include "core/util/ProgramFolder.h"

#include <QString>
#include <QStringList>

namespace kdd {

// Where one input box lies over the template picture, in screen pixels, as
// the layout boxes of design mode hold it.
struct InputBoxPlace
{
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    bool visible = false;
};

// The layout INI of one template as design mode edits it: the [view] keys
// of single inputs and "configItems", the inputs laid out in design mode
// (each name followed by ","), which is what moving every input moves.
// Every change is one atomic write of the file; false when it could not be
// written (the file is then unchanged).
class InputLayoutStore
{
public:
    enum class Axis { X, Y };

    InputLayoutStore(const ProgramFolder &folder, int templateId);

    const QString &path() const { return m_path; }

    // The names of "configItems", trimmed, without empty pieces, each once
    // (a name repeated by a hand-edited file or another program counts once,
    // compared without regard to case, so it never moves twice).
    QStringList configItems() const;

    // Writes name.x/.y/.w/.h and .v ("1" shown, "0" hidden), and appends
    // name + "," to "configItems" unless it is listed already.
    bool saveInput(const QString &name, const InputBoxPlace &place);

    // Adds delta to name.x (axis X) or name.y (axis Y) of every input listed
    // in "configItems"; a missing or unreadable value counts as 0. Inputs
    // not listed stay where they are.
    bool moveAll(Axis axis, int delta);

private:
    QString m_path;
};

} // namespace kdd
