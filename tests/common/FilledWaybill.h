#pragma once

// A waybill filled as a seller fills one: both parties, goods, weight,
// pieces and fee, the first tick option ticked. Every text is unique on the
// page, so a printed or previewed text names its item.

#include "core/entry/WaybillDraft.h"
#include "core/storage/Database.h"
#include "core/templates/TemplateStore.h"

namespace kdd::test {

inline WaybillDraft filledWaybill(Database &db, int templateId)
{
    WaybillDraft d;
    d.setTemplateId(templateId);
    d.setTemplateTitle(TemplateStore(db).templateRow(templateId)->typeDescribe);
    d.setTickCaptions(tickOptionCaptions(TemplateStore(db).checkBoxs(templateId).value_or(QString())));
    d.setTicked(0, true);
    const QList<QPair<const char *, const char *>> texts = {
        {"zdHKR", "砚舟文具店"},      {"zdHKRLXR", "王小明"},        {"zdhkrDH", "0571-88886666"},
        {"zdHkrDZ", "文三路90号"},    {"zdHKRYB", "310012"},         {"zdSKR", "东方书店"},
        {"zdSKRLXR", "李华"},         {"zdskrDH", "010-66668888"},   {"zdSkrDZ", "建国路88号\nSOHO现代城"},
        {"zdSKRYB", "567894"},        {"zdWPNR", "图书"},            {"edtWeight", "2.5"},
        {"edtAmount", "1"},           {"edtMoney", "18"},
    };
    for (const auto &t : texts)
        d.setText(QString::fromLatin1(t.first), QString::fromUtf8(t.second));
    return d;
}

} // namespace kdd::test
