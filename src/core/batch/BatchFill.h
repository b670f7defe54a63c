#pragma once

#include <QHash>
#include <QPair>
#include <QStringList>

namespace kdd {

class VisibleControls;
class WaybillDraft;
struct Receiver;

// The batch list's "打印选项": which of a receiver's own values go onto its
// waybill. An unticked value leaves its box empty, so nothing the sender
// typed there prints either.
struct BatchPrintOptions
{
    bool money = true;      // ckPrtMoney "打印费用"
    bool amount = true;     // ckPrtAmount "打印件数"
    bool destSite = true;   // ckPrtDestSite "打印目的站"
    bool weight = true;     // ckPrtWeight "打印重量"
    bool remark = true;     // ckPrtRemark "打印备注"
};

// How one receiver of a batch list becomes a waybill: the sender, template,
// options and everything else stay as on the entry window; the receiver's
// row overwrites the receiver boxes, the goods and, as the options say, fee,
// pieces, weight, remark and destination station.
namespace BatchFill {

// Writes the receiver into the draft, in the order the entry window takes
// the values: a hidden receiver mobile box puts the mobile into an empty
// telephone, and the city decides the destination station when the draft's
// "目的站关联城市" is ticked.
void fillReceiver(WaybillDraft &draft, const Receiver &receiver, const BatchPrintOptions &options,
                  const VisibleControls &visible);

// The boxes fillReceiver writes, in its order.
const QStringList &filledControls();

// After a batch the entry window shows the last receiver sent: the boxes
// fillReceiver wrote on that page, copied into the draft.
void copyReceiver(WaybillDraft &draft, const WaybillDraft &page);

} // namespace BatchFill

// The last receiver a batch leaves on the entry window (it shows there after
// the batch). Its values are no input of the seller's: while a box still
// shows what the batch left in it, the next batch takes the seller's own
// value from before instead. So the goods typed for a batch apply to its
// rows without goods, and one batch's last receiver's goods never print on
// the next batch's receivers.
class BatchLeftovers
{
public:
    // The batch started from base (the seller's values: nextBase of what
    // the entry window held) and left lastPage on the entry window.
    void remember(const WaybillDraft &base, const WaybillDraft &lastPage);
    // The waybill the next batch starts from, given what the entry window
    // holds now: every box the seller has not changed since gets back the
    // seller's value.
    WaybillDraft nextBase(const WaybillDraft &current) const;

private:
    QHash<QString, QPair<QString, QString>> m_boxes;   // box → (seller's value, value left)
};

} // namespace kdd
