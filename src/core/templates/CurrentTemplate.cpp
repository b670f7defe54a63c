/*
 * Holds the current template id and a one-shot override for the next opened window, and relays
 * change notices as signals.
 */
#include "CurrentTemplate.h"

#include <utility>

namespace kdd {

CurrentTemplate::CurrentTemplate(QObject *parent) : QObject(parent)
{
}

void CurrentTemplate::select(int id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit selected(id);
}

int CurrentTemplate::takeOpening()
{
    // The override is cleared on every take, so it applies to one opening only.
    const int asked = std::exchange(m_nextOpening, 0);
    return asked > 0 ? asked : m_id;
}

void CurrentTemplate::notifyChanged(int id)
{
    if (id > 0)
        emit changed(id);
}

void CurrentTemplate::notifyListChanged()
{
    emit listChanged();
}

} // namespace kdd
