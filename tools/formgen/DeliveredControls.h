#pragma once

// The waybill inputs as the delivered forms use them: which print, in which
// font size, and the label design mode lists each under (NameDict).

#include <QList>
#include <QString>
#include <QStringList>

namespace kdd::formgen {

struct DeliveredItem
{
    const char *control;
    int fontSize;   // points
    bool bold;
};

// The print items of every delivered form, in their order (ShowOrd). Tick
// options (defCheck0, defCheck1 …) follow in kTickFontSize.
inline constexpr DeliveredItem kDeliveredItems[] = {
    {"zdHKR", 11, false},         {"zdHkrDZ", 10, false},       {"cbFromSite", 11, false},
    {"edtCountryFrom", 10, false}, {"zdHKRS", 10, false},        {"zdHKRXS", 10, false},
    {"zdhkrDH", 10, false},       {"hkrHandset", 10, false},    {"edtFJRTown", 10, false},
    {"zdHKRLXR", 11, false},      {"zdHKRYB", 11, false},       {"zdUserCode", 10, false},
    {"zdSKR", 11, true},          {"zdSkrDZ", 10, false},       {"cbDestSite", 12, true},
    {"edtCountryDest", 10, false}, {"zdSKRS", 10, false},        {"zdSKRXS", 10, false},
    {"zdskrDH", 10, false},       {"skrHandset", 10, false},    {"edtSJRTown", 10, false},
    {"zdSKRLXR", 11, true},       {"zdSKRYB", 11, false},       {"zdSign", 11, false},
    {"edtMoney", 10, false},      {"edtAmount", 10, false},     {"edtWeight", 10, false},
    {"zdJEDX1", 11, false},       {"zdNian", 10, false},        {"zdYue", 10, false},
    {"zdRi", 10, false},          {"zdTime", 10, false},        {"zdBz", 9, false},
    {"zdWPNR", 10, false},        {"zdDef1", 10, false},        {"zdDef2", 10, false},
    {"zdDef3", 10, false},        {"zdDef4", 10, false},        {"zdDef5", 10, false},
};
inline constexpr int kTickFontSize = 12;

struct ControlLabel
{
    const char *control;
    const char *label;
};

// Every input of a waybill in design mode's order, with its label; the
// layout INI positions the same inputs in the same order. The tick options
// follow as 勾选项1 … 勾选项<kTickLabels>.
inline constexpr ControlLabel kControlLabels[] = {
    {"zdZYYYQC", "快递单类型"},   {"zdPJBH", "速递单号"},         {"shpHKR", "点击选取寄件人"},
    {"zdHKR", "寄方单位"},        {"zdHKRLXR", "寄方联系人"},     {"zdhkrDH", "寄方联系电话"},
    {"hkrHandset", "寄件方手机"}, {"edtCountryFrom", "寄方所在国家"}, {"zdHKRS", "寄方所在省"},
    {"zdHKRXS", "寄方所在县/市"}, {"edtFJRTown", "发件人镇/区"},  {"zdHkrDZ", "寄方地址"},
    {"zdHKRYB", "寄方邮编"},      {"cbFromSite", "始发站"},       {"zdUserCode", "快递帐号或用户代码"},
    {"shpskr", "点击选取收件人"}, {"zdSKR", "收方单位"},          {"zdSKRLXR", "收方联系人"},
    {"zdskrDH", "收方联系电话"},  {"skrHandset", "收方手机"},     {"edtCountryDest", "收方所在国家"},
    {"zdSKRS", "收方所在省"},     {"zdSKRXS", "收方所在县/市"},   {"edtSJRTown", "收件人镇/区"},
    {"zdSkrDZ", "收件方地址"},    {"zdSKRYB", "收方邮编"},        {"cbDestSite", "目的站"},
    {"zdWPNR", "物品内容"},       {"edtAmount", "件数"},          {"edtWeight", "重量"},
    {"edtMoney", "总费用"},       {"zdJEDX1", "代收金额"},        {"zdSign", "寄件人签名"},
    {"SelDate", "寄件日期选择"},  {"zdNian", "寄出年"},           {"zdYue", "寄出月"},
    {"zdRi", "寄出日"},           {"zdTime", "寄出时"},           {"zdBz", "备注说明"},
    {"zdDef1", "自定义1"},        {"zdDef2", "自定义2"},          {"zdDef3", "自定义3"},
    {"zdDef4", "自定义4"},        {"zdDef5", "自定义5"},
};
inline constexpr int kTickLabels = 6;

inline QString tickControl(int index)
{
    return QStringLiteral("defCheck%1").arg(index);
}

inline QString labelOf(const QString &control)
{
    for (const ControlLabel &c : kControlLabels)
        if (control == QLatin1String(c.control))
            return QString::fromUtf8(c.label);
    if (control.startsWith(QLatin1String("defCheck")))
        return QStringLiteral("勾选项%1").arg(control.mid(8).toInt() + 1);
    return {};
}

// The kind of widget the entry window shows for an input.
enum class InputKind { Line, Memo, DropDown, Date, Tick, Mark, Chooser };

inline InputKind inputKind(const QString &control)
{
    static const QStringList memos = {"zdHkrDZ", "zdSkrDZ", "zdWPNR", "zdBz"};
    static const QStringList dropDowns = {"cbFromSite", "cbDestSite", "zdSign", "zdDef1", "zdDef2"};
    if (memos.contains(control))
        return InputKind::Memo;
    if (dropDowns.contains(control))
        return InputKind::DropDown;
    if (control == QLatin1String("SelDate"))
        return InputKind::Date;
    if (control == QLatin1String("zdZYYYQC"))
        return InputKind::Chooser;
    if (control == QLatin1String("shpHKR") || control == QLatin1String("shpskr"))
        return InputKind::Mark;
    if (control.startsWith(QLatin1String("defCheck")))
        return InputKind::Tick;
    return InputKind::Line;
}

} // namespace kdd::formgen
