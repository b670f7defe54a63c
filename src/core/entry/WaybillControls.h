#pragma once

#include <QList>
#include <QString>

namespace kdd {

// Prompt the receiver company box shows until a receiver is chosen; never
// printed, never saved.
inline const QString kReceiverPrompt = QStringLiteral("单击我或红圈选择收件人...:)");

// The kind of input a waybill control is on the form.
enum class ControlKind {
    Edit,        // one line
    Memo,        // several lines
    DropDown,    // editable drop-down list
    Chooser,     // the template chooser zdZYYYQC
    DatePicker,  // SelDate
    PickMark,    // the red marks that choose a party
    TickBoxes,   // the template's tick options defCheck0, defCheck1, …
};

// Where a control belongs on the waybill; also the print block it is in.
enum class WaybillBlock { Sender, Receiver, Common };

// What a sender or receiver box holds of a party.
enum class PartyField {
    None,
    Company,
    Contact,
    Telephone,
    Mobile,
    Country,
    Province,
    City,
    Town,
    Address,
    Postcode,
    CustomerNumber,
};

// When a printed control prints only on an option of the entry window.
enum class PrintCondition { None, PrintSign, PrintDate };

// How a saved column takes the control's text.
enum class ColumnText { AsTyped, Trimmed };

// One control of the waybill form: what it is, how it prints, how editing
// it and "new" treat it, and which column of dataKDDTable stores it.
struct WaybillControl
{
    QString name;                  // control name, as on the form (zdHKR)
    ControlKind kind = ControlKind::Edit;
    WaybillBlock block = WaybillBlock::Common;
    PartyField field = PartyField::None;
    QString label;                 // the delivered label design mode lists
    int maxLength = 0;             // characters; 0: no limit

    // Printing on the entry window's walk (the catalogue's order is the
    // print order). The print item is the upper-case control name; tick
    // options print at defCheck + index.
    bool printed = false;
    bool honourBreaks = false;     // "##" starts a new line
    bool multiLine = false;        // the box's line breaks print as lines
    PrintCondition condition = PrintCondition::None;
    bool skipPrompt = false;       // not printed while it shows the receiver prompt

    // Design mode's test page prints the labels by the same walk, with a
    // few differences of its own.
    bool onTestPage = false;
    bool testPageBreaks = false;
    bool testPageMultiLine = false;
    bool testPageAlways = false;   // printed even when its input is hidden

    // Editing a saved waybill's control makes the next save write.
    bool marksChanged = false;
    // "新建" empties it (the receiver, goods and fees; the sender stays).
    bool clearedByNew = false;

    // dataKDDTable column, empty when not stored.
    QString column;
    ColumnText onInsert = ColumnText::AsTyped;
    ColumnText onUpdate = ColumnText::AsTyped;
    bool restored = false;         // put back when a saved row is opened

    bool stored() const { return !column.isEmpty(); }
    QString printItem() const { return name.toUpper(); }
};

namespace WaybillControls {

// The name the template's tick options share (defCheck0, defCheck1, …) and
// the print item of option index.
inline const QString TickBoxPrefix = QStringLiteral("defCheck");
QString tickItemName(int index);

// Every control of the waybill form, in print order; controls that do not
// print follow.
const QList<WaybillControl> &all();
// The control of that name (any letter case; defCheck0… give the tick
// options' row), or null.
const WaybillControl *find(const QString &name);
// The control holding field of a side's party, or null.
const WaybillControl *partyBox(WaybillBlock side, PartyField field);
// Names of the controls of one kind, in catalogue order.
QStringList namesOfKind(ControlKind kind);

} // namespace WaybillControls

// The ten boxes of one side of a waybill, sender or receiver, by name.
struct WaybillSide
{
    WaybillBlock block;
    QString company, contact, telephone, mobile, country, province, city, town, address, postcode;
};

const WaybillSide &senderSide();
const WaybillSide &receiverSide();

} // namespace kdd
