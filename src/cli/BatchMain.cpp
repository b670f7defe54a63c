// kddprint-batch: prints one sender to a whole list of receivers (or the
// same waybill N times) as one printer job, without a window, through the
// same engine and fill rules as the batch list window, or prints pages of a
// logged job again. Of the database it writes the print log, the
// template's next form number and, with --record, the printed waybills
// (after running the schema steps the window runs at start).

#include "PdfTarget.h"
#include "core/printing/PrintFonts.h"
#include "core/batch/BatchPrinter.h"
#include "core/batch/JobFormNumbers.h"
#include "core/batch/PrintedWaybills.h"
#include "core/batch/RenumberedReprint.h"
#include "core/batch/ReceiverList.h"
#include "core/batch/SheetReceivers.h"
#include "core/batch/StandaloneDraft.h"
#include "core/entry/EntryLookups.h"
#include "core/entry/WaybillControls.h"
#include "core/office/SpreadsheetReader.h"
#include "core/printing/DraftPrintSource.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/PrintLog.h"
#include "core/printing/PrinterSetupHost.h"
#include "core/printing/Reprint.h"
#include "printer/CupsScheduler.h"
#include "printer/QPrinterDevice.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/storage/Settings.h"
#include "core/templates/FormNumberStore.h"
#include "core/templates/TemplatePaper.h"
#include "core/templates/TemplateStore.h"
#include "core/templates/VisibleControls.h"
#include "core/util/ProgramFolder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>
#include <QTextStream>

#include <atomic>
#include <optional>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Process exit codes that scripts test; the help text lists the same numbers, so renumbering one
// means changing that text too. Several codes cover more than their name: NoReceivers also means
// an unknown logged job or a reprint's PrintError, Usage also means a rejected --first-number or
// an unopenable PDF target, and PrintFailed also means a numbering plan that fails, a PDF that
// cannot be committed, or any other exception.
enum Exit {
    Ok = 0,
    PrintFailed = 1,      // cancelled, or the printer failed: nothing of the job is left in the scheduler
    Usage = 2,
    Unreadable = 3,       // the receivers file cannot be read
    UnknownTemplate = 4,
    NoPrinter = 5,
    NoReceivers = 6,      // empty group or file
    UnknownSender = 7,
    DatabaseError = 8,
    SchedulerRefused = 9, // the scheduler refused or lost the job
};

// A single function-local stream on standard error, created on first use and shared by every
// message, so warnings, progress and failures keep their order; callers flush where the text must
// show before more work runs.
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Writes the prefixed message and hands the code back, so a check ends main in one statement:
// fail(Usage, "x") prints "kddprint-batch: x" and the process exits with 2.
int fail(int code, const QString &message)
{
    err() << "kddprint-batch: " << message << '\n';
    err().flush();
    return code;
}

// Set by the signal handler and read by the device's keep-going callback, the progress callback,
// the check before the PDF file is opened and the outcome switch; being atomic, the handler's
// write is seen by the printing code without any locking.
std::atomic_bool cancelRequested{false};

extern "C" void onInterrupt(int)
{
    // The handler does nothing but raise the flag; where the job stops is decided by the callbacks
    // that poll it.
    cancelRequested = true;
}

// What the scheduler says of a cancelled job's pages, for the message.
QString takenPages(kdd::PrintScheduler &scheduler, const kdd::ScheduledJob &job)
{
    // Asks the scheduler for the job's current status and puts its completed-page count into the
    // cancellation message.
    const kdd::JobStatus status = scheduler.status(job);
    return QStringLiteral("打印机已经打印了 %1 页（job-impressions-completed）").arg(status.pagesCompleted);
}

// Pages of a logged job again; the new job's name on standard output.
// Why number cannot start the forms of the template (wrong check digit, a
// number that breaks the rule, a template that does not number); empty
// when it can.
QString firstNumberProblem(kdd::Database &db, int templateId, const QString &number)
{
    // Reads the template's stored numbering setting. A template with rule None refuses any number
    // outright; otherwise the rule's own problem() check decides, and a non-empty answer is quoted
    // with the rule's caption.
    const kdd::FormNumberSetting setting = kdd::FormNumberStore(db).setting(templateId);
    if (setting.rule == kdd::FormNumbering::None)
        return QStringLiteral("--first-number：这个模板没有设定单号规则，不能编号（template has no numbering）");
    // The number is trimmed for the check and for the message alike, so " 123 " is judged as
    // "123".
    const QString bad = kdd::FormNumberRule(setting.rule).problem(number.trimmed());
    if (!bad.isEmpty())
        return QStringLiteral("--first-number：单号 %1 不符合本模板的编号规则（%2）：%3")
            .arg(number.trimmed(), kdd::formNumberingCaption(setting.rule), bad);
    return {};
}

