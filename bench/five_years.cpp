// Every path a seller waits on, measured on a five-year data folder (see
// kdd_five_years): start-up, the history window, reopening and saving a
// waybill, exports, "清空", the address book, the batch window, the size of
// the database and address recognition against a public parser.
//   build/bench/bench_five_years DIR [--runs N] [--only NAME,...] [--work DIR]
//                                [--address-parse NODE_MODULES_DIR]
// DIR is only read: the program works on its own copy (--work, default a
// folder beside the build). Each figure is the median and the worst of N
// runs, wall time and this process's CPU time (children's CPU for the
// command-line programs), with the machine's load before and after.
#include "FiveYearShop.h"
#include "MessageRecorder.h"

#include "core/storage/Database.h"
#include "core/templates/InterruptedWork.h"
#include "core/templates/TemplatePaper.h"
#include "core/util/ProgramFolder.h"
#include "core/entry/WaybillRecord.h"
#include "core/entry/WaybillDraft.h"
#include "core/templates/TemplateStore.h"
#include "ui/addressbook/PersonManage.h"
#include "ui/app/Application.h"
#include "ui/app/MainMDI.h"
#include "ui/services/WindowServices.h"
#include "ui/entry/MutiPrint.h"
#include "ui/history/Search_KDD.h"
#include "ui/office/ExportFlow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTabBar>
#include <QTextStream>

#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace kdd;
using namespace kdd::ui;

namespace {

// CPU time of this process in milliseconds: seconds × 1000 plus nanoseconds / 1e6.
double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// User plus system time of child processes that have ended and been waited for, in milliseconds; a
// running child adds nothing until it has finished.
double childCpuNow()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
}

// The first three fields of /proc/loadavg (1-, 5- and 15-minute averages), or "?" when the file
// cannot be read.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// One measured path: wall and cpu hold one entry per run.
struct Figure
{
    QString path;
    QString goal;
    QList<double> wall;  // ms
    QList<double> cpu;   // ms
    QString note;
};

// Takes a copy to sort; an even count averages the middle two, so {3, 1, 4, 2} gives 2.5; empty
// gives 0.
double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

double worst(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Collects one Figure per measure; note is a side channel that a body writes and measure moves
// into the figure.
class Bench
{
public:
    int runs = 5;
    QStringList only;
    QList<Figure> figures;

    // An empty --only list selects every path.
    bool wanted(const QString &key) const { return only.isEmpty() || only.contains(key); }

    // Times `body` runs times; prepare runs before each, untimed.
    void measure(const QString &key, const QString &path, const QString &goal,
                 const std::function<void()> &body, const std::function<void()> &prepare = {},
                 bool childCpu = false, int times = -1)
    {
        if (!wanted(key))
            return;
        Figure f{path, goal, {}, {}, {}};
        // A positive times overrides runs; the export and "清空" paths pass min(runs, 3).
        const int n = times > 0 ? times : runs;
        for (int i = 0; i < n; ++i) {
            // prepare runs before the CPU sample and the timer start, so its work counts in
            // neither.
            if (prepare)
                prepare();
            QElapsedTimer t;
            // For command-line programs the children's CPU is sampled instead of this process's,
            // so the figure shows the child's work.
            const double c0 = childCpu ? childCpuNow() : cpuNow();
            t.start();
            body();
            const double ms = t.nsecsElapsed() / 1e6;
            f.wall << ms;
            f.cpu << (childCpu ? childCpuNow() : cpuNow()) - c0;
        }
        // The figure keeps the note left by the last run; clearing it keeps it from leaking into
        // the next figure.
        f.note = note;
        note.clear();
        // Each figure is printed to stderr as soon as it is measured; the table comes at the end.
        std::fprintf(stderr, "%-52s median %8.1f ms  worst %8.1f ms  cpu %8.1f ms %s\n", qPrintable(path),
                     median(f.wall), worst(f.wall), median(f.cpu), qPrintable(f.note));
        figures << f;
    }
    QString note;

    // Prints a Markdown table to stdout, then the collected facts and the load before and after.
    void print(const QString &loadBefore, const QString &loadAfter, const QStringList &facts) const
    {
        QTextStream out(stdout);
        out << "\n| path | goal | median ms | worst ms | CPU median ms | note |\n|---|---|---|---|---|---|\n";
        for (const Figure &f : figures)
            out << "| " << f.path << " | " << f.goal << " | " << QString::number(median(f.wall), 'f', 1) << " | "
                << QString::number(worst(f.wall), 'f', 1) << " | " << QString::number(median(f.cpu), 'f', 1)
                << " | " << f.note << " |\n";
        for (const QString &fact : facts)
            out << fact << "\n";
        out << "runs: " << runs << "; load average before " << loadBefore << ", after " << loadAfter << "\n";
    }
};

bool copyFolder(const QString &from, const QString &to)
{
    // The old copy is removed first; cp -a keeps attributes and --reflink=auto shares blocks where
    // the file system allows; only exit code 0 counts as success.
    QDir(to).removeRecursively();
    const int rc = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("--reflink=auto"),
                                                            from, to});
    return rc == 0;
}

