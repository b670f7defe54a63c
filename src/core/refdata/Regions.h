#pragma once

#include <QString>
#include <QStringList>

namespace kdd {

class Database;

// The province and city pairs (DMTable2 rows of the family "省市") behind
// the province and city drop-downs. A province exists as long as one of its
// cities does, so adding a city under a new name creates the province.
// Every operation throws DbError; the window decides what to show.
class Regions
{
public:
    static const QString Family;   // "省市"

    explicit Regions(Database &db) : m_db(db) {}

    // Provinces in the order the table holds them.
    QStringList provinces();
    // The province's cities (the province compared trimmed), sorted.
    QStringList cities(const QString &province);
    // Whether the pair is stored exactly as given.
    bool hasPair(const QString &province, const QString &city);

    enum class AddResult { Added, AlreadyThere, NotStored };
    AddResult addCity(const QString &province, const QString &city);
    // True when the province has a city called newCity afterwards.
    bool renameCity(const QString &province, const QString &oldCity, const QString &newCity);
    // True when the province has no city called city afterwards — also
    // when it never had one.
    bool deleteCity(const QString &province, const QString &city);

private:
    bool hasCityTrimmed(const QString &province, const QString &city);

    Database &m_db;
};

} // namespace kdd
