/*
 * Reads and writes the [Database] section of the folder's config.ini, and maps its backend key to
 * a Backend value alongside the connection string and station name. read and write share kSection
 * and configPath, so what write stores is what read parses. stationOf builds on read, and the
 * first time it finds no station it writes a host-derived name back into the file.
 */
#include "DatabaseConfig.h"

#include "core/util/IniFile.h"
#include "core/util/ProgramFolder.h"

#include <QHostInfo>

namespace kdd {

namespace {
const QString kSection = QStringLiteral("Database");
QString configPath(const ProgramFolder &folder)
{
    return folder.configFile(QStringLiteral("config.ini"));
}
} // namespace

DatabaseConfig DatabaseConfig::read(const ProgramFolder &folder)
{
    const IniFile ini(configPath(folder));
    DatabaseConfig c;
    const QString backend = ini.readString(kSection, QStringLiteral("backend")).trimmed();
    // Case and surrounding spaces are ignored. " Postgres " selects the server back end, while an
    // empty value or "SQLite" leaves the default SQLite with no problem set.
    const QString lower = backend.toLower();
    if (lower == QLatin1String("postgresql") || lower == QLatin1String("postgres")) {
        c.backend = Backend::PostgreSql;
        c.connection = ini.readString(kSection, QStringLiteral("connection")).trimmed();
    } else if (!lower.isEmpty() && lower != QLatin1String("sqlite")) {
        c.backend = Backend::PostgreSql;
        c.problem = QStringLiteral("config/config.ini 的 [Database] 中 backend=%1 无法识别（应为 sqlite 或 postgresql）")
                        .arg(backend);
    }
    // The station is read whatever the back end, including when problem is set.
    c.station = ini.readString(kSection, QStringLiteral("station")).trimmed();
    return c;
}

bool DatabaseConfig::write(const ProgramFolder &folder, const DatabaseConfig &config)
{
    IniFile ini(configPath(folder));
    return ini.writeValues(kSection,
                           {{QStringLiteral("backend"),
                             config.usesServer() ? QStringLiteral("postgresql") : QStringLiteral("sqlite")},
                            {QStringLiteral("connection"), config.connection},
                            {QStringLiteral("station"), config.station}});
}

QString DatabaseConfig::defaultStationName()
{
    const QString host = QHostInfo::localHostName().trimmed();
    return host.isEmpty() ? QStringLiteral("station") : host;
}

QString DatabaseConfig::stationOf(const ProgramFolder &folder)
{
    const QString configured = read(folder).station;
    if (!configured.isEmpty())
        return configured;
    const QString name = defaultStationName();
    IniFile(configPath(folder)).writeString(kSection, QStringLiteral("station"), name);
    return name;
}

} // namespace kdd
