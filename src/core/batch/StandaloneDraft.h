#pragma once

#include "core/entry/EntryLookups.h"
#include "core/entry/WaybillDraft.h"

#include <QDate>

#include <optional>

namespace kdd {

class Database;
class ProgramFolder;

// The waybill a batch is printed on when no entry window supplies one (the
// command line): what the entry window shows when it opens on a template,
// with the given sender filled in as the default sender is.
namespace StandaloneDraft {

// The waybill template named by its number or by its TypeDescribe (as the
// template chooser lists it); nullopt when there is no such template.
// Throws DbError.
std::optional<int> findTemplate(Database &db, const QString &numberOrDescribe);

// The template's draft: its chooser text and tick options, the options the
// entry window remembers for it (config/kdd<ID>.ini), the date boxes of
// date, the first origin station and custom values of its lists, and the
// sender. Throws DbError.
WaybillDraft forTemplate(Database &db, const ProgramFolder &folder, int templateId,
                         const std::optional<PartyRow> &sender, const QDate &date);

} // namespace StandaloneDraft
} // namespace kdd
