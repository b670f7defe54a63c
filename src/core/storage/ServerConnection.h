#pragma once

#include <QString>

namespace kdd {

// Where a database server is and how to reach it: a libpq connection
// string ("host=… dbname=…"), a URI ("postgresql://…") or "service=NAME"
// (a section of the libpq service file). Read with libpq's own parser, so
// every form the server's tools accept is accepted here. A password is
// never kept by the program: libpq reads it from the password file
// (~/.pgpass, PGPASSFILE) or the service file when it connects.
class ServerConnection
{
public:
    ServerConnection() = default;
    // Parses the text; isValid() tells whether libpq understood it.
    explicit ServerConnection(const QString &text);

    // Whether a text names a server rather than a data folder.
    static bool looksLikeServer(const QString &text);

    bool isValid() const { return m_valid; }
    // Why the text is not a connection ("" when it is).
    const QString &problem() const { return m_problem; }
    const QString &text() const { return m_text; }
    // The text holds a password: the program refuses to store it.
    bool hasPassword() const { return m_hasPassword; }

    // The connection as key='value' pairs for the Qt driver's options.
    const QString &options() const { return m_options; }
    // The server as the seller reads it in a message: "数据库服务器 host:port
    // 上的数据库 db" (a socket folder for host, the service's name for a
    // service with nothing else given).
    const QString &description() const { return m_description; }

private:
    QString m_text;
    QString m_options;
    QString m_description;
    QString m_problem;
    bool m_valid = false;
    bool m_hasPassword = false;
};

} // namespace kdd
