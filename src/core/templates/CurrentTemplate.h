#pragma once

#include <QObject>

namespace kdd {

// The template the seller works on: the one the entry window shows and
// prints, and the one design mode and the offset window open on unless told
// otherwise. There is one per running program. Windows that store a change
// to a template say so here, and the entry window, which listens, shows the
// template's current picture, layout and print settings.
class CurrentTemplate : public QObject
{
    Q_OBJECT

public:
    explicit CurrentTemplate(QObject *parent = nullptr);

    // The current template's number; 0 or less when there is none.
    int id() const { return m_id; }
    // The entry window chose or opened on a template (or closed: -1).
    void select(int id);

    // A window opens the next design or offset window on another template
    // than the current one (the offset window's "调整某个单项" opens design
    // mode on the template it calibrates); the current one stays.
    void openNextOn(int id) { m_nextOpening = id; }
    // The template the window being opened starts on: the one asked for by
    // openNextOn, once, else the current one.
    int takeOpening();

    // A window stored a change to a template's picture, layout, items or
    // offsets.
    void notifyChanged(int id);
    // Templates were added, replaced, renamed, shown, hidden or deleted.
    void notifyListChanged();

signals:
    void selected(int id);
    void changed(int id);
    void listChanged();

private:
    int m_id = 0;
    int m_nextOpening = 0;
};

} // namespace kdd
