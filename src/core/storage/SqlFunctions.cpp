// SQL functions the program's statements use that SQLite lacks: val() (the
// leading number of a text), len() (length in characters) and cdate() (a
// date text in any of the accepted short formats to ISO yyyy-MM-dd).
#include "Database.h"

#include <QDate>
#include <QSqlDriver>

#include <sqlite3.h>

namespace kdd {

namespace {

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER || sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    }
    const char *s = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!s) {
        sqlite3_result_double(ctx, 0);
        return;
    }
    while (*s == ' ' || *s == '\t')
        ++s;
    const char *begin = s;
    if (*s == '+' || *s == '-')
        ++s;
    bool dot = false;
    bool digit = false;
    for (; *s; ++s) {
        if (*s >= '0' && *s <= '9')
            digit = true;
        else if (*s == '.' && !dot)
            dot = true;
        else
            break;
    }
    sqlite3_result_double(ctx, digit ? QByteArray(begin, int(s - begin)).toDouble() : 0.0);
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const char *s = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, QString::fromUtf8(s).size());
}

void fnCDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const char *s = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    QString text = QString::fromUtf8(s).trimmed();
    // A time after the date does not matter for comparisons by day.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank > 0)
        text = text.left(blank);
    static const char *formats[] = {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy年M月d日", "yyyyMMdd"};
    for (const char *f : formats) {
        const QDate d = QDate::fromString(text, QString::fromUtf8(f));
        if (d.isValid()) {
            const QByteArray iso = d.toString(Qt::ISODate).toUtf8();
            sqlite3_result_text(ctx, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
            return;
        }
    }
    sqlite3_result_null(ctx);
}

} // namespace

bool registerSqlFunctions(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.data());
    if (!handle)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function(handle, "val", 1, flags, nullptr, fnVal, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(handle, "len", 1, flags, nullptr, fnLen, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(handle, "cdate", 1, flags, nullptr, fnCDate, nullptr, nullptr) == SQLITE_OK;
}

} // namespace kdd
