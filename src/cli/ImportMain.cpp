// kddprint-import: the spreadsheet import from the command line. Shows the
// column matches proposed for a file, or imports its rows into the address
// book or a batch list without asking, writing ImportLog.txt as the window
// does.

#include "core/import/ImportColumns.h"
#include "core/import/ImportLog.h"
#include "core/import/PartyImport.h"
#include "core/office/SpreadsheetReader.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/storage/Settings.h"
#include "core/util/LogFile.h"
#include "core/util/ProgramFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// Exit codes as listed in the --help text; the two must be kept in step.
enum Exit {
    Ok = 0,
    ImportFailed = 1,   // the database refused rows
    Usage = 2,
    Unreadable = 3,     // missing file, unknown format, protected or broken workbook
    NoUnitOrContact = 4,
};

// One shared stderr stream, built on first use, so every message passes through the same buffer.
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int fail(int code, const QString &message)
{
    // The flush makes the message appear at once, even when the program goes on after a warning.
    err() << "kddprint-import: " << message << '\n';
    err().flush();
    return code;
}

// "cbName=3,cbPhone=5" over the proposal; "=0" clears a box. A box the
// scene does not offer, or a column past the last header, is refused.
bool applyMap(const QString &text, kdd::ColumnMatch &match, kdd::ImportScene scene, int columns, QString *why)
{
    // Pieces are split on commas with empty ones dropped, so a trailing comma as in "cbName=3," is
    // accepted.
    for (const QString &pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split(QLatin1Char('='));
        bool ok = false;
        // A pair must have exactly one '=' and a whole number of 0 or more. "cbName", "cbName=x"
        // and "a=b=c" all fail here; "cbName=0" passes and clears the box.
        const int column = kv.size() == 2 ? kv.at(1).trimmed().toInt(&ok) : 0;
        if (!ok || column < 0) {
            *why = QStringLiteral("--map: \"%1\" is not BOX=COLUMN").arg(pair);
            return false;
        }
        const QString box = kv.at(0).trimmed();
        kdd::ImportField field;
        // orderNumber and memberName are matched by name here, ignoring case. Every other box name
        // goes through importFieldOfBox.
        if (box.compare(QLatin1String("orderNumber"), Qt::CaseInsensitive) == 0)
            field = kdd::ImportField::OrderNumber;
        else if (box.compare(QLatin1String("memberName"), Qt::CaseInsensitive) == 0)
            field = kdd::ImportField::MemberName;
        else if (!kdd::importFieldOfBox(box, &field)) {
            *why = QStringLiteral("--map: unknown box \"%1\"").arg(box);
            return false;
        }
        const kdd::ImportFieldInfo &info = kdd::importFieldInfo(field);
        // The scene check is applied only to fields whose box name is not empty.
        if (*info.box && !(scene == kdd::ImportScene::AddressBook ? info.addressBook : info.batchList)) {
            *why = QStringLiteral("--map: the box \"%1\" belongs to the other scene").arg(box);
            return false;
        }
        // Columns count from 1, so the header count is the highest allowed value. With 5 headers,
        // cbPhone=5 is accepted and cbPhone=6 is refused.
        if (column > columns) {
            *why = QStringLiteral("--map: %1=%2 is past the last column (the sheet has %3)").arg(box).arg(column).arg(columns);
            return false;
        }
        // Pairs are applied in order, so a later pair for the same box overrides an earlier one.
        match.set(field, column);
    }
    return true;
}

