/*
 * Builds what a batch printed without an entry window needs. findTemplate resolves a waybill
 * template from either an ID or its description. forTemplate fills a WaybillDraft in this order:
 * the template's title and tick captions, the remembered options, the send date, first choices
 * from the code lists, and finally the default sender.
 */
#include "StandaloneDraft.h"

#include "core/entry/RememberedOptions.h"
#include "core/entry/WaybillRules.h"
#include "core/storage/Database.h"
#include "core/templates/BillKinds.h"
#include "core/templates/TemplateStore.h"
#include "core/templates/VisibleControls.h"
#include "core/util/TextUtils.h"

namespace kdd::StandaloneDraft {

std::optional<int> findTemplate(Database &db, const QString &numberOrDescribe)
{
    const QString text = trimBlanks(numberOrDescribe);
    if (text.isEmpty())
        return std::nullopt;
    // Digits are tried as an ID first and kept only for a waybill-kind template; otherwise the
    // text falls through to the description match, so a description such as "123" is still found,
    // as are digits too large for an int.
    if (isDigitsOnly(text)) {
        bool ok = false;
        const int id = text.toInt(&ok);
        if (ok) {
            const std::optional<TemplateRow> row = TemplateStore(db).templateRow(id);
            if (row && row->typeName.startsWith(kWaybillKind))
                return id;
        }
    }
    // Both sides are compared trimmed; when several templates match, the lowest CheckTypeID wins.
    const RowSet rows = db.openQuery(QStringLiteral("select CheckTypeID from CKTypeTable where "
                                                    "ltrim(rtrim(TypeDescribe))=? and TypeName like '快递单%' "
                                                    "order by CheckTypeID"),
                                     {text});
    if (rows.eof())
        return std::nullopt;
    return rows.integer(QStringLiteral("CheckTypeID"));
}

WaybillDraft forTemplate(Database &db, const ProgramFolder &folder, int templateId,
                         const std::optional<PartyRow> &sender, const QDate &date)
{
    WaybillDraft draft;
    const std::optional<TemplateRow> row = TemplateStore(db).templateRow(templateId);
    // The ID is set even without a template row; title and tick captions then stay unset.
    draft.setTemplateId(templateId);
    if (row) {
        draft.setTemplateTitle(row->typeDescribe);
        draft.setTickCaptions(tickOptionCaptions(row->checkBoxs));
    }

    // The options the entry window remembers for the template.
    RememberedOptions::read(folder, templateId).applyTo(draft.options);

    WaybillRules::setSendDate(draft, date);
    const VisibleControls visible = VisibleControls::ofTemplate(db, folder, templateId);

    // The lists' first choices, as the entry window preselects them.
    EntryLookups lookups(db);
    const QStringList fromSites = lookups.codeList(QStringLiteral("始发站"), templateId);
    // The origin station takes the list's last entry and is set whether or not its box is visible.
    if (!fromSites.isEmpty())
        draft.setText(QStringLiteral("cbFromSite"), fromSites.last());
    for (const char *name : {"zdDef1", "zdDef2"}) {
        const QString control = QString::fromLatin1(name);
        const QStringList values = lookups.codeList(
            control == QLatin1String("zdDef1") ? QStringLiteral("自定义1") : QStringLiteral("自定义2"), templateId);
        // Custom values take the first entry, and only when their box is visible.
        if (!values.isEmpty() && visible.contains(control))
            draft.setText(control, values.first());
    }

    // The sender comes last, filled only into visible boxes.
    if (sender)
        WaybillRules::fillDefaultSender(draft, *sender, visible);
    return draft;
}

} // namespace kdd::StandaloneDraft
