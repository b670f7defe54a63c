/*
 * Emits closedUp after each close of the drop-down list.
 */
#include "CloseUpComboBox.h"

namespace kdd::ui {

void CloseUpComboBox::hidePopup()
{
    QComboBox::hidePopup();
    emit closedUp();
}

} // namespace kdd::ui
