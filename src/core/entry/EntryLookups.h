#pragma once

#include "core/addressbook/Address.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace kdd {

class Database;

// A party of the address book as the entry window fills it into its boxes.
using PartyRow = Address;

// The queries the entry window runs for its lists and automatic fills.
// Values are bound parameters; errors propagate as DbError (callers ignore
// them where the window does).
class EntryLookups
{
public:
    explicit EntryLookups(Database &db);

    struct PartyNames
    {
        QStringList senders;
        QStringList receivers;
    };
    // Party names in name order; split by 单位类型 when asked.
    PartyNames partyNames(bool splitByType);
    // Values of a code list for a template (and all templates).
    QStringList codeList(const QString &listName, int templateId);
    // Every value of a list whatever its template (signatures).
    QStringList codeListAllTemplates(const QString &listName);
    QStringList provinces();
    QStringList citiesOf(const QString &province);

    // The default sender, highest usage first.
    std::optional<PartyRow> defaultSender();
    // The party of that full name for the sender boxes: the first in name
    // order; for the receiver boxes: the last row read.
    std::optional<PartyRow> senderByName(const QString &name);
    std::optional<PartyRow> receiverByName(const QString &name);

    // "%" + code: the full name of the party whose short code starts with
    // code, shortest code first; the code itself when none matches; any
    // other text unchanged. table and columns are checked names.
    QString getContentByShortcutKey(const QString &text, const QString &table, const QString &resultField,
                                    const QString &codeField);

private:
    Database &m_db;
};

} // namespace kdd
