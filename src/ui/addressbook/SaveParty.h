#pragma once

#include "core/addressbook/Address.h"

#include <QString>

#include <functional>

class QWidget;

namespace kdd {
class ProgramFolder;
}

namespace kdd::ui {

class AppContext;
struct WindowServices;

// The sender or receiver typed on a waybill, to be kept in the address book.
struct PendingParty : Address
{
    QString role;        // "寄件人" or "收件人"
};

// The sender or receiver boxes of a waybill window, read by control name.
// A sender with a contact but no unit is kept as "单位不详"; the receiver
// box's prompt counts as empty.
PendingParty pendingFromWaybill(bool receiver, const std::function<QString(const QString &)> &controlText);

// Stores the party: a party with the same name and contact is reported and
// opened in the editor; a new one is added at once, or, with
// completeBeforeSave, shown filled in the editor first. Returns the rows
// added at once (0 in every other case). Texts are trimmed here. The
// editor runs through services.partyEditor.
int savePartyFromForm(const ProgramFolder &folder, const WindowServices &services, bool completeBeforeSave,
                      PendingParty party, QWidget *parent = nullptr);
// The same with the main window's folder and setting.
int savePartyFromForm(AppContext &main, const PendingParty &party, QWidget *parent = nullptr);

} // namespace kdd::ui