// Lists only the boxes that have a box name, are offered in this scene and have a column.
// orderNumber and memberName are always written as their column number.
QJsonObject matchJson(const QStringList &headers, const kdd::ColumnMatch &match, kdd::ImportScene scene)
{
    QJsonObject boxes;
    for (const kdd::ImportFieldInfo &info : kdd::importFields()) {
        const bool offered = scene == kdd::ImportScene::AddressBook ? info.addressBook : info.batchList;
        if (*info.box && offered && match.has(info.field))
            boxes.insert(QLatin1String(info.box), match.column(info.field));
    }
    return QJsonObject{{QStringLiteral("headers"), QJsonArray::fromStringList(headers)},
                       {QStringLiteral("match"), boxes},
                       {QStringLiteral("orderNumber"), match.column(kdd::ImportField::OrderNumber)},
                       {QStringLiteral("memberName"), match.column(kdd::ImportField::MemberName)}};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kddprint-import"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Imports the rows of a spreadsheet (.xlsx, .xls, .ods, .csv) into the address book or a batch list.\n"
        "With --match, prints the proposed column matches as JSON and imports nothing:\n"
        "  {\"headers\":[...],\"match\":{\"cbName\":3,...},\"orderNumber\":N,\"memberName\":N}\n"
        "(columns from 1; 0 = none). Otherwise imports without questions: a missing unit column is filled\n"
        "from the contact column, and with no criteria duplicates are allowed. Prints the summary and a JSON\n"
        "line of counts. The database's schema steps run first, as at the program's start; a database\n"
        "from a newer program is not written. Exit codes: 0 done, 1 the database refused rows (or is\n"
        "newer than this program), 2 wrong arguments, 3 the file cannot be read, 4 no unit and no\n"
        "contact column."));
    // The returned option is kept so that isSet(help) can test it below.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption matchOnly(QStringLiteral("match"), QStringLiteral("Print the proposed column matches."));
    const QCommandLineOption scene(QStringLiteral("scene"), QStringLiteral("book (address book, default) or batch."),
                                   QStringLiteral("book|batch"), QStringLiteral("book"));
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("The batch list to add to (batch scene)."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption noDuplicates(QStringLiteral("no-duplicate-check"),
                                          QStringLiteral("Do not look for duplicates (判断重复 unticked)."));
    const QCommandLineOption criteria(QStringLiteral("criteria"),
                                      QStringLiteral("Duplicate criteria, any of name,contact,phone (default all; "
                                                     "empty: none)."),
                                      QStringLiteral("LIST"), QStringLiteral("name,contact,phone"));
    const QCommandLineOption map(QStringLiteral("map"),
                                 QStringLiteral("Column choices over the proposal, e.g. cbName=3,cbPhone=5 "
                                                "(0 clears; orderNumber= and memberName= too)."),
                                 QStringLiteral("BOX=N,..."));
    const QCommandLineOption folder(QStringList{QStringLiteral("data-dir"), QStringLiteral("folder")},
                                    QStringLiteral("Data folder holding Data/EPData.ini (default: the program's own "
                                                   "folder when it holds one, else the user's data folder)."),
                                    QStringLiteral("DIR"));
    parser.addOptions({matchOnly, scene, group, noDuplicates, criteria, map, folder});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The spreadsheet to read."));
    // A wrong option is a usage error (exit 2), as every other wrong argument.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(Usage, parser.errorText() + QStringLiteral(" (see --help)"));
    // showHelp prints the help and ends the process with the given code, so nothing after it runs.
    if (parser.isSet(help))
        parser.showHelp(Ok);

    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return fail(Usage, QStringLiteral("give one spreadsheet file (see --help)"));
    // The scene name is compared in lower case, so "Batch" is accepted.
    const QString sceneName = parser.value(scene).toLower();
    if (sceneName != QLatin1String("book") && sceneName != QLatin1String("batch"))
        return fail(Usage, QStringLiteral("--scene must be book or batch"));
    const kdd::ImportScene importScene =
        sceneName == QLatin1String("batch") ? kdd::ImportScene::BatchList : kdd::ImportScene::AddressBook;

    // Every piece trimmed; an unknown one is refused rather than ignored.
    QStringList picked;
    // Builds the duplicate criteria. An empty value (--criteria=) picks none. "Name, phone" picks
    // name and phone.
    for (const QString &piece : parser.value(criteria).split(QLatin1Char(','))) {
        const QString c = piece.trimmed().toLower();
        if (c.isEmpty())
            continue;
        if (!QStringList{"name", "contact", "phone"}.contains(c))
            return fail(Usage, QStringLiteral("--criteria: unknown \"%1\"; it takes name, contact and phone")
                                   .arg(piece.trimmed()));
        picked << c;
    }

    // The spreadsheet is read before any data folder or database is looked for. A file that cannot
    // be read gives exit 3 without touching the database.
    kdd::SheetText sheet;
    try {
        sheet = kdd::SpreadsheetReader::read(files.first());
    } catch (const kdd::SpreadsheetError &e) {
        return fail(Unreadable, e.message());
    }
    const QStringList headers = kdd::sheetHeaders(sheet);
    // The automatic proposal is made from the header row; --map is then laid over it pair by pair.
    kdd::ColumnMatch match = kdd::autoMatchColumns(headers, importScene);
    if (parser.isSet(map)) {
        QString why;
        if (!applyMap(parser.value(map), match, importScene, int(headers.size()), &why))
            return fail(Usage, why);
    }

    QTextStream out(stdout);
    // --match returns before the data folder is located, so it works without one and writes
    // nothing.
    if (parser.isSet(matchOnly)) {
        out << QJsonDocument(matchJson(headers, match, importScene)).toJson(QJsonDocument::Compact) << '\n';
        return Ok;
    }

    kdd::ImportOptions options;
    options.scene = importScene;
    options.batchGroup = parser.value(group);
    // --no-duplicate-check turns off the duplicate search. The criteria below still record which
    // fields it would compare.
    options.judgeRepeated = !parser.isSet(noDuplicates);
    options.byName = picked.contains(QStringLiteral("name"));
    options.byContact = picked.contains(QStringLiteral("contact"));
    options.byPhone = picked.contains(QStringLiteral("phone"));

    QString folderProblem;
    const kdd::ProgramFolder programFolder = kdd::ProgramFolder::locateDataDir(parser.value(folder), &folderProblem);
    // A data folder that cannot be found gives exit 3, the same code as an unreadable spreadsheet.
    if (programFolder.isNull())
        return fail(Unreadable, folderProblem);
    // A database failure leaves its line in the program folder's log.
    const kdd::LogFile log(programFolder);
    // The schema steps the window runs at start; a database from a newer
    // program is not written by this one.
    const kdd::SchemaUpgrade upgrade = kdd::SchemaUpgrade::runFor(programFolder);
    // When the schema steps fail, or the database belongs to a newer program, the result is exit 1
    // and nothing is imported.
    if (!upgrade.ok())
        return fail(ImportFailed, upgrade.message());
    try {
        // This database is opened for writing, unlike in the export program.
        kdd::Database db(programFolder, QStringLiteral("import-cli"));
        db.open();
        // The remark options are the window's, remembered in the settings.
        kdd::Settings settings(db);
        // The settings keys are used exactly as they are stored, including "ckMemeberIDOn".
        options.orderIdOn = kdd::Settings::isChecked(settings.getConfigByname(QStringLiteral("ckOrderIDOn")));
        options.memberIdOn = kdd::Settings::isChecked(settings.getConfigByname(QStringLiteral("ckMemeberIDOn")));

        kdd::PartyImporter importer(db, kdd::ImportLog::pathIn(programFolder));
        // Every question the importer asks is answered yes. This gives the no-questions behaviour
        // the help describes, such as filling a missing unit column from the contact column.
        importer.setAsk([](const kdd::ImportQuestion &) { return true; });
        const kdd::ImportResult result = importer.run(sheet, match, options);
        // The database is closed before any output, so the result is reported only after the
        // connection is released.
        db.close();
        // Without a unit column or a contact column nothing is imported. Exit 4 is returned before
        // the summary is printed.
        if (result.outcome == kdd::ImportResult::Outcome::NoUnitOrContact)
            return fail(NoUnitOrContact,
                        QStringLiteral("收、发件单位名称、联系人不能同时为空，请选择有效的Excel数据文件并匹配项目！"
                                       "（no unit and no contact column; see --map）"));
        QString summary = result.summary;
        // Windows line ends in the summary become "\n", and a final newline is added only when it
        // is missing.
        summary.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        out << summary << (summary.endsWith(QLatin1Char('\n')) ? "" : "\n");
        // A second stdout line gives the counts and the log path as compact JSON, for scripts to
        // read.
        out << QJsonDocument(QJsonObject{{QStringLiteral("added"), result.added},
                                         {QStringLiteral("skipped"), result.skipped},
                                         {QStringLiteral("duplicates"), result.duplicates},
                                         {QStringLiteral("invalid"), result.invalid},
                                         {QStringLiteral("failed"), result.failed},
                                         {QStringLiteral("log"), kdd::ImportLog::pathIn(programFolder)}})
                   .toJson(QJsonDocument::Compact)
            << '\n';
        // stdout is flushed before the possible stderr lines, so the summary comes out first.
        out.flush();
        // A log that could not be written is only a warning. fail(Ok, ...) prints it, and its
        // return value is dropped, so the exit code stays as it is.
        if (!result.logWritten)
            fail(Ok, QStringLiteral("the import log could not be written: ") + kdd::ImportLog::pathIn(programFolder));
        // Rows refused by the database still show up in the summary and counts printed above; the
        // exit code is then 1.
        if (result.outcome == kdd::ImportResult::Outcome::Failed)
            return fail(ImportFailed, result.problem);
        return Ok;
    } catch (const kdd::DbError &e) {
        return fail(ImportFailed, QStringLiteral("cannot open the database: ") + e.message()
                                      + QStringLiteral(" (use --folder DIR)"));
    } catch (const std::exception &e) {
        return fail(ImportFailed, QStringLiteral("the import stopped: ") + QString::fromLocal8Bit(e.what()));
    }
}