// Finds the logged job by its scheduler name, checks the page range, checks --first-number when
// given, chooses the printer and hands everything to reprintRenumbered; only the new job's name
// reaches standard output. A DbError or other exception thrown in here is not caught locally and
// reaches main's handlers, giving exit 8 or 1.
int reprint(kdd::Database &db, const QString &jobName, const QString &fromText, const QString &toText,
            const QString &printer, const std::optional<QString> &firstNumber)
{
    const std::optional<kdd::PrintLogEntry> original = kdd::PrintLog(db).byJobName(jobName);
    if (!original)
        return fail(NoReceivers, QStringLiteral("打印记录中没有这个打印任务：%1（unknown job）").arg(jobName));
    bool fromOk = true, toOk = true;
    // An empty --from or --to takes the first or the last logged page; text that is not a number
    // clears the ok flag.
    const int from = fromText.isEmpty() ? 1 : fromText.toInt(&fromOk);
    const int to = toText.isEmpty() ? original->pages : toText.toInt(&toOk);
    // With a logged job of 10 pages: --from 3 alone prints 3 to 10, --from 8 --to 5 and --to 11
    // are both refused with exit 2.
    if (!fromOk || !toOk || from < 1 || to < from || to > original->pages)
        return fail(Usage, QStringLiteral("--from/--to：这个打印任务共 %1 张，页码应在 1 到 %1 之间（from ≤ to）")
                               .arg(original->pages));
    // Renumbering is checked in two steps: whether the template allows renumbering a reprint at
    // all (the reason comes back in why), then whether the given number fits the template's rule.
    if (firstNumber) {
        QString why;
        if (!kdd::canRenumberReprint(db, original->templateId, &why))
            return fail(Usage, QStringLiteral("--first-number：") + why);
        const QString bad = firstNumberProblem(db, original->templateId, *firstNumber);
        if (!bad.isEmpty())
            return fail(Usage, bad);
    }
    // --printer wins; otherwise the printer recorded in the log entry is used. The name must match
    // an installed printer exactly, as QStringList::contains compares case-sensitively by default.
    const QString target = printer.isEmpty() ? original->printer : printer;
    if (!QPrinterInfo::availablePrinterNames().contains(target))
        return fail(NoPrinter, QStringLiteral("没有这台打印机：%1（printer not installed）").arg(target));
    // A scheduler of its own for the reprint; the batch path below makes a separate one.
    kdd::CupsScheduler scheduler;
    try {
        const kdd::RenumberedReprint done =
            kdd::reprintRenumbered(db, scheduler, *original, from, to, target, firstNumber.value_or(QString()));
        QTextStream(stdout) << done.job.name() << '\n';
        // The number range goes to standard error, keeping standard output to the single job-name
        // line that scripts read.
        if (!done.numbers.isEmpty())
            err() << "kddprint-batch: " << kdd::JobFormNumbers::rangeText(done.numbers) << '\n';
        return Ok;
    } catch (const kdd::SchedulerError &e) {
        return fail(SchedulerRefused, QStringLiteral("打印服务没有接受打印任务：") + e.reason());
    } catch (const kdd::PrintError &e) {
        return fail(NoReceivers, QString::fromStdString(e.what()));
    }
}

// Printing into a file needs no installed printer.
class FileOutput : public kdd::PrinterSetupHost
{
public:
    // Reports one printer named "PDF" and accepts printer setup without showing anything, so the
    // job's printer checks pass when output goes to a file and no queue is installed.
    QStringList installedPrinters() const override { return {QStringLiteral("PDF")}; }
    Outcome runPrinterSetup() override { return Outcome::Accepted; }
};

// The installed printers of the device, with no dialog to show.
class Queues : public kdd::PrinterSetupHost
{
public:
    // Keeps a reference to the device, so a Queues must not outlive it; in main both are locals,
    // with the device declared first and therefore destroyed last.
    explicit Queues(const kdd::PrintDevice &device) : m_device(device) {}
    QStringList installedPrinters() const override { return m_device.printerNames(); }
    // Setup is accepted at once: there is no dialog to show on the command line.
    Outcome runPrinterSetup() override { return Outcome::Accepted; }

private:
    const kdd::PrintDevice &m_device;
};

// The bill printer the program is locked to, else the system's default.
// locked: the locked printer's name, also when it is no longer installed.
QString defaultPrinter(kdd::Database &db, const QStringList &installed, QString *locked)
{
    // The stored lock is trimmed and written to *locked before any matching, so the caller learns
    // the locked name even when no installed printer matches it.
    kdd::Settings settings(db);
    *locked = settings.getConfigByname(kdd::SettingName::DefaultPrinter).trimmed();
    // The match ignores case and returns the installed spelling: a lock of "lq630k" with "LQ630K"
    // installed gives "LQ630K". An empty lock never matches.
    for (const QString &name : installed)
        if (!locked->isEmpty() && name.compare(*locked, Qt::CaseInsensitive) == 0)
            return name;
    // The system's default counts only if it is among the installed names; otherwise the result is
    // empty and main reports no printer.
    const QString system = QPrinterInfo::defaultPrinterName();
    return installed.contains(system) ? system : QString();
}

