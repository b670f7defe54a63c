#pragma once

#include "core/entry/WaybillStore.h"

#include <QList>
#include <QString>

#include <functional>

namespace kdd {

class Database;
class WaybillDraft;
struct Receiver;

// One printed page as it goes into the history.
struct PrintedPage
{
    WaybillTexts waybill;
    QString formNumber;    // 快递单号: the number on the form it printed on
    QString orderNumber;   // the shop's order, for batches from an order export
    QString memberName;
};

// Keeps the pages of a print job the scheduler accepted as saved waybills,
// so a batch shows, searches and totals in the history like any waybill,
// and the shop can be told which form went to which order. Throws DbError.
class PrintedWaybills
{
public:
    explicit PrintedWaybills(Database &db) : m_db(db) {}

    // Saves count pages in one transaction: all of them or none. Returns
    // the new rows' numbers (流水号) in page order.
    QList<int> record(int count, const std::function<PrintedPage(int index)> &page);
    // The same for the pages of a logged job (logId 0: none), whose print
    // log pages then name the saved waybills, in the same transaction.
    QList<int> recordJob(qint64 logId, int count, const std::function<PrintedPage(int index)> &page);

    // A printed page: the waybill as drawn, its form number (zdPJBH) and
    // the receiver's order, when it came from a batch list.
    static PrintedPage pageOf(const WaybillDraft &draft, const Receiver *receiver = nullptr);

    // A reprint put pages on other forms: the saved waybills take the new
    // numbers instead of new rows being added. ids and numbers pair up;
    // ids of 0 are passed over.
    void renumber(const QList<int> &ids, const QStringList &numbers);

private:
    Database &m_db;
};

} // namespace kdd
