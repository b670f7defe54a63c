// kddprint-export: lists from the saved waybills for other programs. The
// shipping list tells the shop which tracking number went to which order.

#include "core/batch/StandaloneDraft.h"
#include "core/history/ShippingList.h"
#include "core/storage/Database.h"
#include "core/templates/TemplateStore.h"
#include "core/util/LogFile.h"
#include "core/util/ProgramFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Exit codes as listed in the --help text; the two must be kept in step.
enum Exit {
    Ok = 0,
    WriteFailed = 1,      // the list could not be written
    Usage = 2,
    DatabaseError = 3,    // no data folder, or the database cannot be read
    UnknownTemplate = 4,
};

// Prints the message to stderr after the program name and returns the code, for return fail(...).
int fail(int code, const QString &message)
{
    QTextStream err(stderr);
    err << "kddprint-export: " << message << '\n';
    return code;
}

// An empty text means the bound was not given: the result is nullopt with *ok true. Otherwise the
// text must parse as yyyy-MM-dd. If it does not, the result is nullopt with *ok false, so a bad
// date is not taken as an open bound.
std::optional<QDate> dateOption(const QString &text, bool *ok)
{
    *ok = true;
    if (text.isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    *ok = d.isValid();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The name set here is used by QCommandLineParser in its help and error output.
    QCoreApplication::setApplicationName(QStringLiteral("kddprint-export"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the shipping list of the saved waybills for the shop's bulk-shipping upload: one row per\n"
        "waybill that has a tracking number, with the columns 订单号, 物流公司, 运单号, 收件人, 手机,\n"
        "收件地址, 发货时间. FILE ending in .xlsx gives a workbook, .csv a UTF-8 text with a byte order mark.\n"
        "Prints the number of rows written. Only reads the database.\n"
        "Exit codes: 0 written, 1 the file could not be written, 2 wrong arguments, 3 the database cannot\n"
        "be read, 4 unknown template."));
    parser.addHelpOption();
    const QCommandLineOption shipping(QStringLiteral("shipping"), QStringLiteral("Write the shipping list to FILE."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("First sending date (寄件日期), included."),
                                  QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last sending date, included."),
                                QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption templ(QStringLiteral("template"),
                                   QStringLiteral("Only waybills on this template's forms (number or name)."),
                                   QStringLiteral("ID|NAME"));
    // Both --data-dir and --folder name the same option.
    const QCommandLineOption folder(QStringList{QStringLiteral("data-dir"), QStringLiteral("folder")},
                                    QStringLiteral("Data folder holding Data/EPData.ini (default: the program's own "
                                                   "folder when it holds one, else the user's data folder)."),
                                    QStringLiteral("DIR"));
    parser.addOptions({shipping, from, to, templ, folder});
    if (!parser.parse(app.arguments()))
        return fail(Usage, parser.errorText());
    // Help goes to stdout with exit 0.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return Ok;
    }
    // The program takes no operands; the first stray one is named in the error.
    if (!parser.positionalArguments().isEmpty())
        return fail(Usage, QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());
    if (!parser.isSet(shipping) || parser.value(shipping).trimmed().isEmpty())
        return fail(Usage, QStringLiteral("give --shipping FILE (see --help)"));
    const QString target = parser.value(shipping);
    // The suffix is compared in lower case, so "LIST.XLSX" is accepted. Anything other than xlsx
    // or csv is refused before the database is opened.
    const QString suffix = QFileInfo(target).suffix().toLower();
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("csv"))
        return fail(Usage, QStringLiteral("发货单只能保存为 .xlsx 或 .csv 文件（FILE must end in .xlsx or .csv）"));
    // An existing folder with a matching name, such as "out.csv/", is refused here rather than at
    // write time.
    if (QFileInfo(target).isDir())
        return fail(Usage, QStringLiteral("%1 是一个文件夹（FILE is a folder）").arg(target));
    bool fromOk = true;
    bool toOk = true;
    // Both dates are parsed before either is checked, so one message covers a bad --from, a bad
    // --to or both.
    const auto fromDate = dateOption(parser.value(from), &fromOk);
    const auto toDate = dateOption(parser.value(to), &toOk);
    if (!fromOk || !toOk)
        return fail(Usage, QStringLiteral("dates are written YYYY-MM-DD"));
    // A reversed range is refused only when both bounds are given. Equal dates select a single
    // day.
    if (fromDate && toDate && *toDate < *fromDate)
        return fail(Usage, QStringLiteral("--to comes before --from"));

    QString folderProblem;
    const kdd::ProgramFolder programFolder = kdd::ProgramFolder::locateDataDir(parser.value(folder), &folderProblem);
    if (programFolder.isNull())
        return fail(DatabaseError, folderProblem);
    // The log object stays alive until main returns, across the database work below.
    const kdd::LogFile log(programFolder);
    QVector<kdd::ShippingRow> rows;
    try {
        // The database is opened read-only, matching the help text's promise that the program only
        // reads it.
        kdd::Database db(programFolder, QStringLiteral("export-cli"), kdd::Database::Mode::ReadOnly);
        db.open();
        QString title;
        // --template accepts a number or a name. The template's default name then limits the rows,
        // and title stays empty when --template is absent.
        if (parser.isSet(templ)) {
            const std::optional<int> id = kdd::StandaloneDraft::findTemplate(db, parser.value(templ));
            // A template that cannot be found gives exit 4 before any rows are read.
            if (!id)
                return fail(UnknownTemplate,
                            QStringLiteral("没有这个快递单模板：%1（unknown template）").arg(parser.value(templ)));
            title = kdd::TemplateStore(db).getDefaultNameById(*id);
        }
        rows = kdd::ShippingList(db).rowsSent(fromDate, toDate, title);
    } catch (const kdd::DbError &e) {
        return fail(DatabaseError, QStringLiteral("cannot read the database: ") + e.message());
    }
    QString why;
    // The rows are written only after the database work is done. A failure gives exit 1 with the
    // reason from write.
    if (!kdd::ShippingList::write(rows, target, &why))
        return fail(WriteFailed, why);
    // Only the row count goes to stdout. An empty list is still written and prints 0.
    QTextStream(stdout) << rows.size() << '\n';
    return Ok;
}
