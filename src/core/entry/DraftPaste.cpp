/*
 * Writes a recognition result into the sender or receiver boxes of a draft. For the sender every
 * address box is cleared first; for the receiver, boxes without recognized text keep their values.
 * The unit may pull in a known party's details before the recognized fields override them. For the
 * receiver, the remark also fills goods or remarks. Mobile rules and, for the receiver, the city
 * rule run last on the final boxes.
 */
#include "DraftPaste.h"

#include "core/recognition/RemarkValues.h"
#include "EntryLookups.h"
#include "WaybillControls.h"
#include "WaybillDraft.h"
#include "WaybillRules.h"
#include "core/templates/VisibleControls.h"

namespace kdd {

void pasteRecognized(WaybillDraft &draft, bool asSender, const RecognitionResult &result,
                     const RemarkPaste &remark, const VisibleControls &visible, const PartyByName &knownParty)
{
    const WaybillSide &side = asSender ? senderSide() : receiverSide();
    // Clears the sender side, so nothing from an earlier sender is left beside the pasted one.
    if (asSender)
        for (const QString &box : {side.company, side.contact, side.telephone, side.mobile, side.city, side.address,
                                   side.province, side.town, side.postcode, side.country})
            draft.setText(box, QString());

    const auto write = [&](const QString &box, RecognizedFieldId id) {
        const QString text = result.text(id);
        if (!text.isEmpty())
            draft.setText(box, text);
    };
    const QString unit = result.text(RecognizedFieldId::Unit);
    if (!unit.isEmpty()) {
        draft.setText(side.company, unit);
        // The party's details are filled before the recognized fields, so any recognized non-empty
        // text overrides them.
        if (knownParty)
            if (const std::optional<PartyRow> party = knownParty(unit))
                WaybillRules::fillParty(draft, side, *party, visible);
    }
    write(side.contact, RecognizedFieldId::Contact);

    const QString phone = result.text(RecognizedFieldId::Telephone);
    const QString mobile = result.text(RecognizedFieldId::Mobile);
    // The telephone box prefers the phone; when only a mobile is found it goes there, and the
    // mobile box is emptied.
    if (!phone.isEmpty()) {
        draft.setText(side.telephone, phone);
    } else if (!mobile.isEmpty()) {
        draft.setText(side.telephone, mobile);
        draft.setText(side.mobile, QString());
    }
    // The mobile box gets the mobile only when the telephone box does not already hold it.
    // Example: phone and mobile both found fill both boxes; a mobile alone fills the telephone box
    // only.
    if (!mobile.isEmpty() && draft.text(side.telephone) != mobile)
        draft.setText(side.mobile, mobile);

    write(side.city, RecognizedFieldId::City);
    write(side.address, RecognizedFieldId::Address);
    write(side.province, RecognizedFieldId::Province);
    write(side.town, RecognizedFieldId::Town);
    write(side.postcode, RecognizedFieldId::Postcode);
    write(side.country, RecognizedFieldId::Country);

    if (!asSender) {
        if (remark.intoGoods)
            draft.setText(QStringLiteral("zdWPNR"), remarkAsGoods(remark.remark));
        if (remark.intoRemark)
            draft.setText(QStringLiteral("zdBz"), remark.remark);
    }
    // Runs after every box is written, so the rules see the pasted values.
    WaybillRules::applyMobileRules(draft, visible);
    if (!asSender)
        WaybillRules::receiverCityRule(draft);
}

} // namespace kdd
