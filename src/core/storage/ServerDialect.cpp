/*
 * Rewrites SQLite-style statements for the database server and sorts server errors into the cases
 * the program handles. translate looks a statement up in a shared cache and otherwise hands it to
 * translateUncached. That function cuts the statement into code and quoted stretches, runs only
 * the code through translateCode, then applies the two whole-statement rewrites. The error helpers
 * read the SQLSTATE, or failing that libpq's English text, and the message builders turn a failure
 * into text naming the server.
 */
#include "ServerDialect.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace kdd::ServerDialect {

namespace {

// ignoreConflicts is only ever set, never cleared, so one INSERT OR IGNORE in any code stretch
// marks the whole statement.
QString translateCode(QString code, bool *ignoreConflicts)
{
    static const QRegularExpression insertOrIgnore(QStringLiteral("\\binsert\\s+or\\s+ignore\\s+into\\b"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression like(QStringLiteral("\\blike\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nocase(QStringLiteral("\\s*\\bcollate\\s+nocase\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ifnull(QStringLiteral("\\bifnull\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    if (code.contains(insertOrIgnore)) {
        code.replace(insertOrIgnore, QStringLiteral("INSERT INTO"));
        *ignoreConflicts = true;
    }
    // Word boundaries leave ILIKE and names such as unlikely untouched; NOT LIKE becomes NOT
    // ILIKE.
    code.replace(like, QStringLiteral("ILIKE"));
    // The pattern takes the blanks before collate with it, so "name collate nocase" leaves just
    // "name".
    code.replace(nocase, QString());
    code.replace(ifnull, QStringLiteral("coalesce("));
    return code;
}

QString translateUncached(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 32);
    bool ignoreConflicts = false;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    QString code;
    const auto flushCode = [&] {
        out += translateCode(code, &ignoreConflicts);
        code.clear();
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            flushCode();
            // Up to the closing quote; a doubled quote stays inside.
            qsizetype j = i + 1;
            // In 'it''s' the doubled quote is skipped as a pair and the scan stops at the last
            // quote. An unclosed quote runs to the end of the statement, and i then passes n,
            // which ends the loop.
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const QString quoted = sql.mid(i, qMin(j + 1, n) - i);
            out += c == QLatin1Char('"') ? quoted.toLower() : quoted;
            i = j + 1;
            continue;
        }
        code += c;
        ++i;
    }
    flushCode();
    // The server sorts a DISTINCT list only by what the list shows, and a
    // collation makes the sort term another expression: the distinct rows
    // are taken first and sorted outside.
    static const QRegularExpression distinctSorted(
        QStringLiteral("^\\s*select\\s+distinct\\s+(.*)\\s+order\\s+by\\s+(.+?\\s+collate\\s+gbk(?:\\s+(?:asc|desc))?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The match runs on the translated text: "select distinct city from t order by city collate
    // gbk" becomes "SELECT * FROM (SELECT DISTINCT city from t) kdd_distinct ORDER BY city collate
    // gbk"; the greedy first group reaches the last ORDER BY.
    const QRegularExpressionMatch sorted = distinctSorted.match(out);
    if (sorted.hasMatch())
        out = QStringLiteral("SELECT * FROM (SELECT DISTINCT %1) kdd_distinct ORDER BY %2")
                  .arg(sorted.captured(1), sorted.captured(2));
    if (ignoreConflicts) {
        // ON CONFLICT must come before the statement's end, so a trailing semicolon, blanks and
        // newlines are cut first: "insert or ignore into t values(?);" ends as "INSERT INTO t
        // values(?) ON CONFLICT DO NOTHING".
        while (out.endsWith(QLatin1Char(';')) || out.endsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char('\n')))
            out.chop(1);
        out += QStringLiteral(" ON CONFLICT DO NOTHING");
    }
    return out;
}

QString sqlState(const QSqlError &error)
{
    return error.nativeErrorCode().trimmed();
}

} // namespace

QString translate(const QString &sql)
{
    // The program runs a few hundred different statements, many of them
    // for every row: each is rewritten once.
    static QMutex mutex;
    static QHash<QString, QString> cache;
    // The lock covers both the lookup and the insert, so callers on different threads share one
    // cache.
    QMutexLocker lock(&mutex);
    const auto it = cache.constFind(sql);
    if (it != cache.constEnd())
        return it.value();
    QString translated = translateUncached(sql);
    // Past 4000 entries the whole cache is dropped rather than trimmed, which bounds its memory;
    // later statements are simply rewritten again.
    if (cache.size() > 4000)
        cache.clear();
    cache.insert(sql, translated);
    return translated;
}

bool isRetryable(const QSqlError &error)
{
    const QString state = sqlState(error);
    // Serialization failure, deadlock and lock not available: the statement failed on its own and
    // may succeed when run again.
    return state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03");
}

bool isConnectionLost(const QSqlError &error)
{
    const QString state = sqlState(error);
    // Class 08 is a connection exception; 57P is the server shutting down or ending the session.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return true;
    // libpq reports a dropped connection without a state.
    const QString text = error.databaseText() + error.driverText();
    return state.isEmpty()
        && (text.contains(QLatin1String("server closed the connection"))
            || text.contains(QLatin1String("no connection to the server"))
            || text.contains(QLatin1String("terminating connection"))
            || text.contains(QLatin1String("connection to server")));
}

QString connectMessage(const QString &server, const QSqlError &error)
{
    const QString detail = (error.databaseText() + QLatin1Char(' ') + error.driverText()).trimmed();
    QString text;
    // The tests go in order and the first match wins; anything not recognised is reported as a
    // server that is down or out of reach.
    if (detail.contains(QLatin1String("password authentication failed"))
        || detail.contains(QLatin1String("no password supplied"))
        || detail.contains(QLatin1String("password is")))
        text = QStringLiteral("无法登录%1：用户名或密码不对。\n"
                              "密码请写在 libpq 的密码文件（~/.pgpass）或服务文件（~/.pg_service.conf）中，"
                              "本软件不保存密码。")
                   .arg(server);
    else if (detail.contains(QLatin1String("database")) && detail.contains(QLatin1String("does not exist")))
        text = QStringLiteral("%1不存在：请先在服务器上建立这个数据库，再用 kddprint-db copy 把数据放进去。").arg(server);
    else if (detail.contains(QLatin1String("role")) && detail.contains(QLatin1String("does not exist")))
        text = QStringLiteral("无法登录%1：服务器上没有这个用户。").arg(server);
    else if (detail.contains(QLatin1String("pg_hba.conf")))
        text = QStringLiteral("%1拒绝了本机的连接：请在服务器的 pg_hba.conf 中允许这台打包台。").arg(server);
    else
        text = QStringLiteral("连接不上%1：服务器没有运行，或网络不通。\n请检查服务器和网线后再试。").arg(server);
    // The driver's own text follows in brackets so the exact cause stays visible.
    return text + QStringLiteral("\n（") + detail + QStringLiteral("）");
}

QString lostMessage(const QString &server)
{
    return QStringLiteral("与%1的连接断开了，这次没有保存。\n"
                          "已填写的内容仍在窗口中；服务器恢复后再保存即可。")
        .arg(server);
}

} // namespace kdd::ServerDialect
