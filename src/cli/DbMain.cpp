// kddprint-db: a shop's data between a data folder and a database server.
//   kddprint-db copy SOURCE TARGET
//   kddprint-db use CONNECTION --data-dir DIR [--station NAME]

#include "core/storage/Database.h"
#include "core/storage/DatabaseConfig.h"
#include "core/storage/ServerConnection.h"
#include "core/storage/ServerSchema.h"
#include "core/storage/StoreCopy.h"
#include "core/util/ProgramFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Exit codes of the program; the same numbers are listed in the --help text, so a change here must
// be made there as well.
enum Exit {
    Ok = 0,
    CopyFailed = 1,      // the copy failed or did not check out; the target is as it was
    Usage = 2,
    DatabaseError = 3,   // a source, target or server cannot be reached or read
    TargetNotEmpty = 4,  // the target already holds data
};

// Writes the message to stderr after the program name and returns the code unchanged, so callers
// can end with return fail(...).
int fail(int code, const QString &message)
{
    QTextStream err(stderr);
    err << "kddprint-db: " << message << '\n';
    return code;
}

int copyCommand(const QString &source, const QString &target)
{
    QTextStream out(stdout);
    // The result tells whether the copy succeeded and which side failed. On success it also lists
    // every copied table with its row count and checksum.
    const kdd::StoreCopy::Result result = kdd::StoreCopy::run(source, target, kdd::ProgramFolder::deliveredFolder());
    // Each kind of failure gets its own exit code. Source problems give 3 and copy problems give
    // 1.
    switch (result.failure) {
    case kdd::StoreCopy::Failure::None:
        break;
    case kdd::StoreCopy::Failure::Source:
        return fail(DatabaseError, result.problem);
    case kdd::StoreCopy::Failure::Target:
        // A target failure whose message contains this phrase is reported as TargetNotEmpty (4).
        // Any other target failure gives DatabaseError (3).
        return fail(result.problem.contains(QStringLiteral("只能复制到")) ? TargetNotEmpty : DatabaseError, result.problem);
    case kdd::StoreCopy::Failure::Copy:
        return fail(CopyFailed, result.problem);
    }
    // Writes one tab-separated line per table: name, rows, checksum. It then writes a total. For
    // example, tables of 10 and 5 rows give "2 tables, 15 rows".
    qint64 rows = 0;
    for (const kdd::DatabaseCopy::Table &t : result.tables) {
        out << t.name << '\t' << t.rows << '\t' << QString::fromLatin1(t.checksum) << '\n';
        rows += t.rows;
    }
    out << QStringLiteral("已复制 %1 个表，共 %2 行，行数和校验和一致。").arg(result.tables.size()).arg(rows) << '\n';
    return Ok;
}

