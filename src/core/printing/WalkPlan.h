#pragma once

#include <QString>
#include <QVector>

namespace kdd {

// One step of the walk over a waybill's controls.
struct WalkStep
{
    enum class Kind { Text, TickOptions };
    enum class Block { Sender, Receiver, Common };
    enum class Condition { None, PrintSign, PrintDate };

    Kind kind = Kind::Text;
    QString itemName;          // print item (upper case)
    QString control;           // control on the form
    Block block = Block::Common;
    bool honourBreaks = false; // "##" starts a new line
    bool multiLine = false;    // line breaks of a multi-line box become "##"
    bool requireVisible = true;
    bool skipPrompt = false;   // not printed while it shows kReceiverPrompt
    Condition condition = Condition::None;
};

// The order and rules by which a window's controls are printed.
struct WalkPlan
{
    QVector<WalkStep> steps;
    // The entry window's print options (sender/receiver only, signature,
    // dates) apply; design mode's test page ignores them.
    bool entryOptions = true;
};

// The entry window's walk: sender block, receiver block, common block.
const WalkPlan &entryWalkPlan();
// Design mode's test page: every item's label at its print position.
const WalkPlan &designTestPagePlan();

} // namespace kdd
