#include "WalkPlan.h"

namespace kdd {

namespace {

using Block = WalkStep::Block;
using Condition = WalkStep::Condition;

WalkStep text(const char *control, Block block, bool breaks, bool multiLine = false)
{
    WalkStep s;
    s.control = QString::fromLatin1(control);
    s.itemName = s.control.toUpper();
    s.block = block;
    s.honourBreaks = breaks;
    s.multiLine = multiLine;
    return s;
}

WalkStep ticks()
{
    WalkStep s;
    s.kind = WalkStep::Kind::TickOptions;
    s.block = Block::Common;
    s.requireVisible = false;
    return s;
}

WalkStep when(WalkStep s, Condition c)
{
    s.condition = c;
    return s;
}

WalkStep always(WalkStep s)
{
    s.requireVisible = false;
    return s;
}

WalkStep notPrompt(WalkStep s)
{
    s.skipPrompt = true;
    return s;
}

WalkPlan makeEntryPlan()
{
    const Block S = Block::Sender, R = Block::Receiver, C = Block::Common;
    WalkPlan p;
    p.steps = {
        text("zdHKR", S, true), text("zdHkrDZ", S, true, true), text("cbFromSite", S, false),
        text("edtCountryFrom", S, true), text("zdHKRS", S, false), text("zdHKRXS", S, false),
        text("zdhkrDH", S, true), text("hkrHandset", S, false), text("edtFJRTown", S, false),
        text("zdHKRLXR", S, false), text("zdHKRYB", S, false), text("zdUserCode", S, false),

        notPrompt(text("zdSKR", R, true)), text("zdSkrDZ", R, true, true), text("cbDestSite", R, false),
        text("edtCountryDest", R, false), text("zdSKRS", R, false), text("zdSKRXS", R, false),
        text("zdskrDH", R, true), text("skrHandset", R, false), text("edtSJRTown", R, false),
        text("zdSKRLXR", R, false), text("zdSKRYB", R, false),

        when(text("zdSign", C, false), Condition::PrintSign), text("edtMoney", C, false),
        text("edtAmount", C, false), text("zdJEDX1", C, false), ticks(),
        when(text("zdNian", C, false), Condition::PrintDate), when(text("zdYue", C, false), Condition::PrintDate),
        when(text("zdRi", C, false), Condition::PrintDate), text("zdTime", C, false),
        text("zdBz", C, true, true), text("zdWPNR", C, true, true),
        text("zdDef1", C, true), text("zdDef2", C, true), text("zdDef3", C, true), text("zdDef4", C, true),
        text("zdDef5", C, true),
    };
    return p;
}

WalkPlan makeDesignPlan()
{
    const Block C = Block::Common;
    WalkPlan p;
    p.entryOptions = false;
    p.steps = {
        always(text("zdHKR", C, false)), always(text("zdHkrDZ", C, true, true)), text("cbFromSite", C, false),
        text("edtCountryFrom", C, false), text("zdHKRS", C, false), text("zdHKRXS", C, false),
        text("zdhkrDH", C, true), text("hkrHandset", C, false), text("edtFJRTown", C, false),
        text("zdHKRLXR", C, false), text("zdHKRYB", C, false), text("zdUserCode", C, false),
        always(notPrompt(text("zdSKR", C, false))), always(text("zdSkrDZ", C, true, true)),
        text("cbDestSite", C, false), text("edtCountryDest", C, false), text("zdSKRS", C, false),
        text("zdSKRXS", C, false), text("zdskrDH", C, true), text("skrHandset", C, false),
        text("edtSJRTown", C, false), text("zdSKRLXR", C, false), text("zdSKRYB", C, false),
        text("zdSign", C, false), text("edtMoney", C, false), text("edtAmount", C, false),
        text("edtWeight", C, false), ticks(), text("zdNian", C, false), text("zdYue", C, false),
        text("zdRi", C, false), text("zdTime", C, false), text("zdBz", C, true), text("zdWPNR", C, true),
        text("zdDef1", C, true), text("zdDef2", C, true), text("zdDef3", C, true), text("zdDef4", C, true),
        text("zdDef5", C, true),
    };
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
    static const WalkPlan plan = makeDesignPlan();
    return plan;
}

} // namespace kdd
