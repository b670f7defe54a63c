#pragma once

// What an input box needs on the entry window to show its content whole:
// the window's font (宋体 9 pt on a 96 dpi screen) and the widgets' frames,
// arrows and tick squares.

#include <QSize>
#include <QString>

namespace kdd::formgen {

// Width of a text in the entry window's font, whole pixels.
int entryTextWidth(const QString &text);

// The smallest box for control; tickCaption is the caption of a tick
// option's box.
QSize minimumBox(const QString &control, const QString &tickCaption = {});

} // namespace kdd::formgen
