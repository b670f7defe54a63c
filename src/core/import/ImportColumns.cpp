/*
 * Describes the import fields and matches spreadsheet columns to them. A fixed table gives each
 * field its choice-box name, label and the scenes that offer it. sheetHeaders reads the trimmed
 * header row, and autoMatchColumns turns those headers into a ColumnMatch. matchedCell then reads
 * each data row through that match. Columns are counted from 1 in ColumnMatch and in the
 * "列N:header" choice entries, with 0 meaning none; only matchedCell converts to the sheet's
 * 0-based cells.
 */
#include "ImportColumns.h"

#include "core/office/SpreadsheetReader.h"

namespace kdd {

const QList<ImportFieldInfo> &importFields()
{
    using F = ImportField;
    // The entries must stay in ImportField order, because importFieldInfo indexes this list by the
    // enum's value. The list is built once, on the first call.
    static const QList<ImportFieldInfo> fields = {
        {F::Name, "cbName", QStringLiteral("*单位全称->"), true, true},
        {F::Contact, "cbContactor", QStringLiteral("*联系人->"), true, true},
        {F::Phone, "cbPhone", QStringLiteral("*联系电话->"), true, true},
        {F::Mobile, "cbHandset", QStringLiteral("手机->"), true, true},
        {F::Country, "cbCountry", QStringLiteral("国家->"), true, true},
        {F::Province, "cbProvince", QStringLiteral("省->"), true, true},
        {F::City, "cbCity", QStringLiteral("市/县->"), true, true},
        {F::Town, "cbTown", QStringLiteral("镇/区->"), true, true},
        {F::Address, "cbAddress", QStringLiteral("*详细地址->"), true, true},
        {F::Postcode, "cbZipCode", QStringLiteral("邮政编码->"), true, true},
        {F::Remark, "cbRemark", QStringLiteral("备注->"), true, true},
        {F::InputCode, "cbInputCode", QStringLiteral("输入助记码->"), true, false},
        {F::AccType, "cbACCType", QStringLiteral("单位类型->"), true, false},
        {F::Group, "cbGroup", QStringLiteral("地址薄分组->"), true, false},
        {F::Goods, "cbWPNR", QStringLiteral("物品内容->"), false, true},
        {F::DestSite, "cbDestSite", QStringLiteral("目的站->"), false, true},
        {F::Amount, "cbAmount", QStringLiteral("件数->"), false, true},
        {F::Weight, "cbWeight", QStringLiteral("重量->"), false, true},
        {F::Money, "cbMoney", QStringLiteral("费用->"), false, true},
        {F::OrderNumber, "", QStringLiteral("订单号"), false, true},
        {F::MemberName, "", QStringLiteral("会员名"), false, true},
    };
    return fields;
}

const ImportFieldInfo &importFieldInfo(ImportField field)
{
    // The enum value is the list position, so ImportField::Phone (2) reads the third entry.
    return importFields().at(int(field));
}

bool importFieldOfBox(const QString &box, ImportField *field)
{
    for (const ImportFieldInfo &info : importFields())
        if (*info.box && box.compare(QLatin1String(info.box), Qt::CaseInsensitive) == 0) {
            *field = info.field;
            return true;
        }
    // *field is left unchanged when no box matches.
    return false;
}

namespace {

// Blanks a spreadsheet cell may carry around its text: control characters
// and spaces, and the full-width space (U+3000), the no-break space and a
// stray byte order mark that Chinese input and web pages leave.
bool isCellBlank(QChar c)
{
    // Everything up to 0x20 counts as blank, which covers every ASCII control character and the
    // space; DEL (0x7F) is not included.
    return c.unicode() <= 0x20 || c.unicode() == 0x3000 || c.unicode() == 0x00A0 || c.unicode() == 0xFEFF;
}

} // namespace

QString trimCellText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isCellBlank(text.at(begin)))
        ++begin;
    while (end > begin && isCellBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QStringList sheetHeaders(const SheetText &sheet)
{
    QStringList out;
    for (int c = 0; c < sheet.colCount; ++c) {
        // Row 0 holds the headers. A gap ends the list, so for the headers "姓名", "", "电话" only
        // "姓名" is offered.
        const QString h = trimCellText(sheet.cell(0, c));
        if (h.isEmpty())
            break;
        out << h;
    }
    return out;
}

QString matchedCell(const SheetText &sheet, const ColumnMatch &match, int row, ImportField field)
{
    const int c = match.column(field);
    // The match counts from 1 and the sheet from 0, so column 3 reads cell index 2.
    QString text = c > 0 ? trimCellText(sheet.cell(row, c - 1)) : QString();
    if (field == ImportField::Phone || field == ImportField::Mobile)
        text.remove(QLatin1Char('\''));
    return text;
}

ColumnMatch autoMatchColumns(const QStringList &headers, ImportScene scene)
{
    using F = ImportField;
    ColumnMatch m;
    const auto is = [](const QString &h, std::initializer_list<const char16_t *> words) {
        for (const char16_t *w : words)
            if (h == QStringView(w))
                return true;
        return false;
    };
    const auto has = [](const QString &h, std::initializer_list<const char16_t *> words) {
        for (const char16_t *w : words)
            if (h.contains(QStringView(w)))
                return true;
        return false;
    };
    for (int i = 0; i < headers.size(); ++i) {
        const QString &h = headers.at(i);
        // Stored 1-based, so that 0 can stay "no column".
        const int col = i + 1;
        // "联系人电话", "联系人手机", "联系人地址": the more specific word
        // says what the column holds, not the "联系人" before it.
        const bool contactOf = has(h, {u"联系人"}) && !has(h, {u"电话", u"手机", u"地址", u"邮编"});
        // The order of this chain decides precedence, and each header sets at most one field.
        // "收货地址" misses every earlier test and lands on Address through "地址". A later header
        // meeting the same rule overwrites the earlier one through set; only Remark keeps its
        // first column.
        if (is(h, {u"全称", u"单位名称", u"公司"}))
            m.set(F::Name, col);
        else if (has(h, {u"姓名"}) || contactOf || is(h, {u"收货人", u"收件人"}))
            m.set(F::Contact, col);
        else if (has(h, {u"电话"}) || is(h, {u"联系方式", u"座机"}))
            m.set(F::Phone, col);
        else if (has(h, {u"手机"}) || is(h, {u"移动电话"}))
            m.set(F::Mobile, col);
        else if (has(h, {u"省"}) || is(h, {u"州"}))
            m.set(F::Province, col);
        else if (is(h, {u"市", u"城市", u"市县"}))
            m.set(F::City, col);
        else if (is(h, {u"镇", u"镇区", u"区"}))
            m.set(F::Town, col);
        else if (has(h, {u"地址"}) || is(h, {u"Address"}))
            m.set(F::Address, col);
        else if (has(h, {u"邮编"}) || is(h, {u"邮政编码"}))
            m.set(F::Postcode, col);
        else if (is(h, {u"国家", u"国别"}))
            m.set(F::Country, col);
        else if (!m.has(F::Remark) && (has(h, {u"备注", u"留言"}) || is(h, {u"扩展信息"})))
            m.set(F::Remark, col);
        else if (scene == ImportScene::AddressBook) {
            // These fields are matched only in the address-book scene.
            if (is(h, {u"分组", u"分类", u"组"}))
                m.set(F::Group, col);
            else if (is(h, {u"单位类型"}))
                m.set(F::AccType, col);
            else if (is(h, {u"助记码", u"输入简码", u"快捷码", u"编号"}))
                m.set(F::InputCode, col);
        } else {
            // These fields are matched only for the batch list. OrderNumber and MemberName can be
            // found here even though they have no box.
            if (is(h, {u"内件说明", u"物品", u"物品内容"}))
                m.set(F::Goods, col);
            else if (is(h, {u"目的站", u"城市", u"目的地"}))
                m.set(F::DestSite, col);
            else if (is(h, {u"件数", u"数目"}))
                m.set(F::Amount, col);
            else if (is(h, {u"重量", u"计费重量"}))
                m.set(F::Weight, col);
            else if (is(h, {u"费用", u"总费用"}))
                m.set(F::Money, col);
            else if (is(h, {u"订单ID", u"订单号", u"订单编号"}))
                m.set(F::OrderNumber, col);
            else if (is(h, {u"买家会员名"}) || has(h, {u"会员名", u"旺旺"}))
                m.set(F::MemberName, col);
        }
    }
    return m;
}

QString columnChoiceText(int column, const QString &header)
{
    // Column 3 with header "电话" gives "列3:电话".
    return QStringLiteral("列%1:%2").arg(column).arg(header);
}

int columnOfChoice(const QString &text)
{
    const qsizetype start = text.indexOf(QStringLiteral("列"));
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // For "列12:电话", start is 0 and colon is 3, so "12" is parsed. "列:x" has nothing between the
    // two and gives 0, as does text without "列" or without ":".
    if (start < 0 || colon <= start + 1)
        return 0;
    bool ok = false;
    const int column = text.mid(start + 1, colon - start - 1).toInt(&ok);
    // Text that is not a number, zero or a negative value all give 0, the same as no column.
    return ok && column > 0 ? column : 0;
}

} // namespace kdd
