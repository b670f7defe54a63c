// kddprint-recognize: splits pasted shipping addresses into the fields of a
// party, as the recognition window does, for one text or a whole list.

#include "RecognizeCommand.h"

#include "core/recognition/ReplacementPairs.h"
#include "core/storage/Database.h"
#include "core/util/LogFile.h"
#include "core/util/ProgramFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kddprint-recognize"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Splits shipping addresses into unit, contact, telephone, mobile, country, province, city, "
        "town, address and postcode.\nWith --jsonl, reads one JSON object per line from standard input "
        "({\"text\": ..., \"source\": ..., \"containProvinceCity\": ..., \"previousName\": ...}) and "
        "writes one JSON object per line."));
    parser.addHelpOption();
    const QCommandLineOption jsonl(QStringLiteral("jsonl"), QStringLiteral("JSON lines on standard input and output."));
    // --data-dir and --folder are two names for one option; the error messages below mention
    // --folder.
    const QCommandLineOption folder(QStringList{QStringLiteral("data-dir"), QStringLiteral("folder")},
                                    QStringLiteral("Data folder holding Data/EPData.ini (default: the program's own "
                                                   "folder when it holds one, else the user's data folder)."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption noReplacements(QStringLiteral("no-replacements"),
                                            QStringLiteral("Do not apply the database's 其他字符 replacements."));
    const QCommandLineOption source(QStringLiteral("source"),
                                    QStringLiteral("Source option for texts given as arguments: %1.")
                                        .arg(kdd::recognitionSourceCaptions().join(QStringLiteral(", "))),
                                    QStringLiteral("CAPTION"), kdd::kSourceTaobao);
    const QCommandLineOption contain(QStringLiteral("contain-province-city"),
                                     QStringLiteral("Keep province, city and town in the address (含省市)."));
    const QCommandLineOption previousName(QStringLiteral("previous-name"),
                                          QStringLiteral("Contact name left from a previous recognition."),
                                          QStringLiteral("NAME"));
    parser.addOptions({jsonl, folder, noReplacements, source, contain, previousName});
    parser.addPositionalArgument(QStringLiteral("text"), QStringLiteral("Address texts to recognise."), QStringLiteral("[text...]"));
    // process() handles --help and rejects unknown options itself, exiting before any check below.
    parser.process(app);

    QTextStream err(stderr);
    const QStringList texts = parser.positionalArguments();
    // Exactly one of --jsonl and positional texts is allowed: both or neither is a usage error
    // with exit code 2, the same code every setup failure below returns.
    if (parser.isSet(jsonl) == !texts.isEmpty()) {
        err << (texts.isEmpty() ? "give texts to recognise, or --jsonl\n" : "--jsonl takes no texts\n");
        return 2;
    }

    QList<kdd::ReplacementPair> replacements;
    std::unique_ptr<kdd::LogFile> log;
    // With --no-replacements the database is never opened, so no data folder is needed and the
    // replacement list stays empty.
    if (!parser.isSet(noReplacements)) {
        QString problem;
        // An empty --folder value leaves the choice to locateDataDir, which explains in problem
        // why it found no folder when the result is null.
        const kdd::ProgramFolder programFolder = kdd::ProgramFolder::locateDataDir(parser.value(folder), &problem);
        if (programFolder.isNull()) {
            err << problem << "\n";
            return 2;
        }
        // A database failure leaves its line in the program folder's log.
        log = std::make_unique<kdd::LogFile>(programFolder);
        try {
            kdd::Database db(programFolder, QStringLiteral("recognize-cli"));
            replacements = kdd::loadReplacementPairs(db);
            // The database is closed once the pairs are loaded, because recognition works only on
            // the list held in memory.
            db.close();
        } catch (const kdd::DbError &e) {
            err << "cannot read the address replacements: " << e.message()
                << "\n(use --folder DIR or --no-replacements)\n";
            return 2;
        }
    }

    const kdd::cli::RecognizeCommand command(replacements);
    QTextStream out(stdout);
    if (parser.isSet(jsonl)) {
        QTextStream in(stdin);
        // runJsonLines counts failed records, and any failure gives exit code 1 rather than the
        // usage code 2.
        return command.runJsonLines(in, out) == 0 ? 0 : 1;
    }

    // The JSON-lines branch has already returned, so --source, --contain-province-city and
    // --previous-name affect only texts given as arguments.
    kdd::ExtractionOptions options;
    options.source = parser.value(source);
    // QStringList::contains compares case-sensitively, so the value must match one of the captions
    // exactly, or the command exits with code 2.
    if (!kdd::recognitionSourceCaptions().contains(options.source)) {
        err << "--source must be one of " << kdd::recognitionSourceCaptions().join(QStringLiteral(", ")) << '\n';
        return 2;
    }
    options.containProvinceCity = parser.isSet(contain);
    options.previousName = parser.value(previousName);
    command.printTexts(texts, options, out);
    return 0;
}
