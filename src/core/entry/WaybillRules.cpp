/*
 * Fills a draft's boxes the way the entry form fills them automatically. It fills a party side
 * from an address-book row, applies the telephone and mobile rules through PhoneRules, copies the
 * destination station from the city, and writes the send date as ISO text plus year, month and day
 * boxes. Every write goes through WaybillDraft::setText, so a changed box the catalogue marks can
 * make a saved draft unsaved. sendDate reads back what setSendDate writes.
 */
#include "WaybillRules.h"

#include "EntryLookups.h"
#include "PhoneRules.h"
#include "WaybillControls.h"
#include "WaybillDraft.h"

namespace kdd::WaybillRules {

namespace {

const QString kSelDate = QStringLiteral("SelDate");

// Every box of a side but the company.
void writePartyBoxes(WaybillDraft &draft, const WaybillSide &side, const PartyRow &p)
{
    // The telephone is written before the mobile, and applyMobileRules runs only after both are in
    // place.
    draft.setText(side.address, p.address);
    draft.setText(side.contact, p.contact);
    draft.setText(side.telephone, p.phone);
    draft.setText(side.country, p.country);
    draft.setText(side.province, p.province);
    draft.setText(side.city, p.city);
    draft.setText(side.postcode, p.postcode);
    draft.setText(side.mobile, p.mobile);
    draft.setText(side.town, p.town);
}

} // namespace

void applyMobileRules(WaybillDraft &draft, const VisibleControls &visible)
{
    // Both sides are processed on every call, so filling one side also reapplies the rule to the
    // other side's telephone.
    for (const WaybillSide *side : {&senderSide(), &receiverSide()})
        draft.setText(side->telephone, PhoneRules::withMobileRule(draft.text(side->telephone), draft.text(side->mobile),
                                                                 visible.contains(side->mobile)));
}

void fillParty(WaybillDraft &draft, const WaybillSide &side, const PartyRow &p, const VisibleControls &visible)
{
    writePartyBoxes(draft, side, p);
    applyMobileRules(draft, visible);
    if (side.block == WaybillBlock::Receiver) {
        const QString phone = draft.text(side.telephone);
        // The merge is skipped when the telephone already equals the mobile, which keeps the
        // number from appearing twice.
        if (draft.options.handset2Phone && phone != p.mobile)
            draft.setText(side.telephone, PhoneRules::mergeMobile(phone, p.mobile, true));
        // Runs after the telephone rules, and only for the receiver side.
        receiverCityRule(draft);
    }
}

void fillChosenParty(WaybillDraft &draft, const WaybillSide &side, const PartyRow &party,
                     const VisibleControls &visible)
{
    draft.setText(side.company, party.name);
    fillParty(draft, side, party, visible);
}

void fillDefaultSender(WaybillDraft &draft, const PartyRow &sender, const VisibleControls &visible)
{
    const WaybillSide &s = senderSide();
    draft.setText(s.company, sender.name);
    writePartyBoxes(draft, s, sender);
    applyMobileRules(draft, visible);
    // Equal texts, including both empty, leave the sender telephone empty.
    if (draft.text(s.telephone) == draft.text(s.mobile))
        draft.setText(s.telephone, QString());
}

void mergeReceiverMobile(WaybillDraft &draft, bool merge)
{
    const WaybillSide &r = receiverSide();
    draft.setText(r.telephone, PhoneRules::mergeMobile(draft.text(r.telephone), draft.text(r.mobile), merge));
}

void receiverCityRule(WaybillDraft &draft)
{
    if (!draft.options.destSiteIsCity)
        return;
    // The city is copied even when it is empty.
    draft.setText(QStringLiteral("cbDestSite"), draft.text(receiverSide().city));
}

void setDateBoxes(WaybillDraft &draft, const QDate &date)
{
    // Two-digit month and day keep leading zeros ("MM", "dd"). An invalid date gives empty texts.
    draft.setText(QStringLiteral("zdNian"), date.toString(QStringLiteral("yyyy")));
    draft.setText(QStringLiteral("zdYue"), date.toString(QStringLiteral("MM")));
    draft.setText(QStringLiteral("zdRi"), date.toString(QStringLiteral("dd")));
}

void setSendDate(WaybillDraft &draft, const QDate &date)
{
    // Stored as yyyy-MM-dd text, which is the only form sendDate parses back.
    draft.setText(kSelDate, date.toString(Qt::ISODate));
    setDateBoxes(draft, date);
}

QDate sendDate(const WaybillDraft &draft)
{
    // Empty or unparsable text gives an invalid QDate. reopened and save both test for this.
    return QDate::fromString(draft.text(kSelDate), Qt::ISODate);
}

void clearForNew(WaybillDraft &draft, const QDate &today)
{
    // Only catalogue controls marked clearedByNew are emptied. The sender boxes, the tick options
    // and the template stay.
    for (const WaybillControl &c : WaybillControls::all())
        if (c.clearedByNew)
            draft.setText(c.name, QString());
    setSendDate(draft, today);
    draft.recordId = -1;
    draft.isSaved = false;
    draft.fromHistory = false;
}

} // namespace kdd::WaybillRules
