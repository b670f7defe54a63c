#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace kdd {

class Database;
class ProgramFolder;

// Names of the rows of configtable the program reads and writes.
namespace SettingName {
inline const QString NeedLogin = QStringLiteral("进入系统需验证");
inline const QString OrderByUsage = QStringLiteral("客户随使用频度自动排序");
inline const QString PopPrinterSetup = QStringLiteral("打印前弹出打印机设置");
inline const QString CompletePartyBeforeSave = QStringLiteral("客户资料保存前补充完整");
inline const QString UseDefaultSender = QStringLiteral("启用默认寄件人");
inline const QString SplitPartyLists = QStringLiteral("单位下拉框区分收、发件人");
inline const QString DefaultPrinter = QStringLiteral("defaultprinter");
} // namespace SettingName

// The settings table: name and value pairs. value() and setValue() throw
// DbError like every store; getConfigByname and setConfigByname are the main
// window's settings operations built on them, which pass a failure over (a
// failed read gives the empty text, a failed write changes nothing) after
// logging it and closing the connection.
class Settings
{
public:
    // Told the name of every setting that has no row, for the status bar.
    using MissingReporter = std::function<void(const QString &name)>;

    explicit Settings(Database &db, MissingReporter reportMissing = {});

    // The stored value, nullopt without a row. Throws DbError.
    std::optional<QString> value(const QString &name);
    // Updates the row, or inserts it when the update changed none. Throws DbError.
    void setValue(const QString &name, const QString &value);

    QString getConfigByname(const QString &name);
    // Updates the row, or inserts it when the update changed none. Returns
    // false when the database refused.
    bool setConfigByname(const QString &name, const QString &value);

    // Settings of one station's own printer: with the data on a server each
    // station keeps its own row ("defaultprinter@<station>"); everything
    // else is the shop's, shared by all stations.
    static bool isStationSetting(const QString &name);

    // A system option is on when its value is exactly "yes" or "1".
    static bool isOn(const QString &value);
    // Remembered tick boxes count as ticked only for "checked".
    static bool isChecked(const QString &value);

private:
    QString rowName(const QString &name) const;

    Database &m_db;
    MissingReporter m_reportMissing;
};

// The six system options as the main window keeps them in memory.
struct SystemOptions
{
    QString needLogin;                  // as stored: start-up opens the entry window only on "no" or "0"
    bool orderByUsage = false;
    bool popPrinterSetup = false;
    bool completePartyBeforeSave = false;
    bool useDefaultSender = false;
    bool splitPartyLists = false;

    // Reads the six rows in their fixed order.
    static SystemOptions load(Settings &settings);

    bool loginRequired() const { return Settings::isOn(needLogin); }
    // The entry window opens by itself only for exactly "no" or "0".
    bool entryOpensAtStart() const
    {
        return needLogin == QLatin1String("no") || needLogin == QLatin1String("0");
    }
};

// config/config.ini: the side panel's last address, and the maker's host.
namespace ConfigIni {
inline const QString NoUrl = QStringLiteral("NULLURL");
inline const QString DefaultHost = QStringLiteral("https://www.yanzhou-soft.cn");
QString readUrl(const ProgramFolder &folder);
bool writeUrl(const ProgramFolder &folder, const QString &url);
// The host of the maker's web pages (side panel, help, updates).
QString makerHost(const ProgramFolder &folder);
} // namespace ConfigIni

} // namespace kdd
