#pragma once

#include <QString>

namespace kdd {

class ProgramFolder;

// Which storage a data folder uses: the [Database] section of its
// config/config.ini.
//   backend    = sqlite (the default: Data/EPData.ini) or postgresql
//   connection = a libpq connection string, a postgresql:// URI or
//                service=NAME; never a password (see ServerConnection)
//   station    = this packing station's name; the host name at first start
// Settings that belong to one station's printer are kept under this name.
struct DatabaseConfig
{
    enum class Backend { Sqlite, PostgreSql };

    Backend backend = Backend::Sqlite;
    QString connection;
    QString station;
    // Why the section cannot be used ("" when it can).
    QString problem;

    bool usesServer() const { return backend == Backend::PostgreSql; }

    // Reads the section; a missing section or key reads as the SQLite
    // default. An unknown back end reads as the server one with a problem,
    // so the start says what is wrong rather than silently opening the
    // local file of a station that was meant to share.
    static DatabaseConfig read(const ProgramFolder &folder);
    // Writes the three keys; false when the file cannot be written.
    static bool write(const ProgramFolder &folder, const DatabaseConfig &config);

    // This station's name: the configured one, or the host name, which is
    // then written into the file so the name stays when the host is renamed.
    static QString stationOf(const ProgramFolder &folder);
    static QString defaultStationName();
};

} // namespace kdd