// The PDF's pages take the size of the template's paper form as the job
// lays it out (a sideways form on a landscape page); without a stored size
// the printer's default paper stays and the seller is told.
void usePaperOf(kdd::QPrinterDevice &device, const kdd::ProgramFolder &folder, kdd::Database &db, int templateId)
{
    // The stored size is in tenths of a millimetre, as the division by 10 below shows: 2300 × 1270
    // becomes 230 × 127 mm.
    const std::optional<QSize> paper = kdd::TemplatePaper(folder, templateId).size();
    if (!paper) {
        err() << "kddprint-batch: 该模板还没有纸张尺寸，PDF 按默认纸张输出，超出纸张的文字会被截掉；"
                 "请在打印预览中填写“纸张宽/高”（the template has no paper size）\n";
        return;
    }
    const std::optional<kdd::TemplateRow> row = kdd::TemplateStore(db).templateRow(templateId);
    // A template row that cannot be read is treated as upright.
    const bool sideways = row && row->landscape();
    // The page size is given upright; the job turns it for a sideways form.
    const QSizeF mm = sideways ? QSizeF(paper->height() / 10.0, paper->width() / 10.0)
                               : QSizeF(paper->width() / 10.0, paper->height() / 10.0);
    // For a sideways form the stored 2300 × 1270 gives a 127 × 230 mm page. ExactMatch keeps this
    // custom size instead of letting Qt snap it to the nearest standard paper size.
    device.printer().setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
}

} // namespace