int useCommand(const QString &connection, const QString &dataDir, const QString &station)
{
    // The connection text is parsed before anything is opened. A text that does not parse is a
    // usage error carrying ServerConnection's own explanation.
    const kdd::ServerConnection server(connection);
    if (!server.isValid())
        return fail(Usage, server.problem());
    // The program never keeps a password: it would lie in clear text in
    // config.ini.
    if (server.hasPassword())
        return fail(Usage, QStringLiteral("连接中不能写密码：请把密码写进 ~/.pgpass（或服务文件 ~/.pg_service.conf），"
                                          "连接里只写服务器、数据库和用户。"));
    // Opens the server and checks that it already holds this program's schema. Any DbError on the
    // way gives exit 3. The Database object is gone before config.ini is touched.
    try {
        kdd::Database db(server, QStringLiteral("db-use"));
        db.open();
        // Pointing a folder at a server that has no schema is refused. The message tells the user
        // to run copy first.
        if (!kdd::ServerSchema::exists(db))
            return fail(DatabaseError,
                        QStringLiteral("%1中还没有本软件的数据：请先用 kddprint-db copy 把一个数据文件夹复制进去。")
                            .arg(db.location()));
    } catch (const kdd::DbError &e) {
        return fail(DatabaseError, e.message());
    }
    QString problem;
    // A null folder means DIR could not be used; problem then holds the reason.
    const kdd::ProgramFolder folder = kdd::ProgramFolder::locateDataDir(dataDir, &problem);
    if (folder.isNull())
        return fail(DatabaseError, problem);
    // The existing configuration is read first so its other settings survive. Only the backend,
    // the connection and possibly the station are replaced.
    kdd::DatabaseConfig config = kdd::DatabaseConfig::read(folder);
    config.backend = kdd::DatabaseConfig::Backend::PostgreSql;
    config.connection = server.text();
    // Clears any problem that read() recorded, since the database section is being replaced.
    config.problem.clear();
    // Order of choice for the station: a non-blank --station (trimmed, so " A1 " becomes "A1"),
    // then the station already in config.ini, then the default name. A --station of spaces only
    // counts as not given.
    if (!station.trimmed().isEmpty())
        config.station = station.trimmed();
    else if (config.station.isEmpty())
        config.station = kdd::DatabaseConfig::defaultStationName();
    // A failed write gives exit 3 and names the config.ini file that could not be written.
    if (!kdd::DatabaseConfig::write(folder, config))
        return fail(DatabaseError, QStringLiteral("无法写入 %1").arg(folder.configFile(QStringLiteral("config.ini"))));
    QTextStream(stdout) << QStringLiteral("数据文件夹 %1 现在使用%2（打包台：%3）。")
                               .arg(folder.runPath(), server.description(), config.station)
                        << '\n';
    return Ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The name set here is used by QCommandLineParser in its help and error output.
    QCoreApplication::setApplicationName(QStringLiteral("kddprint-db"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Moves a shop's data between a data folder and a PostgreSQL server, and points a station at the server.\n"
        "  kddprint-db copy SOURCE TARGET\n"
        "      SOURCE and TARGET are each a data folder or a server connection (postgresql://HOST/DB,\n"
        "      'host=HOST dbname=DB user=USER' or service=NAME). Makes the schema on the empty target, copies\n"
        "      every table in one transaction and compares each table's row count and checksum. A folder as\n"
        "      target must be new or empty and becomes a complete data folder.\n"
        "  kddprint-db use CONNECTION --data-dir DIR [--station NAME]\n"
        "      Points the data folder DIR at the server ([Database] in DIR/config/config.ini). The station\n"
        "      name keeps this station's printer settings apart (default: the host name).\n"
        "Passwords are never written by this program: keep them in ~/.pgpass or the service file.\n"
        "Exit codes: 0 done, 1 the copy failed (the target is as it was), 2 wrong arguments, 3 a database\n"
        "cannot be reached or read, 4 the target already holds data."));
    parser.addHelpOption();
    // Both --data-dir and --folder name the same option.
    const QCommandLineOption folder(QStringList{QStringLiteral("data-dir"), QStringLiteral("folder")},
                                    QStringLiteral("Data folder to point at the server (use)."), QStringLiteral("DIR"));
    const QCommandLineOption station(QStringLiteral("station"), QStringLiteral("This station's name (use)."),
                                     QStringLiteral("NAME"));
    parser.addOptions({folder, station});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("copy or use"));
    // Unknown options and missing option values are usage errors (2).
    if (!parser.parse(app.arguments()))
        return fail(Usage, parser.errorText());
    // Help goes to stdout with exit 0; the program does not go on to run a command.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return Ok;
    }
    const QStringList args = parser.positionalArguments();
    // The first positional argument is the command, and the rest are its operands.
    if (args.isEmpty())
        return fail(Usage, QStringLiteral("give a command: copy or use (see --help)"));
    if (args.first() == QLatin1String("copy")) {
        // copy needs exactly the command plus SOURCE and TARGET. Its source and target come only
        // as operands, so --data-dir and --station are refused.
        if (args.size() != 3)
            return fail(Usage, QStringLiteral("copy takes SOURCE and TARGET (see --help)"));
        if (parser.isSet(folder) || parser.isSet(station))
            return fail(Usage, QStringLiteral("copy takes no options"));
        return copyCommand(args.at(1), args.at(2));
    }
    if (args.first() == QLatin1String("use")) {
        // use takes exactly one operand. --data-dir must be present and not blank, while --station
        // may be left out.
        if (args.size() != 2)
            return fail(Usage, QStringLiteral("use takes one CONNECTION (see --help)"));
        if (!parser.isSet(folder) || parser.value(folder).trimmed().isEmpty())
            return fail(Usage, QStringLiteral("use needs --data-dir DIR"));
        return useCommand(args.at(1), parser.value(folder), parser.value(station));
    }
    // Any other first word is an unknown command.
    return fail(Usage, QStringLiteral("unknown command: ") + args.first());
}
