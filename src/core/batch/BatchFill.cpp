/*
 * Turns one receiver row into a waybill page and tracks what a batch leaves behind on the entry
 * window. fillReceiver overwrites the receiver-side boxes of a draft, and filledControls lists
 * exactly those boxes. copyReceiver and BatchLeftovers both walk that list. copyReceiver uses it
 * to show the last page on the entry window. BatchLeftovers keeps, for each box, the seller's
 * value and the value the batch left, so nextBase can put the seller's value back where the box is
 * unchanged.
 */
#include "BatchFill.h"

#include "ReceiverList.h"
#include "core/entry/WaybillControls.h"
#include "core/entry/WaybillDraft.h"
#include "core/entry/WaybillRules.h"
#include "core/templates/VisibleControls.h"
#include "core/util/TextUtils.h"

namespace kdd::BatchFill {

namespace {

const QString kGoods = QStringLiteral("zdWPNR");
const QString kDestSite = QStringLiteral("cbDestSite");
const QString kAmount = QStringLiteral("edtAmount");
const QString kWeight = QStringLiteral("edtWeight");
const QString kMoney = QStringLiteral("edtMoney");
const QString kRemark = QStringLiteral("zdBz");

} // namespace

void fillReceiver(WaybillDraft &draft, const Receiver &r, const BatchPrintOptions &options,
                  const VisibleControls &visible)
{
    // receiverSide supplies the control names of the receiver's boxes, and every side.* write
    // below goes through them.
    const WaybillSide &side = receiverSide();
    // A row without goods keeps what the seller typed for the whole batch
    // (a list from the address book has none): printing blank goods on
    // every page would throw that away.
    if (!trimBlanks(r.goods).isEmpty())
        draft.setText(kGoods, r.goods);
    draft.setText(side.company, r.name);
    draft.setText(side.contact, r.contact);
    draft.setText(side.telephone, r.phone);
    draft.setText(side.mobile, r.mobile);
    // Without a mobile box on the form the number prints where the
    // telephone goes.
    if (!visible.contains(side.mobile) && trimBlanks(r.phone).isEmpty())
        draft.setText(side.telephone, r.mobile);
    draft.setText(side.province, r.province);
    // An unticked option writes an empty text rather than skipping the box: with options.weight
    // false, kWeight gets QString() even when r.weight is "2.5".
    draft.setText(kDestSite, options.destSite ? r.destSite : QString());
    draft.setText(kAmount, options.amount ? r.amount : QString());
    draft.setText(kWeight, options.weight ? r.weight : QString());
    draft.setText(kMoney, options.money ? r.money : QString());
    draft.setText(kRemark, options.remark ? r.remark : QString());
    // The destination station is written before the city and the rule, so a station the rule
    // derives from the city replaces the row's own station; swapping these steps would undo the
    // rule.
    draft.setText(side.city, r.city);
    WaybillRules::receiverCityRule(draft);
    draft.setText(side.town, r.town);
    draft.setText(side.address, r.address);
    draft.setText(side.country, r.country);
    draft.setText(side.postcode, r.postcode);
}

const QStringList &filledControls()
{
    // Built once, on the first call. It must name every box fillReceiver writes, because
    // copyReceiver and BatchLeftovers carry only these boxes.
    static const QStringList names = [] {
        const WaybillSide &s = receiverSide();
        return QStringList{kGoods,  s.company, s.contact, s.telephone, s.mobile, s.province, kDestSite, kAmount,
                           kWeight, kMoney,    kRemark,   s.city,      s.town,   s.address,  s.country, s.postcode};
    }();
    return names;
}

void copyReceiver(WaybillDraft &draft, const WaybillDraft &page)
{
    // Every listed box is copied, including ones the options emptied, so an unticked fee also
    // shows empty on the entry window.
    for (const QString &control : filledControls())
        draft.setText(control, page.text(control));
}

} // namespace kdd::BatchFill

namespace kdd {

void BatchLeftovers::remember(const WaybillDraft &base, const WaybillDraft &lastPage)
{
    // Cleared first, so no box from an earlier batch lingers; each box maps to (base value, last
    // page value).
    m_boxes.clear();
    for (const QString &box : BatchFill::filledControls())
        m_boxes.insert(box, {base.text(box), lastPage.text(box)});
}

WaybillDraft BatchLeftovers::nextBase(const WaybillDraft &current) const
{
    WaybillDraft base = current;
    // A box is restored only while it still holds exactly what the batch left. Example: base goods
    // "书", last page goods "茶"; a current "茶" gives back "书", while a typed "衣" stays. With
    // nothing remembered, current is returned unchanged.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (current.text(it.key()) == it->second)
            base.setText(it.key(), it->first);
    return base;
}

} // namespace kdd