// Validates every argument and the PDF target first, then finds the data folder, upgrades the
// schema and opens the database. A reprint leaves here; otherwise the template, sender, receivers
// and output are resolved in that order, the form numbers are planned, the batch is printed, and
// only a printed outcome goes on to commit the file, consume the numbers, record the waybills and
// name the job.
int main(int argc, char *argv[])
{
    // First of all: a stop request from now on ends the job cleanly, never
    // half-way through creating its file.
    std::signal(SIGINT, onInterrupt);
    // SIGTERM is treated like Ctrl+C, so a service manager stopping the program cancels the job
    // the same way.
    std::signal(SIGTERM, onInterrupt);
    // Called at the start, before any output file is created.
    PdfTarget::captureUmask();
    // A command-line program needs no display: text is laid out by the
    // fonts alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before any text is laid out, as the program draws with fonts alone.
    kdd::installFontSubstitutions();
    // The platform variable set just above is read when this object is built, so it must be set
    // first; a user's own QT_QPA_PLATFORM is left as it is.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kddprint-batch"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints one waybill per receiver of a batch list as one printer job (or one waybill N times), with\n"
        "the sender, template and options the entry window would use, as the batch list window prints.\n"
        "Receivers: --group NAME (a list of the batch list window; \"\" is the unnamed list), --all (every\n"
        "list), or --receivers FILE (.xlsx, .xls, .ods, .csv; headers matched as the import matches them).\n"
        "Or --copies N (1 to 300) prints the template's waybill with the sender N times.\n"
        "Output: --pdf FILE, or --printer NAME; by default the locked bill printer (setting defaultprinter),\n"
        "then the system's default printer. On a printer, the job is drawn completely, then handed to the\n"
        "print scheduler; once the scheduler accepts it, its job name as lpstat -o shows it\n"
        "(<printer>-<number>) is printed on standard output, and the job is in the print log (打印记录).\n"
        "--reprint JOB [--from N] [--to M] prints pages N to M (default: all) of a logged job again, exactly\n"
        "as they were, on --printer or the job's own printer; the new job's name goes to standard output.\n"
        "Form numbers: on a template with a numbering rule (下一张单号), the pages take consecutive numbers\n"
        "from the template's next number, or from --first-number NUMBER (the number on the first form in\n"
        "the printer; checked against the rule). Once the job is accepted the template's next number moves\n"
        "past them. With --reprint, --first-number renumbers the reprinted pages (a jam wastes forms).\n"
        "--record stores every page the scheduler accepted (with --pdf: every page of the written file) in\n"
        "the history as a saved waybill, with its form number, order number and member name (记入历史单).\n"
        "Ctrl+C (SIGINT or SIGTERM) cancels: nothing is sent, or the job sent is cancelled in the scheduler.\n"
        "The database is read; the print log, the next form number and (--record) the history are written\n"
        "(the schema steps run first when needed).\n"
        "Exit codes: 0 printed (or sent), 1 cancelled or the printer failed, with nothing of the job left\n"
        "waiting in the scheduler (pages the printer already took are named), or the pad of forms runs out\n"
        "(nothing printed), 2 wrong arguments (also a --first-number that breaks the template's rule), 3 the\n"
        "receivers file cannot be read, 4 unknown template, 5 no printer, 6 no receivers (or no such logged\n"
        "job or its file is gone), 7 unknown sender, 8 the database cannot be read, 9 the scheduler refused\n"
        "or lost the job (its reason on standard error)."));
    // The help option is tested after parsing; showHelp prints the description and ends the
    // process with the given code, so no return follows it.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("The batch list to print."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Print every receiver of every list."));
    const QCommandLineOption receiversFile(QStringLiteral("receivers"),
                                           QStringLiteral("Print the receivers of a spreadsheet file."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption copies(QStringLiteral("copies"),
                                    QStringLiteral("Print the waybill N times instead (1 to 300)."),
                                    QStringLiteral("N"));
    const QCommandLineOption templ(QStringLiteral("template"),
                                   QStringLiteral("Template number or name (TypeDescribe, e.g. 顺丰速运); "
                                                  "default: the default template."),
                                   QStringLiteral("ID|NAME"));
    const QCommandLineOption sender(QStringLiteral("sender"),
                                    QStringLiteral("Sender: a party of the address book by full name "
                                                   "(default: the default sender)."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption noMoney(QStringLiteral("no-money"), QStringLiteral("打印费用 off: no fee."));
    const QCommandLineOption noAmount(QStringLiteral("no-amount"), QStringLiteral("打印件数 off: no pieces."));
    const QCommandLineOption noDest(QStringLiteral("no-dest-site"),
                                    QStringLiteral("打印目的站 off: no destination station."));
    const QCommandLineOption noWeight(QStringLiteral("no-weight"), QStringLiteral("打印重量 off: no weight."));
    const QCommandLineOption noRemark(QStringLiteral("no-remark"), QStringLiteral("打印备注 off: no remark."));
    const QCommandLineOption set(QStringLiteral("set"),
                                 QStringLiteral("Text of a waybill box for every page, e.g. zdWPNR=书籍 "
                                                "(repeatable; the receivers' own values still apply)."),
                                 QStringLiteral("BOX=TEXT"));
    const QCommandLineOption printer(QStringLiteral("printer"), QStringLiteral("Print on this printer."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Write the job into a PDF file instead."),
                                 QStringLiteral("FILE"));
    // Two spellings of the same option; either sets the data folder.
    const QCommandLineOption folder(QStringList{QStringLiteral("data-dir"), QStringLiteral("folder")},
                                    QStringLiteral("Data folder holding Data/EPData.ini (default: the program's own "
                                                   "folder when it holds one, else the user's data folder)."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption reprintJob(QStringLiteral("reprint"),
                                        QStringLiteral("Print pages of a logged job again (JOB as lpstat -o names "
                                                       "it, e.g. LQ630K-42)."),
                                        QStringLiteral("JOB"));
    const QCommandLineOption fromPage(QStringLiteral("from"), QStringLiteral("With --reprint: the first page (default 1)."),
                                      QStringLiteral("N"));
    const QCommandLineOption toPage(QStringLiteral("to"), QStringLiteral("With --reprint: the last page (default: the last)."),
                                    QStringLiteral("M"));
    const QCommandLineOption firstNumber(QStringLiteral("first-number"),
                                         QStringLiteral("The form number of the first page (default: the "
                                                        "template's next number); checked against its rule."),
                                         QStringLiteral("NUMBER"));
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Store the printed pages in the history (记入历史单)."));
    // parse() is used rather than process(), so an unknown option comes back here and exits with 2
    // instead of Qt's own exit path.
    parser.addOptions({group, all, receiversFile, copies, templ, sender, noMoney, noAmount, noDest, noWeight,
                       noRemark, set, printer, pdf, folder, reprintJob, fromPage, toPage, firstNumber, record});
    // A wrong option is a usage error (exit 2), as every other wrong argument.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(Usage, parser.errorText() + QStringLiteral(" (see --help)"));
    // Help is checked only after a successful parse, so "--help --bogus" reports the bad option.
    if (parser.isSet(help))
        parser.showHelp(Ok);

    if (!parser.positionalArguments().isEmpty())
        return fail(Usage, QStringLiteral("unexpected argument \"%1\" (see --help)")
                               .arg(parser.positionalArguments().first()));
    // Exactly one source of pages is allowed: --group A --copies 3 counts 2 and is refused.
    // --group "" counts as given, since the empty name is the unnamed list.
    const int sources = int(parser.isSet(group)) + int(parser.isSet(all)) + int(parser.isSet(receiversFile))
        + int(parser.isSet(copies)) + int(parser.isSet(reprintJob));
    if (sources != 1)
        return fail(Usage, QStringLiteral("give exactly one of --group, --all, --receivers, --copies or --reprint (see --help)"));
    // Option combinations that make no sense are refused before anything is opened, each with exit
    // 2.
    if ((parser.isSet(fromPage) || parser.isSet(toPage)) && !parser.isSet(reprintJob))
        return fail(Usage, QStringLiteral("--from and --to go with --reprint"));
    if (parser.isSet(reprintJob) && parser.isSet(pdf))
        return fail(Usage, QStringLiteral("--reprint prints on a printer, not into --pdf"));
    if (parser.isSet(reprintJob) && parser.isSet(record))
        return fail(Usage, QStringLiteral("--record goes with a new job: a reprint renumbers the waybills it recorded"));
    // A number of spaces only is refused here; every later check works on the trimmed number.
    if (parser.isSet(firstNumber) && parser.value(firstNumber).trimmed().isEmpty())
        return fail(Usage, QStringLiteral("--first-number takes a form number"));
    if (parser.isSet(printer) && parser.isSet(pdf))
        return fail(Usage, QStringLiteral("give --printer or --pdf, not both"));
    int copyCount = 0;
    if (parser.isSet(copies)) {
        bool ok = false;
        copyCount = parser.value(copies).toInt(&ok);
        // Bounds are inclusive: 1 and 300 pass, 0, 301 and "abc" fail.
        if (!ok || copyCount < 1 || copyCount > 300)
            return fail(Usage, QStringLiteral("--copies takes a number from 1 to 300"));
    }
    QList<QPair<QString, QString>> setTexts;
    for (const QString &pair : parser.values(set)) {
        // An index of -1 (no '=') and of 0 ("=text", an empty box name) are both refused. Only the
        // first '=' splits: "zdWPNR=a=b" sets box zdWPNR to "a=b". The box name is trimmed, the
        // text is kept as given.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return fail(Usage, QStringLiteral("--set: \"%1\" is not BOX=TEXT").arg(pair));
        const QString box = pair.left(eq).trimmed();
        // The box must be a known waybill control, so a misspelt name fails now and not silently
        // on every page.
        if (!kdd::WaybillControls::find(box))
            return fail(Usage, QStringLiteral("--set: no waybill box is named \"%1\"").arg(box));
        setTexts.append({box, pair.mid(eq + 1)});
    }
    // The file is checked before anything is read or drawn.
    PdfTarget pdfTarget;
    // The PDF path is resolved before the database is opened, so a bad target costs nothing.
    if (parser.isSet(pdf)) {
        QString problem;
        if (!pdfTarget.resolve(parser.value(pdf), &problem))
            return fail(Usage, problem);
    }

    QString folderProblem;
    // An unset --data-dir gives an empty value, which leaves the choice of folder to
    // locateDataDir; a null result carries its reason in folderProblem.
    const kdd::ProgramFolder programFolder = kdd::ProgramFolder::locateDataDir(parser.value(folder), &folderProblem);
    if (programFolder.isNull())
        return fail(DatabaseError, folderProblem);
    // The same schema steps as the window's start, so the print log exists;
    // a database from a newer program is read only (no log is written).
    const kdd::SchemaUpgrade upgrade = kdd::SchemaUpgrade::runFor(programFolder);
    // Only a failed upgrade stops the run; a database from a newer program produces a warning and
    // the run goes on.
    if (upgrade.outcome == kdd::SchemaUpgrade::Outcome::Failed)
        return fail(DatabaseError, upgrade.message());
    if (upgrade.outcome == kdd::SchemaUpgrade::Outcome::Newer)
        err() << "kddprint-batch: " << upgrade.message() << '\n';
    kdd::Database db(programFolder, QStringLiteral("batch-cli"));
    // Everything from here on is under one try: a DbError anywhere gives exit 8 with the
    // data-folder hint, any other std::exception gives exit 1.
    try {
        db.open();
        // The reprint leaves before the template, sender, receiver and output steps, so options
        // such as --template, --sender or --set play no part in it.
        if (parser.isSet(reprintJob))
            return reprint(db, parser.value(reprintJob), parser.value(fromPage), parser.value(toPage),
                           parser.value(printer),
                           parser.isSet(firstNumber) ? std::optional<QString>(parser.value(firstNumber))
                                                     : std::nullopt);

        // ---- the template
        int templateId = 0;
        if (parser.isSet(templ)) {
            // The template is looked up by number or by name; no match gives exit 4.
            const std::optional<int> found = kdd::StandaloneDraft::findTemplate(db, parser.value(templ));
            if (!found)
                return fail(UnknownTemplate, QStringLiteral("没有这个快递单模板：%1（unknown template）").arg(parser.value(templ)));
            templateId = *found;
        } else {
            const kdd::DefaultTemplateLookup lookup = kdd::TemplateStore(db).getDefaultDHDID();
            // Any lookup status other than Found counts as having no default template.
            if (lookup.status != kdd::DefaultTemplateLookup::Status::Found)
                return fail(UnknownTemplate, QStringLiteral("没有默认的快递单模板，请用 --template 指定（no default template）"));
            templateId = lookup.id;
        }

        // The given number is checked against the chosen template now, so a wrong number fails
        // before a receivers file is read or anything is drawn.
        if (parser.isSet(firstNumber)) {
            const QString bad = firstNumberProblem(db, templateId, parser.value(firstNumber));
            if (!bad.isEmpty())
                return fail(Usage, bad);
        }

        // ---- the sender
        kdd::EntryLookups lookups(db);
        std::optional<kdd::PartyRow> party;
        // A named sender must be in the address book (exit 7); a missing default sender only warns
        // and leaves the party empty.
        if (parser.isSet(sender)) {
            party = lookups.senderByName(parser.value(sender));
            if (!party)
                return fail(UnknownSender, QStringLiteral("地址薄中没有这个寄件人：%1（unknown sender）").arg(parser.value(sender)));
        } else {
            party = lookups.defaultSender();
            if (!party)
                err() << "kddprint-batch: 没有设置默认寄件人，寄件人一栏不打印（no default sender）\n";
        }

        // ---- the receivers
        QList<kdd::Receiver> receivers;
        // A receivers file fails with exit 3 when it cannot be read, and with exit 6 when it has
        // no unit or contact column or no receivers.
        if (parser.isSet(receiversFile)) {
            kdd::SheetText sheet;
            try {
                sheet = kdd::SpreadsheetReader::read(parser.value(receiversFile));
            } catch (const kdd::SpreadsheetError &e) {
                return fail(Unreadable, e.message());
            }
            const kdd::SheetReceivers read = kdd::SheetReceivers::read(sheet);
            if (!read.hasUnitOrContact)
                return fail(NoReceivers, QStringLiteral("表格中找不到收件单位或联系人列：%1（no receiver columns）")
                                             .arg(parser.value(receiversFile)));
            receivers = read.receivers;
            if (receivers.isEmpty())
                return fail(NoReceivers, QStringLiteral("表格中没有收件人：%1（no receivers）").arg(parser.value(receiversFile)));
        } else if (!parser.isSet(copies)) {
            // --all reads under the AllLists name; any other name is taken as a group, the empty
            // name included.
            const QString name = parser.isSet(all) ? kdd::ReceiverList::AllLists : parser.value(group);
            receivers = kdd::ReceiverList(db).receivers(name);
            if (receivers.isEmpty())
                return fail(NoReceivers, parser.isSet(all)
                                             ? QStringLiteral("批打列表中没有收件人（no receivers）")
                                             : QStringLiteral("批打分组“%1”中没有收件人（empty group）").arg(name));
        }

        // ---- the output
        auto scheduler = std::make_shared<kdd::CupsScheduler>();
        // The scheduler is held by a shared pointer because the device keeps it and the outcome
        // switch queries it again through takenPages.
        kdd::QPrinterDevice device(scheduler);
        // Print files go into the print log's spool folder, which is pruned after a job the
        // scheduler accepted.
        device.setSpoolFolder(kdd::PrintLog::spoolFolder(programFolder));
        // A cancel while the document is being sent cancels the job there.
        device.setKeepGoing([] { return !cancelRequested.load(); });
        FileOutput fileOutput;
        Queues queues(device);
        // The printer host defaults to the device's installed queues and is switched to the file
        // host when writing a PDF.
        kdd::PrinterSetupHost *printers = &queues;
        QString outputName;
        if (parser.isSet(pdf)) {
            // A cancel that came in during setup stops the run before the file is created.
            if (cancelRequested.load())
                return fail(PrintFailed, QStringLiteral("打印任务已取消（cancelled）"));
            // The job is written beside the target and renamed over it only
            // when complete, so a failed or cancelled job leaves no broken file.
            QString problem;
            if (!pdfTarget.open(&problem))
                return fail(Usage, problem);
            device.setOutputPdfFile(pdfTarget.writePath());
            // The paper of the template is applied to the device after it has been pointed at the
            // PDF file.
            usePaperOf(device, programFolder, db, templateId);
            printers = &fileOutput;
            outputName = pdfTarget.target();
        } else {
            const QStringList installed = device.printerNames();
            QString locked;
            // lockedMissing holds when no --printer is given, a lock is set and the printer found
            // differs from it. A lock "A" with only "B" installed and "B" as system default gives
            // "B" and a warning; if "B" is not the default, the result is empty and the run fails
            // naming "A".
            const QString wanted = parser.isSet(printer) ? parser.value(printer) : defaultPrinter(db, installed, &locked);
            const bool lockedMissing = !parser.isSet(printer) && !locked.isEmpty()
                && wanted.compare(locked, Qt::CaseInsensitive) != 0;
            if (wanted.isEmpty() && lockedMissing)
                return fail(NoPrinter, QStringLiteral("锁定的票据打印机“%1”没有安装，请重新锁定票据打印机，或用 --printer 指定"
                                                      "（locked printer not installed: %1）")
                                           .arg(locked));
            // The message distinguishes a machine with no printer at all from one where nothing
            // was chosen.
            if (wanted.isEmpty())
                return fail(NoPrinter, installed.isEmpty()
                                           ? QStringLiteral("你需要安装打印机才能打印！（no printer installed; use --pdf FILE）")
                                           : QStringLiteral("没有设置票据打印机，也没有系统默认打印机，请用 --printer 指定（no printer）"));
            if (lockedMissing)
                err() << "kddprint-batch: " << QStringLiteral("锁定的票据打印机“%1”没有安装，改用系统默认打印机 %2")
                                                   .arg(locked, wanted)
                      << '\n';
            // A --printer name is not checked against the installed list before this point, so
            // this is where an unknown name fails with exit 5.
            if (!device.selectPrinter(wanted))
                return fail(NoPrinter, QStringLiteral("没有这台打印机：%1（printer not installed）").arg(wanted));
            outputName = wanted;
        }

        // ---- the job
        kdd::WaybillDraft base = kdd::StandaloneDraft::forTemplate(db, programFolder, templateId, party,
                                                                  QDate::currentDate());
        // The --set texts go into the base draft in the order given, so every page starts from
        // them.
        for (const auto &[box, text] : setTexts)
            base.setText(box, text);
        // The controls the template shows, which the page source uses together with the base
        // draft.
        const kdd::VisibleControls visible = kdd::VisibleControls::ofTemplate(db, programFolder, templateId);

        // All five parts print unless their --no- option is given.
        kdd::BatchPrintOptions options;
        options.money = !parser.isSet(noMoney);
        options.amount = !parser.isSet(noAmount);
        options.destSite = !parser.isSet(noDest);
        options.weight = !parser.isSet(noWeight);
        options.remark = !parser.isSet(noRemark);

        // Problems are collected during the job and written after it, so they do not break into
        // the progress line.
        QStringList problems;
        kdd::PrintJobState state;
        kdd::ItemPrinter items(db, device, [&](const QString &text, const QString &) { problems << text; });
        kdd::DraftPrintSource source(base, visible);
        // Printer failures are left out here because the batch result reports them and the outcome
        // switch turns them into the exit code.
        kdd::PrintJob job(state, db, items, *printers, source, [&](const kdd::JobMessage &m) {
            if (!m.printerFailure)
                problems << m.text;
        });
        job.setDocumentName(QStringLiteral("砚舟快递单-批量打印"));
        kdd::BatchPrinter batch(job, source, state);
        // Progress goes only to a terminal. With 45 pages the line is redrawn at sent 20 (showing
        // 21), 40 (showing 41) and 45 (showing 45, as qMin caps sent + 1). Returning false after a
        // cancel request stops the batch.
        const bool showProgress = isatty(STDERR_FILENO);
        batch.setProgress([&](int sent, int total) {
            if (showProgress && (sent % 20 == 0 || sent == total)) {
                err() << "\r正在打印第 " << qMin(sent + 1, total) << " 张，共 " << total << " 张";
                err().flush();
            }
            return !cancelRequested.load();
        });

        // Built in every non-reprint run, but with --copies the page count comes from copyCount
        // and pages serves no page.
        kdd::ReceiverPages pages(base, visible, receivers, options);
        const int pageCount = parser.isSet(copies) ? copyCount : pages.count();
        // The forms' numbers, decided before anything is drawn.
        kdd::JobFormNumbers numbers(db, templateId);
        // Numbers are planned for every page before drawing; a failed plan gives exit 1 with
        // nothing printed. An unset --first-number gives an empty value here.
        if (!numbers.plan(pageCount, parser.value(firstNumber)))
            return fail(PrintFailed, numbers.problem() + QStringLiteral("（没有打印）"));
        // The number range is announced only when the template numbers its forms.
        if (numbers.numbering())
            err() << "kddprint-batch: " << numbers.rangeText() << '\n';
        // With --copies every page index returns the same base draft; otherwise the receivers'
        // pages are used. Both go through numbered(), which gives each page its form number.
        const kdd::BatchPrinter::PageDraft draftOf = parser.isSet(copies)
            ? numbers.numbered([&base](int) -> const kdd::WaybillDraft & { return base; })
            : numbers.numbered(pages.pages());
        if (parser.isSet(copies))
            job.setKind(kdd::PrintKind::Copies);
        const kdd::BatchResult result = batch.print(pageCount, draftOf);
        // Ends the progress line that \r kept redrawing.
        if (showProgress)
            err() << '\n';
        for (const QString &p : std::as_const(problems))
            err() << "kddprint-batch: " << p << '\n';
        err().flush();

        // The name shown for a page in outcome messages: the unit name, else the contact, and
        // empty for copies or an index outside the list.
        const auto receiverName = [&](int index) {
            if (parser.isSet(copies) || index < 0 || index >= receivers.size())
                return QString();
            const kdd::Receiver &r = receivers.at(index);
            return r.name.isEmpty() ? r.contact : r.name;
        };
        // Only a printed outcome reaches the steps below; every other outcome ends the run here,
        // before the PDF is committed or numbers consumed.
        switch (result.outcome) {
        case kdd::BatchResult::Outcome::Printed:
            break;
        case kdd::BatchResult::Outcome::Empty:
            return fail(NoReceivers, QStringLiteral("没有要打印的快递单（nothing to print）"));
        case kdd::BatchResult::Outcome::NotReady:
            return fail(PrintFailed, QStringLiteral("打印任务没有开始（the job could not start）"));
        case kdd::BatchResult::Outcome::Cancelled:
            return fail(PrintFailed, kdd::batchOutcomeText(result, receiverName));
        case kdd::BatchResult::Outcome::PrinterFailed:
            // A job the scheduler had already taken and then lost through Ctrl+C is told as
            // cancelled, with the pages already printed, and gives exit 1.
            if (result.job.isValid() && cancelRequested.load())
                return fail(PrintFailed, QStringLiteral("已取消：打印任务 %1 已在打印服务中撤销，%2。")
                                             .arg(result.job.name(), takenPages(*scheduler, result.job)));
            // A failure with a reason from the scheduler gives exit 9; one without a reason gives
            // exit 1.
            if (!result.reason.isEmpty())
                return fail(SchedulerRefused, kdd::batchOutcomeText(result, receiverName));
            return fail(PrintFailed, kdd::batchOutcomeText(result, receiverName));
        }

        if (parser.isSet(pdf)) {
            QString problem;
            // The written file is moved into place only after a printed outcome; a failure here
            // gives exit 1.
            if (!pdfTarget.commit(&problem))
                return fail(PrintFailed, problem);
        }
        // The job is out (a written file counts): the forms are used, and
        // with --record the pages are saved waybills. A failure here leaves
        // the job as it is and is told.
        const bool fileCounts = parser.isSet(pdf);
        // A written PDF counts as having used its forms, just as a job the scheduler accepted
        // does. A database failure while moving the next number only warns; the exit code stays.
        try {
            numbers.consume(result, fileCounts);
        } catch (const kdd::DbError &e) {
            err() << "kddprint-batch: 下一张单号没有保存：" << e.message() << '\n';
        }
        int exitCode = Ok;
        if (parser.isSet(record)) {
            // Only accepted pages are recorded, against the print log entry of this job; a copy
            // page is stored without a receiver.
            const int accepted = kdd::JobFormNumbers::acceptedPages(result, fileCounts);
            try {
                const QList<int> ids = kdd::PrintedWaybills(db).recordJob(result.logId, accepted, [&](int i) {
                    return kdd::PrintedWaybills::pageOf(draftOf(i), parser.isSet(copies) ? nullptr
                                                                                         : &pages.receiver(i));
                });
                err() << "kddprint-batch: " << QStringLiteral("已记入历史单 %1 张").arg(ids.size()) << '\n';
            } catch (const kdd::DbError &e) {
                // The job stands: its name still goes to standard output.
                exitCode = fail(DatabaseError, QStringLiteral("快递单已打印，但没有记入历史单：") + e.message());
            }
        }
        QTextStream out(stdout);
        // A job handed to a scheduler prints its name alone and prunes the spool folder; a PDF run
        // has no valid job and prints a count and the file path instead.
        if (result.job.isValid()) {
            // Scripts read this line: the scheduler's job name and nothing else.
            out << result.job.name() << '\n';
            out.flush();
            kdd::PrintLog::prune(db, device.spoolFolder());
            return exitCode;
        }
        out << QStringLiteral("已打印 %1 张快递单到 %2").arg(result.sent).arg(outputName) << '\n';
        return exitCode;
    } catch (const kdd::DbError &e) {
        // Any DbError thrown anywhere in the run, the reprint included, ends here with exit 8.
        return fail(DatabaseError, QStringLiteral("无法读取数据库：") + e.message() + QStringLiteral("（use --data-dir DIR）"));
    } catch (const std::exception &e) {
        // Unwound, so the ".part" file goes too.
        return fail(PrintFailed, QStringLiteral("打印失败：") + QString::fromLocal8Bit(e.what()));
    }
}