// The "program" directory beside the executable's directory, where the command-line programs are
// started from.
QString programDir()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../program")).absoluteFilePath();
}

// One month's receivers as sellers paste them from order exports, in the
// common layouts.
QStringList pastedTexts(Database &db, int count)
{
    // Reads count waybills above 流水号 400000 in 流水号 order.
    const RowSet rows = db.openQuery(
        QStringLiteral("select 收件联系人, 收方手机, 收件省, 收件市县, 收件镇区, 收件地址, 收方邮编 from dataKDDTable "
                       "where 流水号 > 400000 order by 流水号 limit ?"),
        {count});
    QStringList texts;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString name = rows.at(r, 0).toString();
        const QString mobile = rows.at(r, 1).toString();
        const QString province = rows.at(r, 2).toString();
        const QString city = rows.at(r, 3).toString();
        const QString town = rows.at(r, 4).toString();
        const QString street = rows.at(r, 5).toString();
        const QString zip = rows.at(r, 6).toString();
        // Rows take the four layouts in turn by r % 4: comma-joined, labelled lines,
        // space-separated with the postcode, and a prefixed line with an 86- mobile and the
        // postcode.
        switch (r % 4) {
        case 0:
            texts << name + QStringLiteral("，") + mobile + QStringLiteral("，") + province + city + town + street;
            break;
        case 1:
            texts << QStringLiteral("收货人: ") + name + QStringLiteral("\n手机号码: ") + mobile
                    + QStringLiteral("\n所在地区: ") + province + QLatin1Char(' ') + city + QLatin1Char(' ') + town
                    + QStringLiteral("\n详细地址: ") + street;
            break;
        case 2:
            texts << province + QLatin1Char(' ') + city + QLatin1Char(' ') + town + QLatin1Char(' ') + street
                    + QLatin1Char(' ') + name + QLatin1Char(' ') + mobile + QLatin1Char(' ') + zip;
            break;
        default:
            texts << QStringLiteral("收货地址：") + name + QStringLiteral("，") + QStringLiteral("86-") + mobile
                    + QStringLiteral("，") + province + city + town + street + QStringLiteral("，") + zip;
            break;
        }
    }
    return texts;
}

// Reads JSON lines from stdin, skips empty lines, parses each line's text and writes one JSON
// result per line, {} when nothing is found.
const char *const kAddressParseScript = R"JS(
const AddressParse = require('address-parse').default;
const lines = require('fs').readFileSync(0, 'utf8').split('\n');
const out = [];
for (const line of lines) {
  if (!line) continue;
  const text = JSON.parse(line).text;
  const [r] = AddressParse.parse(text);
  out.push(JSON.stringify(r || {}));
}
process.stdout.write(out.join('\n') + '\n');
)JS";

