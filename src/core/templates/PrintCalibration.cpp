/*
 * Turns the calibration windows' direction texts and stored HVPrint values into feed choices, and
 * reads and writes the whole-print offsets, size and direction of templates in CKTypeTable. When
 * StationOffsets::perStation reports per-station offsets, XMove and YMove go through
 * StationOffsets::store instead of the table's columns, while size and direction stay in
 * CKTypeTable. Writes of more than one statement run inside a Database::Transaction that is
 * committed only after the last statement. recommendedOffsetsUrl builds the address of the
 * recommended-offsets page and does not touch the database.
 */
#include "PrintCalibration.h"

#include "TemplateAdmin.h"
#include "TemplateStore.h"
#include "core/storage/Database.h"
#include "core/storage/StationOffsets.h"
#include "core/util/TextUtils.h"

#include <QUrl>
#include <QUrlQuery>

namespace kdd {

// Only the exact FeedDirection texts are Ok, with Sideways giving 1 and Upright giving 0. Any
// other non-empty text, such as one with a trailing space, is Illegal. Both Illegal and Empty
// leave hvPrint at 0.
DirectionChoice directionFromText(const QString &text)
{
    DirectionChoice choice;
    if (text.isEmpty()) {
        choice.status = DirectionChoice::Status::Empty;
    } else if (text == FeedDirection::Sideways) {
        choice.status = DirectionChoice::Status::Ok;
        choice.hvPrint = 1;
    } else if (text == FeedDirection::Upright) {
        choice.status = DirectionChoice::Status::Ok;
        choice.hvPrint = 0;
    } else {
        choice.status = DirectionChoice::Status::Illegal;
    }
    return choice;
}

bool showsSideways(const QString &storedHvPrint)
{
    // Nothing is trimmed, so any non-empty value other than exactly "0" counts as sideways: "2",
    // "00" and " 0" all do.
    return !storedHvPrint.isEmpty() && storedHvPrint != QLatin1String("0");
}

TemplateOffsets TemplateOffsets::of(const TemplateRow &row)
{
    TemplateOffsets o;
    o.xMove = row.xMove;
    o.yMove = row.yMove;
    o.tWidth = row.tWidth;
    o.tHeight = row.tHeight;
    // HVPrint shrinks to a bool here, so a stored 2 is written back as 1 when these offsets are
    // stored.
    o.sideways = showsSideways(row.hvPrint);
    return o;
}

int TemplateOffsets::stepped(int value, int delta)
{
    // The sum is clamped, so stepped(2995, 10) gives 3000 and stepped(-3000, -10) stays at -3000.
    return qBound(MoveMin, value + delta, MoveMax);
}

QVector<OffsetTemplate> PrintCalibration::offsetTemplates()
{
    const RowSet rows = m_db.openQuery(
        QStringLiteral("Select distinct TypeName,CheckTYpeID From CKTypeTable where visiable=?"
                       " order by TypeName collate GBK"),
        {TemplateAdmin::Enabled});
    QVector<OffsetTemplate> out;
    out.reserve(rows.recordCount());
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString name = rows.at(r, 0).toString();
        // Names that are blank after trimBlanks are skipped, but a listed name keeps its untrimmed
        // text.
        if (trimBlanks(name).isEmpty())
            continue;
        out.append({rows.at(r, 1).toInt(), name});
    }
    return out;
}

std::optional<TemplateRow> PrintCalibration::templateRow(int id)
{
    return TemplateStore(m_db).templateRow(id);
}

