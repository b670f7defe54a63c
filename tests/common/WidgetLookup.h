#pragma once

// Finds a window's control by name; a missing control ends the test run
// with its name rather than a null-pointer crash.

#include <QWidget>

namespace kdd::test {

template<typename T = QWidget>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace kdd::test
