#pragma once

#include <QList>
#include <QString>

namespace kdd {

class Database;

struct Currency
{
    QString name;   // 币种
    QString code;   // 缩写
};

// The currencies (coins): name, short code and an ordering weight; lists
// show the heaviest first and new currencies start at weight 0.
// Every operation throws DbError; the window decides what to show.
class Currencies
{
public:
    explicit Currencies(Database &db) : m_db(db) {}

    QList<Currency> list();
    // The first match, or an empty text.
    QString codeByName(const QString &name);
    QString nameByCode(const QString &code);

    // Why a new currency cannot be added, judged against the listed ones
    // (texts compared exactly, after trimming the typed ones).
    enum class NewCheck { Ok, EmptyName, EmptyCode, NameExists, CodeExists };
    static NewCheck checkNew(const QList<Currency> &listed, const QString &name, const QString &code);

    // Each returns whether a row was changed.
    bool add(const QString &name, const QString &code);
    bool remove(const QString &name);
    bool changeCode(const QString &name, const QString &code);
    bool moveUp(const QString &name);
    bool moveDown(const QString &name);
    bool resetOrder();

private:
    Database &m_db;
};

} // namespace kdd
