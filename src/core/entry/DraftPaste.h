#pragma once

#include "core/recognition/RecognitionResult.h"

#include <QString>

#include <functional>
#include <optional>

namespace kdd {

class VisibleControls;
class WaybillDraft;
struct Address;
using PartyRow = Address;

// The recognition window's remark and its two ticks: "附注填充物品" puts the
// remark's lines into the goods, "附注填充备注" the remark into the remark.
struct RemarkPaste
{
    QString remark;
    bool intoGoods = false;
    bool intoRemark = false;
};

// A known party of that name from the address book, nullopt when none.
using PartyByName = std::function<std::optional<PartyRow>(const QString &name)>;

// A recognised address pasted into a waybill draft as its receiver or its
// sender. Only recognised (non-empty) values are written; as sender the
// sender boxes are emptied first. A recognised telephone goes into the
// telephone box; without one the mobile takes its place and the mobile box
// is emptied. A unit the address book knows fills that party's values
// first, as typing its name does, and the recognised values go over them.
// As receiver the remark goes into the goods and the remark as asked.
// Afterwards the telephone rules and "目的站关联城市" apply.
void pasteRecognized(WaybillDraft &draft, bool asSender, const RecognitionResult &result,
                     const RemarkPaste &remark, const VisibleControls &visible,
                     const PartyByName &knownParty = {});

} // namespace kdd
