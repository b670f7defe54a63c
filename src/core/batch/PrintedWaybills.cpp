/*
 * Writes printed pages into the waybill history and links them to the print log. record inserts
 * one waybill per page through WaybillStore within a transaction. recordJob wraps record and the
 * log link in a further transaction. pageOf builds a page from a draft, and renumber rewrites
 * stored form numbers after a reprint.
 */
#include "core/batch/PrintedWaybills.h"

#include "core/batch/ReceiverList.h"
#include "core/entry/WaybillDraft.h"
#include "core/printing/PrintLog.h"
#include "core/storage/Database.h"

namespace kdd {

QList<int> PrintedWaybills::record(int count, const std::function<PrintedPage(int index)> &page)
{
    QList<int> ids;
    // A count of zero or less returns an empty list before any transaction is opened.
    if (count <= 0)
        return ids;
    ids.reserve(count);
    WaybillStore store(m_db);
    Database::Transaction tx(m_db);
    for (int i = 0; i < count; ++i) {
        PrintedPage p = page(i);
        // The form's number is the printed one, whatever the page's box held.
        if (!p.formNumber.isEmpty())
            p.waybill.controls.insert(QStringLiteral("zdPJBH"), p.formNumber);
        const int id = store.insert(p.waybill);
        // Order and member go in a second statement, only when one of them is non-empty, keyed by
        // the new row's 流水号.
        if (!p.orderNumber.isEmpty() || !p.memberName.isEmpty())
            m_db.execCommand(QStringLiteral("update dataKDDTable set 订单号=?, 会员名=? where 流水号=?"),
                             {p.orderNumber, p.memberName, id});
        ids.append(id);
    }
    // The commit comes only after the loop, so a throw on any page skips it.
    tx.commit();
    return ids;
}

QList<int> PrintedWaybills::recordJob(qint64 logId, int count, const std::function<PrintedPage(int index)> &page)
{
    Database::Transaction tx(m_db);
    const QList<int> ids = record(count, page);
    // A logId of 0 or less links nothing, but the waybills are still saved.
    if (logId > 0)
        PrintLog(m_db).setWaybillIds(logId, ids);
    tx.commit();
    return ids;
}

PrintedPage PrintedWaybills::pageOf(const WaybillDraft &draft, const Receiver *receiver)
{
    PrintedPage p;
    p.waybill = draft.toTexts();
    // The number is read trimmed here, and record writes it back over zdPJBH.
    p.formNumber = draft.text(QStringLiteral("zdPJBH")).trimmed();
    if (receiver) {
        p.orderNumber = receiver->orderNumber;
        p.memberName = receiver->memberName;
    }
    return p;
}

void PrintedWaybills::renumber(const QList<int> &ids, const QStringList &numbers)
{
    Database::Transaction tx(m_db);
    // Pairs stop at the end of the shorter list.
    for (qsizetype i = 0; i < ids.size() && i < numbers.size(); ++i) {
        if (ids.at(i) > 0)
            m_db.execCommand(QStringLiteral("update dataKDDTable set 快递单号=? where 流水号=?"),
                             {numbers.at(i), ids.at(i)});
    }
    tx.commit();
}

} // namespace kdd
