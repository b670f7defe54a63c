/*
 * Reads and writes a template's per-station offsets in StationOffsets, keyed by the station's name
 * and CheckTypeID. apply leaves the caller's values untouched unless the connection keeps offsets
 * per station and a row is found.
 */
#include "StationOffsets.h"

#include "Database.h"

namespace kdd::StationOffsets {

bool perStation(Database &db)
{
    return db.isServer() && !db.station().isEmpty();
}

void apply(Database &db, int templateId, int &xMove, int &yMove)
{
    if (!perStation(db))
        return;
    const RowSet own = db.openQuery(
        QStringLiteral("select XMove, YMove from StationOffsets where station=? and CheckTypeID=?"),
        {db.station(), templateId});
    if (own.eof())
        return;
    xMove = own.integer(QStringLiteral("XMove"));
    yMove = own.integer(QStringLiteral("YMove"));
}

void store(Database &db, int templateId, int xMove, int yMove)
{
    Database::Transaction transaction(db);
    const int changed = db.execCommand(
        QStringLiteral("update StationOffsets set XMove=?, YMove=? where station=? and CheckTypeID=?"),
        {xMove, yMove, db.station(), templateId});
    // No row was updated, so this station has none for the template yet, and the insert creates
    // one inside the same transaction.
    if (changed == 0)
        db.execCommand(QStringLiteral("insert into StationOffsets (station, CheckTypeID, XMove, YMove) values (?,?,?,?)"),
                       {db.station(), templateId, xMove, yMove});
    transaction.commit();
}

} // namespace kdd::StationOffsets
