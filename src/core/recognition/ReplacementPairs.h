#pragma once

#include <QList>
#include <QString>

namespace kdd {

class Database;

// A text the normalisation pass replaces in the pasted address, and what it
// becomes (rows of DMTable2 of the kind 其他字符).
struct ReplacementPair
{
    QString find;
    QString replacement;
};

// The 其他字符 rows of DMTable2, in the order they were stored (a pair may
// rewrite what an earlier one produced).
// Throws DbError.
QList<ReplacementPair> loadReplacementPairs(Database &db);

} // namespace kdd
