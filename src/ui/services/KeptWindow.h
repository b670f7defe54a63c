#pragma once

#include "ui/services/AppContext.h"

#include <QString>
#include <QWidget>

namespace kdd::ui {

// Windows the main frame keeps while they are hidden (the batch list, the
// copies window): one of each, made on first use, closed with the frame.
template <typename Window>
Window *keptWindow(AppContext &main)
{
    if (auto *w = main.frame()->findChild<Window *>(QString(), Qt::FindDirectChildrenOnly))
        return w;
    return new Window(main);
}

// The kept window shown in front.
template <typename Window>
Window *showKeptWindow(AppContext &main)
{
    Window *w = keptWindow<Window>(main);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace kdd::ui
