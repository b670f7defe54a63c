/*
 * Checks a server connection text with libpq's parser and takes it apart. The constructor walks
 * the options libpq returns: it notes a password without keeping it, refuses any value with a
 * semicolon, re-quotes the rest into m_options, and picks out host, port, dbname and service to
 * build m_description. m_valid is set only at the end, and every early return leaves m_problem
 * instead.
 */
#include "ServerConnection.h"

#include <QStringList>

#include <libpq-fe.h>

namespace kdd {

namespace {

// A value in single quotes for a libpq connection string.
QString quotedValue(const QString &value)
{
    // The backslash is escaped before the quote, or the backslash put in front of each quote would
    // be doubled again: a\b'c becomes 'a\\b\'c'.
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

} // namespace

bool ServerConnection::looksLikeServer(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://")) || t.startsWith(QLatin1String("postgres://"))
        || t.contains(QLatin1Char('='));
}

ServerConnection::ServerConnection(const QString &text)
    : m_text(text.trimmed())
{
    if (m_text.isEmpty()) {
        m_problem = QStringLiteral("没有给出数据库服务器的连接");
        return;
    }
    char *error = nullptr;
    // The result lists every option libpq knows, with val null for those the text does not set;
    // each path below frees it with PQconninfoFree.
    PQconninfoOption *options = PQconninfoParse(m_text.toUtf8().constData(), &error);
    if (!options) {
        const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        m_problem = QStringLiteral("数据库服务器的连接写法有误：%1（%2）").arg(m_text, why);
        return;
    }
    QString host, port, dbname, service;
    QStringList pairs;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        // The password is tested before the semicolon check, so it never reaches m_options and
        // cannot fail the text.
        if (key == QLatin1String("password")) {
            m_hasPassword = true;
            continue;
        }
        // The Qt driver turns ';' into a blank before it hands the options
        // to libpq: such a value would reach the server cut in two.
        if (value.contains(QLatin1Char(';'))) {
            PQconninfoFree(options);
            m_problem = QStringLiteral("数据库服务器的连接中不能含有分号：%1").arg(m_text);
            return;
        }
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("hostaddr") && host.isEmpty())
            host = value;
        else if (key == QLatin1String("port"))
            port = value;
        else if (key == QLatin1String("dbname"))
            dbname = value;
        else if (key == QLatin1String("service"))
            service = value;
        pairs << key + QLatin1Char('=') + quotedValue(value);
    }
    PQconninfoFree(options);
    m_options = pairs.join(QLatin1Char(' '));
    // For example, host=db port=5433 dbname=shop gives the place "db:5433".
    QString where = host.isEmpty() ? (service.isEmpty() ? QStringLiteral("本机") : QStringLiteral("服务 %1").arg(service))
                                   : host;
    if (!port.isEmpty())
        where += QLatin1Char(':') + port;
    m_description = dbname.isEmpty() ? QStringLiteral("数据库服务器 %1").arg(where)
                                     : QStringLiteral("数据库服务器 %1 上的数据库 %2").arg(where, dbname);
    m_valid = true;
}

} // namespace kdd
