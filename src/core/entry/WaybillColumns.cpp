#include "WaybillColumns.h"

namespace kdd::WaybillColumns {

namespace {
using T = WaybillColumn::Text;
} // namespace

const QList<WaybillColumn> &all()
{
    static const QList<WaybillColumn> columns = {
        {QStringLiteral("快递单号"), QStringLiteral("zdPJBH"), T::AsTyped, T::AsTyped, true},
        {QStringLiteral("始发站"), QStringLiteral("cbFromSite"), T::AsTyped, T::Trimmed, false},
        {QStringLiteral("寄件单位"), QStringLiteral("zdHKR"), T::AsTyped, T::AsTyped, true},
        {QStringLiteral("寄件地址"), QStringLiteral("zdHkrDZ"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("寄件国家"), QStringLiteral("edtCountryFrom"), T::Trimmed, T::Trimmed, false},
        {QStringLiteral("寄件省"), QStringLiteral("zdHKRS"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("寄件市县"), QStringLiteral("zdHKRXS"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("寄件镇区"), QStringLiteral("edtFJRTown"), T::Trimmed, T::AsTyped, true},
        {QStringLiteral("寄件联系人"), QStringLiteral("zdHKRLXR"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("寄件电话"), QStringLiteral("zdhkrDH"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("寄方手机"), QStringLiteral("hkrHandset"), T::Trimmed, T::Trimmed, true},
        {ReceiverCompany, QStringLiteral("zdSKR"), T::AsTyped, T::AsTyped, true},
        {QStringLiteral("目的站"), QStringLiteral("cbDestSite"), T::AsTyped, T::Trimmed, false},
        {QStringLiteral("收件地址"), QStringLiteral("zdSkrDZ"), T::AsTyped, T::AsTyped, true},
        {QStringLiteral("收件国家"), QStringLiteral("edtCountryDest"), T::AsTyped, T::Trimmed, false},
        {QStringLiteral("收件省"), QStringLiteral("zdSKRS"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("收件市县"), QStringLiteral("zdSKRXS"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("收件镇区"), QStringLiteral("edtSJRTown"), T::Trimmed, T::AsTyped, true},
        {QStringLiteral("收件联系人"), QStringLiteral("zdSKRLXR"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("收件电话"), QStringLiteral("zdskrDH"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("收方手机"), QStringLiteral("skrHandset"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("物品内容"), QStringLiteral("zdWPNR"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("件数"), QStringLiteral("edtAmount"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("重量"), QStringLiteral("edtWeight"), T::Trimmed, T::Trimmed, true},
        {QStringLiteral("总费用"), QStringLiteral("edtMoney"), T::Trimmed, T::Trimmed, true},
        {SendDate, QStringLiteral("SelDate"), T::AsTyped, T::AsTyped, true},
        {Title, QStringLiteral("zdZYYYQC"), T::AsTyped, T::AsTyped, true},
        {QStringLiteral("收方邮编"), QStringLiteral("zdSKRYB"), T::AsTyped, T::AsTyped, true},
        {QStringLiteral("寄方邮编"), QStringLiteral("zdHKRYB"), T::AsTyped, T::AsTyped, true},
        {QStringLiteral("快递帐号"), QStringLiteral("zdUserCode"), T::AsTyped, T::AsTyped, true},
        {QStringLiteral("寄件时间"), QStringLiteral("zdTime"), T::AsTyped, T::AsTyped, true},
        {QStringLiteral("备注"), QStringLiteral("zdBz"), T::AsTyped, T::AsTyped, true},
        {Options, QString(), T::AsTyped, T::AsTyped, true},
        {QStringLiteral("自定义1"), QStringLiteral("zdDef1"), T::AsTyped, T::AsTyped, false},
        {QStringLiteral("自定义2"), QStringLiteral("zdDef2"), T::AsTyped, T::AsTyped, false},
        {QStringLiteral("自定义3"), QStringLiteral("zdDef3"), T::AsTyped, T::AsTyped, false},
    };
    return columns;
}

const WaybillColumn *find(const QString &column)
{
    for (const WaybillColumn &c : all())
        if (c.column == column)
            return &c;
    return nullptr;
}

const QStringList &insertOrder()
{
    static const QStringList order = [] {
        QStringList out;
        for (const WaybillColumn &c : all())
            out << c.column;
        return out;
    }();
    return order;
}

const QStringList &updateOrder()
{
    static const QStringList order = {
        QStringLiteral("寄件单位"), QStringLiteral("寄件地址"), QStringLiteral("寄件国家"), QStringLiteral("始发站"),
        QStringLiteral("寄件省"), QStringLiteral("寄件市县"), QStringLiteral("寄件联系人"), QStringLiteral("寄件电话"),
        QStringLiteral("寄方手机"), QStringLiteral("寄方邮编"), QStringLiteral("寄件日期"), QStringLiteral("寄件时间"),
        QStringLiteral("收件单位"), QStringLiteral("收件地址"), QStringLiteral("目的站"), QStringLiteral("收件国家"),
        QStringLiteral("收件省"), QStringLiteral("收件市县"), QStringLiteral("收件联系人"), QStringLiteral("收件电话"),
        QStringLiteral("收方手机"), QStringLiteral("收方邮编"), QStringLiteral("收件镇区"), QStringLiteral("寄件镇区"),
        QStringLiteral("物品内容"), QStringLiteral("件数"), QStringLiteral("重量"), QStringLiteral("总费用"),
        QStringLiteral("票据标题"), QStringLiteral("快递帐号"), QStringLiteral("其他选项"), QStringLiteral("快递单号"),
        QStringLiteral("备注"), QStringLiteral("自定义1"), QStringLiteral("自定义2"), QStringLiteral("自定义3"),
    };
    return order;
}

} // namespace kdd::WaybillColumns
