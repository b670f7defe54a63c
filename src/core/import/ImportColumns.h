#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace kdd {

struct SheetText;

// Where imported rows go.
enum class ImportScene {
    AddressBook,   // "收发件人批量到地址薄": ckPersonalInfoTable
    BatchList,     // "导入Excel导入到批量打印收件人列表": ReceiverList
};

// The fields a spreadsheet column can feed. The last two have no choice
// box: only auto-matching finds them by their headers.
enum class ImportField {
    Name, Contact, Phone, Mobile, Country, Province, City, Town, Address, Postcode, Remark,
    InputCode, AccType, Group,                   // address book only
    Goods, DestSite, Amount, Weight, Money,      // batch list only
    OrderNumber, MemberName,                     // batch list, no box
};
constexpr int kImportFieldCount = int(ImportField::MemberName) + 1;

struct ImportFieldInfo
{
    ImportField field;
    const char *box;        // the choice box's name ("" for none)
    QString label;          // the label in front of the box
    bool addressBook;       // offered in the address-book scene
    bool batchList;         // offered in the batch scene
};

// Every field in box order.
const QList<ImportFieldInfo> &importFields();
const ImportFieldInfo &importFieldInfo(ImportField field);
// The field of a box name (case-insensitive), false when none.
bool importFieldOfBox(const QString &box, ImportField *field);

// Which column (from 1; 0 = none) feeds each field.
class ColumnMatch
{
public:
    int column(ImportField f) const { return m_columns[size_t(f)]; }
    bool has(ImportField f) const { return column(f) > 0; }
    void set(ImportField f, int column) { m_columns[size_t(f)] = column > 0 ? column : 0; }
    bool operator==(const ColumnMatch &) const = default;

private:
    std::array<int, kImportFieldCount> m_columns{};
};

// A cell's text without the blanks around it: spaces and control
// characters, full-width (U+3000) and no-break spaces.
QString trimCellText(const QString &text);

// Row 1 of the sheet, each text trimmed, up to the first empty one.
QStringList sheetHeaders(const SheetText &sheet);

// The trimmed text of the field's column in a row of the sheet; empty when
// no column feeds the field. Telephone and mobile lose the apostrophe a
// spreadsheet puts before a number kept as text.
QString matchedCell(const SheetText &sheet, const ColumnMatch &match, int row, ImportField field);

// The proposal from the headers (in column order): the first rule that a
// header meets assigns its column, a later column meeting the same rule
// replaces the earlier one, except the remark, where the first stays.
ColumnMatch autoMatchColumns(const QStringList &headers, ImportScene scene);

// A choice box entry: "列3:电话".
QString columnChoiceText(int column, const QString &header);
// The column of an entry: the digits between "列" and the first ":"; 0
// for the empty entry or anything else.
int columnOfChoice(const QString &text);

} // namespace kdd
