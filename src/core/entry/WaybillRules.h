#pragma once

#include <QDate>

namespace kdd {

class VisibleControls;
class WaybillDraft;
struct Address;
using PartyRow = Address;
struct WaybillSide;

// The automatic fills of the entry form, as rules over a draft: the entry
// window, batch printing and the command line apply the same ones.
namespace WaybillRules {

// A chosen party fills the rest of its side's boxes (the company box is the
// caller's): address, contact, telephone, country, province, city,
// postcode, mobile, then the telephone rules, then the town. On the
// receiver side the destination station follows the city when asked.
void fillParty(WaybillDraft &draft, const WaybillSide &side, const PartyRow &party, const VisibleControls &visible);

// A party chosen from the address book for a side: its name into the
// company box, then the fills of fillParty.
void fillChosenParty(WaybillDraft &draft, const WaybillSide &side, const PartyRow &party,
                     const VisibleControls &visible);

// The default sender into every sender box; a telephone equal to the
// mobile is dropped.
void fillDefaultSender(WaybillDraft &draft, const PartyRow &sender, const VisibleControls &visible);

// On a template without a mobile box an empty telephone takes the mobile.
void applyMobileRules(WaybillDraft &draft, const VisibleControls &visible);

// "合并手机到电话" switched: the receiver mobile is appended to or removed
// from the receiver telephone.
void mergeReceiverMobile(WaybillDraft &draft, bool merge);

// "目的站关联城市": the destination station takes the receiver city.
void receiverCityRule(WaybillDraft &draft);

// The year, month and day boxes of a date (four digits, two, two).
void setDateBoxes(WaybillDraft &draft, const QDate &date);
// The date picker's date and its boxes.
void setSendDate(WaybillDraft &draft, const QDate &date);
QDate sendDate(const WaybillDraft &draft);

// "新建": the receiver, goods, fees and number are emptied, the sender
// stays; the waybill is a new unsaved one dated today.
void clearForNew(WaybillDraft &draft, const QDate &today);

} // namespace WaybillRules
} // namespace kdd
