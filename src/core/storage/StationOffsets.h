#pragma once

namespace kdd {

class Database;

// The whole-print offsets belong to the printer a form runs through: with
// the data on a server every station keeps its own for each template (the
// table StationOffsets, under the station's name), and a station that has
// set none prints with the template's own (CKTypeTable.XMove/YMove, the
// shop's). With the data in a file there is one station and the template's
// own are the station's.
namespace StationOffsets {

// Whether this connection keeps offsets per station.
bool perStation(Database &db);
// Replaces the template's offsets with this station's where it has set them.
void apply(Database &db, int templateId, int &xMove, int &yMove);
// Stores this station's offsets for a template. Throws DbError.
void store(Database &db, int templateId, int xMove, int yMove);

} // namespace StationOffsets

} // namespace kdd
