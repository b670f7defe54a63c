#pragma once

#include "AddressBook.h"
#include "core/storage/TableRowsModel.h"

namespace kdd {

// The address book's grid: the parties a filter selects, in its order
// (text in pinyin order), fetched as they come into view. Read-only: the
// editor changes parties.
class AddressBookModel : public TableRowsModel
{
    Q_OBJECT

public:
    explicit AddressBookModel(Database &db, QObject *parent = nullptr);

    // Shows the parties the filter selects. Throws DbError (then empty).
    void load(const AddressBook::Filter &filter);
    const AddressBook::Filter &filter() const { return m_filter; }

    // The party of a fetched row.
    Party partyAt(int row) const;

    // Loads again sorted by the column in that order (the filter kept).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    AddressBook::Filter m_filter;
};

} // namespace kdd
