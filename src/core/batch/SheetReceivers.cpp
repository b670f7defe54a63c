/*
 * Reads a spreadsheet's text into batch-list receivers. The headers are matched as the import
 * matches them for a batch list, then each data row is read field by field. Rows without unit,
 * contact and telephone are counted in skipped.
 */
#include "SheetReceivers.h"

#include "core/import/ImportColumns.h"
#include "core/office/SpreadsheetReader.h"

namespace kdd {

SheetReceivers SheetReceivers::read(const SheetText &sheet)
{
    using F = ImportField;
    SheetReceivers out;
    ColumnMatch match = autoMatchColumns(sheetHeaders(sheet), ImportScene::BatchList);
    // With no unit column, the contact column also fills the unit, so name and contact carry the
    // same text.
    if (!match.has(F::Name) && match.has(F::Contact))
        match.set(F::Name, match.column(F::Contact));
    out.hasUnitOrContact = match.has(F::Name) || match.has(F::Contact);
    // With neither column, no row is read: receivers stays empty and skipped stays 0.
    if (!out.hasUnitOrContact)
        return out;

    // Row 0 holds the headers.
    for (int r = 1; r < sheet.rowCount; ++r) {
        const auto cell = [&](F f) { return matchedCell(sheet, match, r, f); };
        Receiver rec;
        rec.name = cell(F::Name);
        rec.contact = cell(F::Contact);
        rec.phone = cell(F::Phone);
        rec.mobile = cell(F::Mobile);
        rec.country = cell(F::Country);
        rec.province = cell(F::Province);
        rec.city = cell(F::City);
        rec.town = cell(F::Town);
        rec.address = cell(F::Address);
        rec.postcode = cell(F::Postcode);
        rec.remark = cell(F::Remark);
        rec.goods = cell(F::Goods);
        rec.destSite = cell(F::DestSite);
        rec.amount = cell(F::Amount);
        rec.weight = cell(F::Weight);
        rec.money = cell(F::Money);
        rec.orderNumber = cell(F::OrderNumber);
        rec.memberName = cell(F::MemberName);
        // A row holding, say, only an address is left out and counted.
        if (rec.name.isEmpty() && rec.contact.isEmpty() && rec.phone.isEmpty()) {
            ++out.skipped;
            continue;
        }
        out.receivers.append(rec);
    }
    return out;
}

} // namespace kdd
