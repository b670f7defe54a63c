/*
 * Builds the single catalogue of waybill form controls as a static list, in print order with the
 * non-printing controls after, and answers lookups over it. The Row builder sets a control's
 * identity in its constructor and its printing, test-page, editing and storage flags by chained
 * calls; the brace list converts each Row to a WaybillControl. find keeps a lower-case name index
 * into that static list and folds any defCheck followed by digits onto the one tick-options row.
 * senderSide and receiverSide resolve each party field to its box name once through partyBox.
 */
#include "WaybillControls.h"

#include <QHash>

namespace kdd {

namespace {

using K = ControlKind;
using B = WaybillBlock;
using F = PartyField;
using T = ColumnText;

// Builders keep the table below readable: one line says what a control is,
// the chained calls how it prints, edits and saves.
struct Row
{
    // The control being built; each chained call sets some of its fields and returns the same Row,
    // so calls read left to right.
    WaybillControl c;

    // Control names are ASCII and read as Latin-1; labels hold Chinese text and are read as UTF-8.
    Row(const char *name, K kind, B block, F field, const char *label)
    {
        c.name = QString::fromLatin1(name);
        c.kind = kind;
        c.block = block;
        c.field = field;
        c.label = QString::fromUtf8(label);
    }
    // Printed on the entry walk and on the test page; breaks: "##" honoured.
    Row &prints(bool breaks = false, bool multiLine = false)
    {
        // Printing also puts the control on the test page with the same break and line settings; a
        // later testPage call overrides them, as with zdHKR, which breaks on "##" when printed but
        // not on the test page, and always prints there.
        c.printed = true;
        c.honourBreaks = breaks;
        c.multiLine = multiLine;
        c.onTestPage = true;
        c.testPageBreaks = breaks;
        c.testPageMultiLine = multiLine;
        return *this;
    }
    // Must follow prints, because prints overwrites testPageBreaks and testPageMultiLine; it does
    // not touch testPageAlways, which only this call sets.
    Row &testPage(bool breaks, bool multiLine, bool always = false)
    {
        c.onTestPage = true;
        c.testPageBreaks = breaks;
        c.testPageMultiLine = multiLine;
        c.testPageAlways = always;
        return *this;
    }
    // Only clears onTestPage, so it has to come after prints; zdJEDX1 prints on the entry walk but
    // not on the test page.
    Row &notOnTestPage()
    {
        c.onTestPage = false;
        return *this;
    }
    // The signature box is tied to PrintSign and the three date boxes to PrintDate; every other
    // control prints unconditionally.
    Row &when(PrintCondition condition)
    {
        c.condition = condition;
        return *this;
    }
    // Only zdSKR uses it, the box that can show kReceiverPrompt.
    Row &skipsPrompt()
    {
        c.skipPrompt = true;
        return *this;
    }
    // Only the two company boxes set a limit, 40 characters; the default 0 means none.
    Row &maxLength(int n)
    {
        c.maxLength = n;
        return *this;
    }
    // Editing it makes a saved waybill changed.
    Row &marks()
    {
        // Used alone for controls that are not stored, the custom boxes 4 and 5 and the two
        // customer numbers, so editing them still makes a saved waybill changed.
        c.marksChanged = true;
        return *this;
    }
    // Set on every receiver box, the fee, count, weight, remark, goods and waybill number boxes;
    // no sender box has it, so the sender survives "新建".
    Row &clearedByNew()
    {
        c.clearedByNew = true;
        return *this;
    }
    // restored false keeps a saved value out of the control when a row is opened: the two sites,
    // the two countries and custom boxes 1 to 3 are saved that way.
    Row &stored(const char *column, T onInsert, T onUpdate, bool restored)
    {
        c.column = QString::fromUtf8(column);
        c.onInsert = onInsert;
        c.onUpdate = onUpdate;
        c.restored = restored;
        c.marksChanged = true;   // a change to a stored box must reach the next save
        return *this;
    }
    // Implicit conversion lets the brace list below take Rows directly as WaybillControls.
    operator WaybillControl() const { return c; }
};

// Short names keep each row on one line. Where insert and update differ, 始发站, 目的站 and 收件国家 are
// saved as typed on insert and trimmed on update, the two town boxes the other way round.
const T A = T::AsTyped;
const T Tr = T::Trimmed;

// Every control up to zdWPNR and the custom boxes calls prints; from zdPJBH on none does, so the
// list order is the print order followed by the non-printing controls.
QList<WaybillControl> makeCatalogue()
{
    return {
        // Sender block.
        Row("zdHKR", K::Edit, B::Sender, F::Company, "寄方单位").maxLength(40).prints(true)
            .testPage(false, false, true).stored("寄件单位", A, A, true),
        Row("zdHkrDZ", K::Memo, B::Sender, F::Address, "寄方地址").prints(true, true)
            .testPage(true, true, true).stored("寄件地址", Tr, Tr, true),
        Row("cbFromSite", K::DropDown, B::Sender, F::None, "始发站").prints().stored("始发站", A, Tr, false),
        Row("edtCountryFrom", K::Edit, B::Sender, F::Country, "寄方所在国家").prints(true).testPage(false, false)
            .stored("寄件国家", Tr, Tr, false),
        Row("zdHKRS", K::Edit, B::Sender, F::Province, "寄方所在省").prints().stored("寄件省", Tr, Tr, true),
        Row("zdHKRXS", K::Edit, B::Sender, F::City, "寄方所在县/市").prints().stored("寄件市县", Tr, Tr, true),
        Row("zdhkrDH", K::Edit, B::Sender, F::Telephone, "寄方联系电话").prints(true).stored("寄件电话", Tr, Tr, true),
        Row("hkrHandset", K::Edit, B::Sender, F::Mobile, "寄件方手机").prints().stored("寄方手机", Tr, Tr, true),
        Row("edtFJRTown", K::Edit, B::Sender, F::Town, "发件人镇/区").prints().stored("寄件镇区", Tr, A, true),
        Row("zdHKRLXR", K::Edit, B::Sender, F::Contact, "寄方联系人").prints().stored("寄件联系人", Tr, Tr, true),
        Row("zdHKRYB", K::Edit, B::Sender, F::Postcode, "寄方邮编").prints().stored("寄方邮编", A, A, true),
        Row("zdUserCode", K::Edit, B::Sender, F::None, "快递帐号或用户代码").prints().stored("快递帐号", A, A, true),

        // Receiver block.
        Row("zdSKR", K::Edit, B::Receiver, F::Company, "收方单位").maxLength(40).prints(true).skipsPrompt()
            .testPage(false, false, true).clearedByNew().stored("收件单位", A, A, true),
        Row("zdSkrDZ", K::Memo, B::Receiver, F::Address, "收件方地址").prints(true, true)
            .testPage(true, true, true).clearedByNew().stored("收件地址", A, A, true),
        Row("cbDestSite", K::DropDown, B::Receiver, F::None, "目的站").prints().clearedByNew()
            .stored("目的站", A, Tr, false),
        Row("edtCountryDest", K::Edit, B::Receiver, F::Country, "收方所在国家").prints().clearedByNew()
            .stored("收件国家", A, Tr, false),
        Row("zdSKRS", K::Edit, B::Receiver, F::Province, "收方所在省").prints().clearedByNew()
            .stored("收件省", Tr, Tr, true),
        Row("zdSKRXS", K::Edit, B::Receiver, F::City, "收方所在县/市").prints().clearedByNew()
            .stored("收件市县", Tr, Tr, true),
        Row("zdskrDH", K::Edit, B::Receiver, F::Telephone, "收方联系电话").prints(true).clearedByNew()
            .stored("收件电话", Tr, Tr, true),
        Row("skrHandset", K::Edit, B::Receiver, F::Mobile, "收方手机").prints().clearedByNew()
            .stored("收方手机", Tr, Tr, true),
        Row("edtSJRTown", K::Edit, B::Receiver, F::Town, "收件人镇/区").prints().clearedByNew()
            .stored("收件镇区", Tr, A, true),
        Row("zdSKRLXR", K::Edit, B::Receiver, F::Contact, "收方联系人").prints().clearedByNew()
            .stored("收件联系人", Tr, Tr, true),
        Row("zdSKRYB", K::Edit, B::Receiver, F::Postcode, "收方邮编").prints().clearedByNew()
            .stored("收方邮编", A, A, true),

        // Common block.
        Row("zdSign", K::DropDown, B::Common, F::None, "寄件人签名").prints().when(PrintCondition::PrintSign),
        Row("edtMoney", K::Edit, B::Common, F::None, "总费用").prints().clearedByNew().stored("总费用", Tr, Tr, true),
        Row("edtAmount", K::Edit, B::Common, F::None, "件数").prints().clearedByNew().stored("件数", Tr, Tr, true),
        Row("edtWeight", K::Edit, B::Common, F::None, "重量").prints().clearedByNew().stored("重量", Tr, Tr, true),
        Row("zdJEDX1", K::Edit, B::Common, F::None, "代收金额").prints().notOnTestPage(),
        Row("defCheck", K::TickBoxes, B::Common, F::None, "勾选项").prints().stored("其他选项", A, A, true),
        Row("zdNian", K::Edit, B::Common, F::None, "寄出年").prints().when(PrintCondition::PrintDate),
        Row("zdYue", K::Edit, B::Common, F::None, "寄出月").prints().when(PrintCondition::PrintDate),
        Row("zdRi", K::Edit, B::Common, F::None, "寄出日").prints().when(PrintCondition::PrintDate),
        Row("zdTime", K::Edit, B::Common, F::None, "寄出时").prints().stored("寄件时间", A, A, true),
        Row("zdBz", K::Memo, B::Common, F::None, "备注说明").prints(true, true).testPage(true, false).clearedByNew()
            .stored("备注", A, A, true),
        Row("zdWPNR", K::Memo, B::Common, F::None, "物品内容").prints(true, true).testPage(true, false).clearedByNew()
            .stored("物品内容", Tr, Tr, true),
        Row("zdDef1", K::DropDown, B::Common, F::None, "自定义1").prints(true).stored("自定义1", A, A, false),
        Row("zdDef2", K::DropDown, B::Common, F::None, "自定义2").prints(true).stored("自定义2", A, A, false),
        Row("zdDef3", K::Edit, B::Common, F::None, "自定义3").prints(true).stored("自定义3", A, A, false),
        Row("zdDef4", K::Edit, B::Common, F::None, "自定义4").prints(true).marks(),
        Row("zdDef5", K::Edit, B::Common, F::None, "自定义5").prints(true).marks(),

        // Never printed: the number is pre-printed on the form; the
        // customer numbers only come from the address book.
        Row("zdPJBH", K::Edit, B::Common, F::None, "速递单号").clearedByNew().stored("快递单号", A, A, true),
        Row("zdJFKHBM", K::Edit, B::Sender, F::CustomerNumber, "寄方客户编码").marks(),
        Row("zdSFKHBM", K::Edit, B::Receiver, F::CustomerNumber, "收方客户编码").marks(),
        Row("zdZYYYQC", K::Chooser, B::Common, F::None, "快递单类型").stored("票据标题", A, A, true),
        Row("SelDate", K::DatePicker, B::Common, F::None, "寄件日期选择").stored("寄件日期", A, A, true),
        Row("shpHKR", K::PickMark, B::Sender, F::None, "点击选取寄件人"),
        Row("shpskr", K::PickMark, B::Receiver, F::None, "点击选取收件人"),
    };
}

// The tick options' row stands for defCheck0, defCheck1, …
bool isTickBoxName(const QString &lower)
{
    // The caller passes an already lower-cased name: "defcheck12" matches, while "defcheck" alone
    // and "defcheckx" do not.
    static const QString prefix = WaybillControls::TickBoxPrefix.toLower();
    if (!lower.startsWith(prefix) || lower.size() == prefix.size())
        return false;
    for (qsizetype i = prefix.size(); i < lower.size(); ++i)
        if (!lower.at(i).isDigit())
            return false;
    return true;
}

WaybillSide makeSide(B block)
{
    // A field without a box on that side would give an empty name.
    const auto box = [block](F field) {
        const WaybillControl *c = WaybillControls::partyBox(block, field);
        return c ? c->name : QString();
    };
    // The brace order must follow WaybillSide's member order (block, company, contact, telephone,
    // mobile, country, province, city, town, address, postcode), or names land in the wrong
    // members.
    return {block,         box(F::Company), box(F::Contact), box(F::Telephone), box(F::Mobile), box(F::Country),
            box(F::Province), box(F::City), box(F::Town),    box(F::Address),   box(F::Postcode)};
}

} // namespace

namespace WaybillControls {

QString tickItemName(int index)
{
    // Upper case like every print item: index 3 gives "DEFCHECK3".
    return TickBoxPrefix.toUpper() + QString::number(index);
}

const QList<WaybillControl> &all()
{
    // Built on first use and never changed, so pointers handed out by find and partyBox stay valid
    // for the program's life.
    static const QList<WaybillControl> catalogue = makeCatalogue();
    return catalogue;
}

const WaybillControl *find(const QString &name)
{
    // Keyed by lower-case name so lookups ignore letter case; it holds pointers into the static
    // catalogue above.
    static const QHash<QString, const WaybillControl *> byName = [] {
        QHash<QString, const WaybillControl *> h;
        for (const WaybillControl &c : all())
            h.insert(c.name.toLower(), &c);
        return h;
    }();
    const QString lower = name.toLower();
    if (const WaybillControl *c = byName.value(lower))
        return c;
    // Only names missing from the index are tried as tick options: "DefCheck2" gives the defCheck
    // row, which carries the tick options' stored column.
    return isTickBoxName(lower) ? byName.value(TickBoxPrefix.toLower()) : nullptr;
}

const WaybillControl *partyBox(WaybillBlock side, PartyField field)
{
    // The first match in catalogue order is returned; PartyField::None never matches, so common
    // controls and unfielded boxes such as cbFromSite are never returned.
    for (const WaybillControl &c : all())
        if (c.block == side && c.field == field && field != PartyField::None)
            return &c;
    return nullptr;
}

QStringList namesOfKind(ControlKind kind)
{
    // Catalogue order, so for printed kinds this is also their print order.
    QStringList out;
    for (const WaybillControl &c : all())
        if (c.kind == kind)
            out << c.name;
    return out;
}

} // namespace WaybillControls

const WaybillSide &senderSide()
{
    // Resolved once on the first call and reused by every later caller for that side.
    static const WaybillSide side = makeSide(WaybillBlock::Sender);
    return side;
}

const WaybillSide &receiverSide()
{
    static const WaybillSide side = makeSide(WaybillBlock::Receiver);
    return side;
}

} // namespace kdd