int PrintCalibration::storeOffsets(int id, const TemplateOffsets &offsets)
{
    // With per-station offsets, the shared row's XMove and YMove stay untouched. The station's
    // offsets are stored only when the update matched a row, so a missing id leaves no station
    // offsets behind.
    if (StationOffsets::perStation(m_db)) {
        // The offsets are this station's; size and direction the form's.
        Database::Transaction transaction(m_db);
        const int changed = m_db.execCommand(
            QStringLiteral("Update CKTypeTable set THeight=?,TWidth=?,HVPrint=? where CheckTypeID=?"),
            {offsets.tHeight, offsets.tWidth, offsets.sideways ? 1 : 0, id});
        if (changed > 0)
            StationOffsets::store(m_db, id, offsets.xMove, offsets.yMove);
        transaction.commit();
        return changed;
    }
    return m_db.execCommand(
        QStringLiteral("Update CKTypeTable set XMove=?,YMove=?,THeight=?,TWidth=?,HVPrint=? where CheckTypeID=?"),
        {offsets.xMove, offsets.yMove, offsets.tHeight, offsets.tWidth, offsets.sideways ? 1 : 0, id});
}

QStringList PrintCalibration::templatesFedOtherwise(int hvPrint)
{
    const RowSet rows = m_db.openQuery(QStringLiteral("select TypeName, HVPrint from ckTypeTable order by ShowOrd, CheckTypeID"));
    QStringList names;
    for (int r = 0; r < rows.recordCount(); ++r)
        if (showsSideways(rows.at(r, 1).toString()) != (hvPrint != 0))
            names << trimBlanks(rows.at(r, 0).toString());
    return names;
}

int PrintCalibration::applyToAllTemplates(int xMove, int yMove, int hvPrint, bool directionToAll)
{
    // Either every template takes the printer's values or none does.
    Database::Transaction transaction(m_db);
    int changed = 0;
    if (StationOffsets::perStation(m_db)) {
        const RowSet rows = m_db.openQuery(QStringLiteral("select CheckTypeID, HVPrint from ckTypeTable"));
        for (int r = 0; r < rows.recordCount(); ++r) {
            StationOffsets::store(m_db, rows.at(r, 0).toInt(), xMove, yMove);
            // Rows already shown that way are rewritten, so a stored 2 becomes 1 when hvPrint is
            // 1. Rows fed the other way keep their value unless directionToAll is set.
            if (directionToAll || showsSideways(rows.at(r, 1).toString()) == (hvPrint != 0))
                m_db.execCommand(QStringLiteral("update ckTypeTable set HVPrint=? where CheckTypeID=?"),
                                 {hvPrint, rows.at(r, 0)});
        }
        // In the per-station case the count is every row read, not the rows whose values changed.
        changed = rows.recordCount();
    } else if (directionToAll) {
        changed = m_db.execCommand(QStringLiteral("update ckTypeTable set XMove=?,YMove=?,HVPrint=?"),
                                   {xMove, yMove, hvPrint});
    } else {
        // The count is this update's, which matches every row; the direction updates that follow
        // are not added to it.
        changed = m_db.execCommand(QStringLiteral("update ckTypeTable set XMove=?,YMove=?"), {xMove, yMove});
        // Those already fed that way take the direction as it is written.
        const RowSet rows = m_db.openQuery(QStringLiteral("select CheckTypeID, HVPrint from ckTypeTable"));
        for (int r = 0; r < rows.recordCount(); ++r)
            if (showsSideways(rows.at(r, 1).toString()) == (hvPrint != 0))
                m_db.execCommand(QStringLiteral("update ckTypeTable set HVPrint=? where CheckTypeID=?"),
                                 {hvPrint, rows.at(r, 0)});
    }
    transaction.commit();
    return changed;
}

QString recommendedOffsetsUrl(const QString &host, const QString &firstKey, const QString &firstValue,
                              const QString &version)
{
    // Items keep the order they are added in, so the query starts with firstKey, then version,
    // then productid.
    QUrlQuery query;
    query.addQueryItem(firstKey, firstValue);
    query.addQueryItem(QStringLiteral("version"), version);
    query.addQueryItem(QStringLiteral("productid"), kProductId);
    QUrl url(host + QStringLiteral("/customer/printerpos.asp"));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace kdd
