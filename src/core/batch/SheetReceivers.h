#pragma once

#include "ReceiverList.h"

#include <QList>

namespace kdd {

struct SheetText;

// The receivers of a spreadsheet, its columns matched by their headers as
// the import matches them for a batch list. Rows without unit, contact and
// telephone are left out; without a unit column the contact stands in for
// the unit, as the import offers.
struct SheetReceivers
{
    QList<Receiver> receivers;
    int skipped = 0;            // rows without unit, contact and telephone
    bool hasUnitOrContact = false;

    static SheetReceivers read(const SheetText &sheet);
};

} // namespace kdd
