#include "WalkPlan.h"

#include "core/entry/WaybillControls.h"

namespace kdd {

namespace {

WalkStep::Block blockOf(WaybillBlock b)
{
    switch (b) {
    case WaybillBlock::Sender: return WalkStep::Block::Sender;
    case WaybillBlock::Receiver: return WalkStep::Block::Receiver;
    case WaybillBlock::Common: break;
    }
    return WalkStep::Block::Common;
}

WalkStep::Condition conditionOf(PrintCondition c)
{
    switch (c) {
    case PrintCondition::PrintSign: return WalkStep::Condition::PrintSign;
    case PrintCondition::PrintDate: return WalkStep::Condition::PrintDate;
    case PrintCondition::None: break;
    }
    return WalkStep::Condition::None;
}

WalkStep stepFor(const WaybillControl &c)
{
    WalkStep s;
    if (c.kind == ControlKind::TickBoxes) {
        s.kind = WalkStep::Kind::TickOptions;
        s.block = WalkStep::Block::Common;
        s.requireVisible = false;   // a tick box prints whether shown or not
        return s;
    }
    s.control = c.name;
    s.itemName = c.printItem();
    s.skipPrompt = c.skipPrompt;
    return s;
}

// The entry window's walk: every printed control in catalogue order, in
// its block, on its option.
WalkPlan makeEntryPlan()
{
    WalkPlan p;
    for (const WaybillControl &c : WaybillControls::all()) {
        if (!c.printed)
            continue;
        WalkStep s = stepFor(c);
        if (s.kind == WalkStep::Kind::Text) {
            s.block = blockOf(c.block);
            s.honourBreaks = c.honourBreaks;
            s.multiLine = c.multiLine;
            s.condition = conditionOf(c.condition);
        }
        p.steps << s;
    }
    // The form number is pre-printed on the courier's forms, so no
    // delivered template prints it; a template that has an item for it
    // (forms the program numbers itself) gets each page's number there.
    WalkStep number;
    number.control = QStringLiteral("zdPJBH");
    number.itemName = QStringLiteral("ZDPJBH");
    number.block = WalkStep::Block::Common;
    p.steps << number;
    return p;
}

// Design mode's test page: the labels by the same walk, all in one block
// and with no options; the party names print even when hidden.
WalkPlan makeTestPagePlan()
{
    WalkPlan p;
    p.entryOptions = false;
    for (const WaybillControl &c : WaybillControls::all()) {
        if (!c.onTestPage)
            continue;
        WalkStep s = stepFor(c);
        if (s.kind == WalkStep::Kind::Text) {
            s.honourBreaks = c.testPageBreaks;
            s.multiLine = c.testPageMultiLine;
            s.requireVisible = !c.testPageAlways;
        }
        p.steps << s;
    }
    return p;
}

} // namespace

const WalkPlan &entryWalkPlan()
{
    static const WalkPlan plan = makeEntryPlan();
    return plan;
}

const WalkPlan &designTestPagePlan()
{
    static const WalkPlan plan = makeTestPagePlan();
    return plan;
}

} // namespace kdd
