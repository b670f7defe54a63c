/*
 * Shows the address book as a grid model. load fetches only the IDs the filter selects and passes
 * them to showKeys, so rows are read as they come into view. partyAt rebuilds a Party from the
 * texts of one grid row, and sort re-runs load with the clicked column as the sort field.
 */
#include "AddressBookModel.h"

namespace kdd {

AddressBookModel::AddressBookModel(Database &db, QObject *parent)
    : TableRowsModel(db, AddressBook::Table, parent)
{
}

void AddressBookModel::load(const AddressBook::Filter &filter)
{
    m_filter = filter;
    try {
        showKeys(AddressBook(db()).ids(filter));
    } catch (const DbError &) {
        // On a database error the grid is emptied before the error is rethrown, so it never shows
        // rows from an earlier filter while m_filter already holds the new one.
        clear();
        throw;
    }
}

Party AddressBookModel::partyAt(int row) const
{
    Party p;
    bool ok = false;
    const int id = text(row, QStringLiteral("ID")).toInt(&ok);
    p.id = ok ? id : -1;
    AddressBook::columns().readWith(
        [&](const QString &column) -> std::optional<QVariant> {
            const int c = columnOf(column);
            // A column the grid does not hold returns nullopt, which leaves that field of the
            // Party unread.
            if (c < 0)
                return std::nullopt;
            return text(row, c);
        },
        p);
    return p;
}

void AddressBookModel::sort(int column, Qt::SortOrder order)
{
    AddressBook::Filter f = m_filter;
    f.sortField = columnName(column);
    f.sortOrder = order == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC");
    load(f);
}

} // namespace kdd
