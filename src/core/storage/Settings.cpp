/*
 * Reads and writes the configtable rows behind the program's options, and the entries of
 * config.ini. Every access goes through rowName, which gives the shop-wide name or, on a server, a
 * per-station name for the bill printer. value and setValue let DbError through, while the by-name
 * wrappers catch it, log it and close the connection. SystemOptions::load reads the options
 * through getConfigByname, so a missing one is reported and counts as off.
 */
#include "Settings.h"

#include "Database.h"
#include "core/util/IniFile.h"
#include "core/util/Log.h"
#include "core/util/ProgramFolder.h"

namespace kdd {

Settings::Settings(Database &db, MissingReporter reportMissing)
    : m_db(db), m_reportMissing(std::move(reportMissing))
{
}

bool Settings::isStationSetting(const QString &name)
{
    return name.compare(SettingName::DefaultPrinter, Qt::CaseInsensitive) == 0;
}

QString Settings::rowName(const QString &name) const
{
    // Stations sharing a server each lock their own bill printer.
    if (m_db.isServer() && isStationSetting(name))
        return name + QLatin1Char('@') + m_db.station();
    return name;
}

std::optional<QString> Settings::value(const QString &name)
{
    // The stored name is trimmed before the compare, so a row saved with blanks around its name is
    // still found.
    const RowSet rows = m_db.openQuery(
        QStringLiteral("Select cvalue From configtable Where ltrim(rtrim(cname))=?"), {rowName(name)});
    if (rows.recordCount() > 0)
        return rows.text(QStringLiteral("cvalue"));
    // A station that has locked no printer yet has none locked.
    if (rowName(name) != name)
        return QString();
    return std::nullopt;
}

void Settings::setValue(const QString &name, const QString &value)
{
    // One transaction: two programs switching the same option at once
    // cannot both find no row and insert two.
    Database::Transaction transaction(m_db);
    const QString row = rowName(name);
    const int changed = m_db.execCommand(
        QStringLiteral("update configtable set cvalue=? Where cname=?"), {value, row});
    // Zero rows changed means no row has that exact name; the insert then makes one inside the
    // same transaction.
    if (changed == 0)
        m_db.execCommand(QStringLiteral("insert into configtable (cvalue,cname) values(?,?)"), {value, row});
    transaction.commit();
}

QString Settings::getConfigByname(const QString &name)
{
    try {
        const std::optional<QString> v = value(name);
        if (v)
            return *v;
        // Only a true absence is reported; a failed read goes to the catch below and is logged
        // instead.
        if (m_reportMissing)
            m_reportMissing(name);
        return {};
    } catch (const DbError &e) {
        qCWarning(lcDb).noquote() << "setting not read, counts as empty:" << name << e.message();
        m_db.close();
        return {};
    }
}

bool Settings::setConfigByname(const QString &name, const QString &value)
{
    try {
        setValue(name, value);
        return true;
    } catch (const DbError &e) {
        qCWarning(lcDb).noquote() << "setting not written:" << name << e.message();
        m_db.close();
        return false;
    }
}

bool Settings::isOn(const QString &value)
{
    // The compare is exact: "Yes", " 1" or "true" count as off.
    return value == QLatin1String("yes") || value == QLatin1String("1");
}

bool Settings::isChecked(const QString &value)
{
    return value == QLatin1String("checked");
}

SystemOptions SystemOptions::load(Settings &settings)
{
    SystemOptions o;
    // Kept as text because loginRequired and entryOpensAtStart test it against different values.
    o.needLogin = settings.getConfigByname(SettingName::NeedLogin);
    o.orderByUsage = Settings::isOn(settings.getConfigByname(SettingName::OrderByUsage));
    o.popPrinterSetup = Settings::isOn(settings.getConfigByname(SettingName::PopPrinterSetup));
    o.completePartyBeforeSave = Settings::isOn(settings.getConfigByname(SettingName::CompletePartyBeforeSave));
    o.useDefaultSender = Settings::isOn(settings.getConfigByname(SettingName::UseDefaultSender));
    o.splitPartyLists = Settings::isOn(settings.getConfigByname(SettingName::SplitPartyLists));
    return o;
}

namespace ConfigIni {

QString readUrl(const ProgramFolder &folder)
{
    return IniFile(folder.configFile(QStringLiteral("config.ini")))
        .readString(QStringLiteral("Config"), QStringLiteral("url"), NoUrl);
}

bool writeUrl(const ProgramFolder &folder, const QString &url)
{
    IniFile ini(folder.configFile(QStringLiteral("config.ini")));
    return ini.writeString(QStringLiteral("Config"), QStringLiteral("url"), url);
}

QString makerHost(const ProgramFolder &folder)
{
    QString host = IniFile(folder.configFile(QStringLiteral("config.ini")))
                       .readString(QStringLiteral("Config"), QStringLiteral("host"), DefaultHost);
    // Trailing slashes are cut, so a host written as x/ becomes x; a value that is empty or only
    // slashes falls back to DefaultHost.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host.isEmpty() ? DefaultHost : host;
}

} // namespace ConfigIni

} // namespace kdd