// Runs a program with stdin from a file; its output is dropped.
bool runProgram(const QString &program, const QStringList &args, const QString &stdinFile = {},
                const QString &workDir = {}, QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    // Output goes to the null device so only running time matters; the call waits up to 600,000 ms
    // and fails on a timeout, a crash or a non-zero exit, printing the program's stderr.
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    if (!stdinFile.isEmpty())
        p.setStandardInputFile(stdinFile);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform is chosen only when the caller set none; it has to be set before the
    // QApplication picks its platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_five_years DIR [--runs N] [--only a,b] [--work DIR] [--address-parse DIR]\n");
        return 2;
    }
    Bench bench;
    const QString source = QDir(args.at(1)).absolutePath();
    QString work = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/five_years_work")).absoluteFilePath();
    QString addressParse = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../addressparse"))
                               .absoluteFilePath();
    // Options are read in pairs from index 2; i + 1 < size ignores an option with no value after
    // it, and --runs is kept at least 1.
    for (int i = 2; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs"))
            bench.runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--only"))
            bench.only = args.at(++i).split(QLatin1Char(','));
        else if (args.at(i) == QLatin1String("--work"))
            work = QDir(args.at(++i)).absolutePath();
        else if (args.at(i) == QLatin1String("--address-parse"))
            addressParse = QDir(args.at(++i)).absolutePath();
    }
    QDir().mkpath(work);
    const QString shop = work + QStringLiteral("/shop");
    std::fprintf(stderr, "copying %s to %s\n", qPrintable(source), qPrintable(shop));
    // The program works on a fresh copy in work/shop on every start, so DIR is never written.
    if (!copyFolder(source, shop)) {
        std::fprintf(stderr, "cannot copy the data folder\n");
        return 1;
    }
    const ProgramFolder folder(shop);
    {
        // A shop that has worked five years has answered the first-run
        // question about a default sender; the entry window opens without it.
        Database db(folder, QStringLiteral("bench-setup"));
        // Set on the copy, before any window is built.
        db.execCommand(QStringLiteral("update configtable set cvalue='no' where cname='启用默认寄件人'"));
    }
    const QString loadBefore = loadAverage();
    test::MessageRecorder messages;
    // No printers and no network, as on a packing station without them;
    // exported workbooks count as opened.
    WindowServices services;
    services.installedPrinters = [] { return QStringList(); };
    services.internetAvailable = [] { return false; };
    // Exported workbooks count as opened without starting any viewer.
    services.openFile = [](const QString &) { return true; };
    // The window's export writes the month here (the main window keeps its
    // own copy of the services, so this is set before it exists).
    const QString exportFile = work + QStringLiteral("/month.xlsx");
    // Every export is written to the same file, which the export path removes before each run.
    services.chooseExportFile = [exportFile](QWidget *, const QString &, const QString &) { return exportFile; };
    QStringList facts;

    // ---- start to the main window, as the program starts
    std::unique_ptr<Tfm_Main> main;
    // Start-up steps in the program's order: check, upgrade, settle interrupted work, fill paper
    // sizes, build and show the main window, open the entry window if the options ask for it.
    bench.measure(QStringLiteral("start"), QStringLiteral("start to main window (database check included)"),
                  QStringLiteral("< 1 s"), [&] {
                      // The || skips the upgrade when the check fails; a failure is only printed
                      // and the timing goes on.
                      if (!checkDatabaseAtStart(folder) || !upgradeDatabaseAtStart(folder))
                          std::fprintf(stderr, "database check failed\n");
                      settleInterruptedWork(folder);
                      TemplatePaper::fillMissingSizes(folder, ProgramFolder::deliveredFolder());
                      main = std::make_unique<Tfm_Main>(folder, services, false);
                      main->FormCreate();
                      main->showMaximized();
                      main->FormShow();
                      if (main->options().entryOpensAtStart())
                          main->m_new_kddClick();
                      QCoreApplication::processEvents();
                  },
                  [&] {
                      // Destroys the previous run's window and flushes deferred deletions, so each
                      // run starts from nothing; on the first run the pointer is empty.
                      main.reset();
                      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                  });
    // When start-up was not selected, the main window is built here, untimed, for the later paths.
    if (!main) {
        main = std::make_unique<Tfm_Main>(folder, services, false);
        main->FormCreate();
        main->show();
    }
    // Windows opened at start are closed and deleted before the history window is measured.
    main->closeAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // ---- the history window
    std::unique_ptr<TfmSearch_KDD> history;
    bench.measure(QStringLiteral("history"), QStringLiteral("open the history window"), QStringLiteral("< 100 ms"),
                  [&] {
                      history = std::make_unique<TfmSearch_KDD>(*main);
                      history->show();
                      QCoreApplication::processEvents();
                  },
                  [&] { history.reset(); });
    // Built untimed when the history path was not selected, because the searches below need the
    // window.
    if (!history) {
        history = std::make_unique<TfmSearch_KDD>(*main);
        history->show();
    }
    auto searchReceiver = [&](const QString &text) {
        history->findChild<QCheckBox *>(QStringLiteral("NomatterCPRQC"))->setChecked(false);
        history->findChild<QLineEdit *>(QStringLiteral("CPRQC"))->setText(text);
    };
    // Ticks the three "no matter" boxes and clears the number box, so each search has only the
    // filter its prepare sets.
    auto resetFilter = [&] {
        history->findChild<QCheckBox *>(QStringLiteral("NomatterCPRQC"))->setChecked(true);
        history->findChild<QCheckBox *>(QStringLiteral("NomatterChuPRQC"))->setChecked(true);
        history->findChild<QCheckBox *>(QStringLiteral("NomatterRQ"))->setChecked(true);
        history->findChild<QComboBox *>(QStringLiteral("cb_No"))->setCurrentText(QString());
    };
    // The note records the number of results of every search.
    auto search = [&] {
        history->btSearchClick();
        QCoreApplication::processEvents();
        bench.note = QStringLiteral("%1 found").arg(history->resultCount());
    };
    bench.measure(QStringLiteral("name3"), QStringLiteral("history: search a 3-character name (模糊)"),
                  QStringLiteral("< 100 ms"), search, [&] { resetFilter(); searchReceiver(QStringLiteral("程莲枫")); });
    bench.measure(QStringLiteral("name2"), QStringLiteral("history: search a 2-character name (模糊)"),
                  QStringLiteral("< 300 ms"), search, [&] { resetFilter(); searchReceiver(QStringLiteral("龚蕊")); });
    bench.measure(QStringLiteral("number"), QStringLiteral("history: search a waybill number"),
                  QStringLiteral("< 100 ms"), search, [&] {
                      resetFilter();
                      // Has the shape FiveYearShop gives a non-EMS waybill: 300000000000 plus
                      // index 999998.
                      history->findChild<QComboBox *>(QStringLiteral("cb_No"))->setCurrentText(
                          QStringLiteral("300000999998"));
                  });
    const QDate monthStart(2026, 11, 1);
    const QDate monthEnd(2026, 11, 30);
    bench.measure(QStringLiteral("month"), QStringLiteral("history: one month's date range with totals"),
                  QStringLiteral("< 100 ms"), [&] {
                      search();
                      // The totals label is added to the result count in the note.
                      bench.note += QStringLiteral(", ") + history->findChild<QLabel *>(QStringLiteral("lbSum"))->text();
                  },
                  [&] {
                      resetFilter();
                      history->findChild<QCheckBox *>(QStringLiteral("NomatterRQ"))->setChecked(false);
                      history->findChild<QDateEdit *>(QStringLiteral("Date1"))->setDate(monthStart);
                      history->findChild<QDateEdit *>(QStringLiteral("Date2"))->setDate(monthEnd);
                  });

    // ---- export of the month from the window
    bench.measure(QStringLiteral("export"), QStringLiteral("history: export one month to .xlsx"),
                  QStringLiteral("< 3 s, progress"), [&] {
                      history->btExportClick();
                      bench.note = QStringLiteral("%1 KiB").arg(QFileInfo(exportFile).size() / 1024);
                  },
                  [&] {
                      QFile::remove(exportFile);
                      // The month search is repeated only when the window holds fewer than 1,000
                      // results, e.g. when the month path was not selected.
                      if (history->resultCount() < 1000) {
                          resetFilter();
                          history->findChild<QCheckBox *>(QStringLiteral("NomatterRQ"))->setChecked(false);
                          history->findChild<QDateEdit *>(QStringLiteral("Date1"))->setDate(monthStart);
                          history->findChild<QDateEdit *>(QStringLiteral("Date2"))->setDate(monthEnd);
                          history->btSearchClick();
                      }
                  },
                  false, qMin(bench.runs, 3));

    // ---- reopening a saved waybill
    bench.measure(QStringLiteral("reopen"), QStringLiteral("reopen a saved waybill from the history"),
                  QStringLiteral("< 100 ms"), [&] { history->openWaybill(500000); },
                  [&] {
                      main->closeAllDocuments();
                      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                      history = std::make_unique<TfmSearch_KDD>(*main);
                      history->show();
                      QCoreApplication::processEvents();
                  });
    // The history window and any opened waybills are gone before the export program runs on the
    // same folder.
    history.reset();
    main->closeAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // ---- kddprint-export --shipping of the month, the whole process
    const QString shippingFile = work + QStringLiteral("/shipping.xlsx");
    // A separate process, so its children's CPU is measured; the old output is removed before each
    // run.
    bench.measure(QStringLiteral("shipping"), QStringLiteral("kddprint-export --shipping of one month (process)"),
                  QStringLiteral("< 2 s"), [&] {
                      runProgram(programDir() + QStringLiteral("/kddprint-export"),
                                 {QStringLiteral("--shipping"), shippingFile, QStringLiteral("--from"),
                                  monthStart.toString(Qt::ISODate), QStringLiteral("--to"),
                                  monthEnd.toString(Qt::ISODate), QStringLiteral("--data-dir"), shop});
                  },
                  [&] { QFile::remove(shippingFile); }, true);

    // ---- the address book
    std::unique_ptr<Tfm_PersonManage> book;
    // The address book is built from the folder and services, without the main window.
    auto openBook = [&] {
        book = std::make_unique<Tfm_PersonManage>(folder, services);
        book->show();
        QCoreApplication::processEvents();
    };
    bench.measure(QStringLiteral("book"), QStringLiteral("open the address book"), QStringLiteral("< 100 ms"),
                  openBook, [&] { book.reset(); });
    if (!book)
        openBook();
    // The receivers' tab holds nearly every party; the filters below work there.
    bench.measure(QStringLiteral("booktab"), QStringLiteral("address book: the receivers' tab (49,980)"),
                  QStringLiteral("< 100 ms"), [&] {
                      QTabBar *tabs = book->findChild<QTabBar *>(QStringLiteral("TabControl1"));
                      tabs->setCurrentIndex(1);
                      // The change handler is called directly after the index is set.
                      book->TabControl1Change();
                      QCoreApplication::processEvents();
                      bench.note = QStringLiteral("%1 shown").arg(book->rowCount());
                  },
                  [&] {
                      QTabBar *tabs = book->findChild<QTabBar *>(QStringLiteral("TabControl1"));
                      // The blocker keeps the tab bar from signalling the switch back, so the
                      // handler runs once, called explicitly.
                      const QSignalBlocker block(tabs);
                      tabs->setCurrentIndex(0);
                      book->TabControl1Change();
                  });
    bench.measure(QStringLiteral("bookfilter"), QStringLiteral("address book: type a name filter"),
                  QStringLiteral("< 100 ms"), [&] {
                      QLineEdit *key = book->findChild<QLineEdit *>(QStringLiteral("KeyEdit"));
                      key->setText(QStringLiteral("程莲"));
                      // Emitted by hand, as if Enter were pressed in the box.
                      Q_EMIT key->returnPressed();
                      QCoreApplication::processEvents();
                      bench.note = QStringLiteral("%1 shown").arg(book->rowCount());
                  },
                  [&] { book->findChild<QComboBox *>(QStringLiteral("cb_Group"))->setCurrentIndex(0); });
    int group = 0;
    bench.measure(QStringLiteral("bookgroup"), QStringLiteral("address book: switch group"), QStringLiteral("< 100 ms"),
                  [&] {
                      QComboBox *groups = book->findChild<QComboBox *>(QStringLiteral("cb_Group"));
                      // Cycles through indices 1 to count-1; with 31 entries the counter values 0
                      // to 29 give 1 to 30, then 30 gives 1 again.
                      groups->setCurrentIndex(1 + (group++ % qMax(1, groups->count() - 1)));
                      // Emitted by hand because setCurrentIndex does not emit activated.
                      Q_EMIT groups->activated(groups->currentIndex());
                      QCoreApplication::processEvents();
                      bench.note = QStringLiteral("%1 shown").arg(book->rowCount());
                  },
                  [&] { book->findChild<QLineEdit *>(QStringLiteral("KeyEdit"))->clear(); });
    book.reset();

    // ---- the batch window on the 20,000-row list
    TfrmMutiPrint *batch = nullptr;
    bench.measure(QStringLiteral("batch"), QStringLiteral("open the batch window on the 20,000-row list"),
                  QStringLiteral("< 500 ms"), [&] {
                      batch = TfrmMutiPrint::open(*main);
                      QComboBox *lists = batch->findChild<QComboBox *>(QStringLiteral("cb_ListName"));
                      lists->setCurrentText(QStringLiteral("双十一"));
                      batch->ALoadGridData(QStringLiteral("双十一"));
                      QCoreApplication::processEvents();
                      bench.note = QStringLiteral("%1 rows").arg(batch->rowCount());
                  },
                  [&] {
                      // The window from the previous run is closed and deleted, so each run opens
                      // a new one.
                      if (batch) {
                          batch->close();
                          delete batch;
                          batch = nullptr;
                      }
                  });
    // The sort is measured only when the last batch run left a window; each run clicks the same
    // column header on that window.
    if (batch) {
        bench.measure(QStringLiteral("batchsort"), QStringLiteral("batch window: sort by a column"),
                      QStringLiteral("< 500 ms"), [&] {
                          batch->DBGrid1TitleClick(batch->model()->columnOf(QStringLiteral("全称")));
                          QCoreApplication::processEvents();
                      });
        batch->close();
        delete batch;
        batch = nullptr;
    }

    // ---- saving a waybill with a million in the history
    if (bench.wanted(QStringLiteral("save"))) {
        Database db(folder, QStringLiteral("bench-save"));
        const int templateId = 1401;
        // The template row is looked up once, outside the timed body.
        const std::optional<TemplateRow> form = TemplateStore(db).templateRow(templateId);
        bench.measure(QStringLiteral("save"), QStringLiteral("save a waybill with 1,000,000 in the history"),
                      QStringLiteral("< 20 ms"), [&] {
                          WaybillDraft d;
                          d.setTemplateId(templateId);
                          if (form)
                              d.setTemplateTitle(form->typeDescribe);
                          d.setText(QStringLiteral("zdSKR"), QStringLiteral("东方书店"));
                          d.setText(QStringLiteral("zdSKRLXR"), QStringLiteral("李华"));
                          d.setText(QStringLiteral("zdSkrDZ"), QStringLiteral("建国路88号"));
                          d.setText(QStringLiteral("zdHKR"), QStringLiteral("砚舟文具店"));
                          d.setText(QStringLiteral("edtMoney"), QStringLiteral("18"));
                          // The note records whether the last run's save succeeded.
                          const auto r = WaybillRecord(db).save(d, QDate::currentDate());
                          bench.note = r.status == WaybillRecord::SaveResult::Status::Saved
                              ? QStringLiteral("saved")
                              : QStringLiteral("not saved");
                      });
    }
    // The main window is destroyed before the remaining steps, which need no window.
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // ---- the size of the database and the party index's share
    if (bench.wanted(QStringLiteral("size"))) {
        Database db(folder, QStringLiteral("bench-size"));
        // The file size is page_count × page_size.
        const qint64 pageSize = db.scalar(QStringLiteral("pragma page_size")).toLongLong();
        const qint64 pages = db.scalar(QStringLiteral("pragma page_count")).toLongLong();
        qint64 ftsPages = -1;
        QString perTable;
        // dbstat exists only when SQLite is built with it; without it the DbError message replaces
        // the per-table list and the FTS page count stays -1.
        try {
            ftsPages = db.scalar(QStringLiteral("select count(*) from dbstat where name like 'dataKDDTable_party%'"))
                           .toLongLong();
            const RowSet rows = db.openQuery(QStringLiteral(
                "select name, count(*) from dbstat group by name order by 2 desc limit 16"));
            // The 16 largest tables and indexes, pages × page size in MiB.
            for (int r = 0; r < rows.recordCount(); ++r)
                perTable += QStringLiteral("%1 %2 MiB; ").arg(rows.at(r, 0).toString())
                                .arg(rows.at(r, 1).toLongLong() * pageSize / 1048576.0, 0, 'f', 1);
        } catch (const DbError &e) {
            perTable = e.message();
        }
        facts << QStringLiteral("database file: %1 MiB (%2 pages of %3 bytes); party index (FTS): %4 MiB, %5 %")
                     .arg(pages * pageSize / 1048576.0, 0, 'f', 1)
                     .arg(pages)
                     .arg(pageSize)
                     .arg(ftsPages * pageSize / 1048576.0, 0, 'f', 1)
                     .arg(100.0 * ftsPages / qMax<qint64>(1, pages), 0, 'f', 1);
        facts << QStringLiteral("largest: ") + perTable;
    }

    // ---- address recognition over 10,000 pasted texts, both whole processes
    if (bench.wanted(QStringLiteral("recognize"))) {
        // Written once before timing: one compact JSON object per line, with a single text field.
        const QString input = work + QStringLiteral("/pasted.jsonl");
        {
            Database db(folder, QStringLiteral("bench-texts"));
            QFile f(input);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (const QString &text : pastedTexts(db, 10000))
                f.write(QJsonDocument(QJsonObject{{QStringLiteral("text"), text}}).toJson(QJsonDocument::Compact)
                        + '\n');
        }
        // Both recognition figures share the key, so --only recognize runs both.
        bench.measure(QStringLiteral("recognize"), QStringLiteral("kddprint-recognize --jsonl, 10,000 texts (process)"),
                      QStringLiteral(">= 5x address-parse"), [&] {
                          runProgram(programDir() + QStringLiteral("/kddprint-recognize"),
                                     {QStringLiteral("--jsonl"), QStringLiteral("--folder"), shop}, input);
                      },
                      {}, true);
        const QString script = addressParse + QStringLiteral("/parse_lines.js");
        QFile s(script);
        // The script is written into the parser's folder only when the package is installed there;
        // node runs with that folder as working directory so require finds it.
        if (QFileInfo::exists(addressParse + QStringLiteral("/node_modules/address-parse"))
            && s.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            s.write(kAddressParseScript);
            s.close();
            bench.measure(QStringLiteral("recognize"), QStringLiteral("address-parse 1.2.19 (node), same texts (process)"),
                          QStringLiteral("yardstick"), [&] {
                              runProgram(QStringLiteral("node"), {script}, input, addressParse);
                          },
                          {}, true);
        } else {
            facts << QStringLiteral("address-parse not found in %1 (npm install address-parse@1.2.19 there)")
                         .arg(addressParse);
        }
    }

    // ---- "清空" of one year: a folder holding a year of a busy shop
    if (bench.wanted(QStringLiteral("clear"))) {
        const QString yearSource = work + QStringLiteral("/one_year_source");
        // The one-year source is generated once and reused by later runs; the presence of its ini
        // file marks it as done.
        if (!QFileInfo::exists(yearSource + QStringLiteral("/Data/EPData.ini"))) {
            std::fprintf(stderr, "writing a one-year folder (180,000 waybills)\n");
            QString problem;
            bench::FiveYearShop year;
            year.waybills = 180000;
            year.days = 365;
            year.parties = 2000;
            year.batchRows = 100;
            // A failure is only printed; the measure below still runs.
            if (!ProgramFolder::fillMissing(programDir(), yearSource, &problem) || !year.fill(yearSource, &problem))
                std::fprintf(stderr, "%s\n", qPrintable(problem));
        }
        const QString yearCopy = work + QStringLiteral("/one_year");
        std::unique_ptr<Tfm_Main> yearMain;
        std::unique_ptr<TfmSearch_KDD> window;
        bench.measure(QStringLiteral("clear"), QStringLiteral("\"清空\" of one year (180,000 waybills)"),
                      QStringLiteral("< 5 s, progress, all or nothing"), [&] {
                          window->btClearClick();
                          bench.note = QStringLiteral("%1 left").arg(window->resultCount());
                      },
                      [&] {
                          // The window goes before the main window it was built from; the
                          // untouched source is then copied again, so each "清空" works on a full
                          // year.
                          window.reset();
                          yearMain.reset();
                          copyFolder(yearSource, yearCopy);
                          yearMain = std::make_unique<Tfm_Main>(ProgramFolder(yearCopy), services, false);
                          yearMain->FormCreate();
                          window = std::make_unique<TfmSearch_KDD>(*yearMain);
                          window->show();
                          QCoreApplication::processEvents();
                      },
                      false, qMin(bench.runs, 3));
        window.reset();
        yearMain.reset();
    }

    bench.print(loadBefore, loadAverage(), facts);
    return 0;
}
