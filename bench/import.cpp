// Importing a 10,000-row spreadsheet into the address book with duplicate
// checking on, through the same path as the import window: reading the
// file, matching the columns, saving the rows. The book already holds
// 10,000 other parties, and one row in twenty repeats an earlier one.
//
//   cmake --build build --target bench_import && build/bench/bench_import

#include "TestSupport.h"
#include "core/import/ImportColumns.h"
#include "core/import/ImportLog.h"
#include "core/import/PartyImport.h"
#include "core/office/SpreadsheetReader.h"
#include "core/storage/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

// Used twice: as the number of data rows in each file and as the number of parties already in the
// book, and the run is checked against it.
constexpr int kRows = 10'000;

QStringList rowAt(int i)
{
    // Each field is built from n, so a repeated row equals its source row exactly. For example,
    // i=19 gives n=12 and i=39 gives n=32. i-7 always falls on remainder 12, which is never itself
    // a repeat, so 500 of the 10,000 rows repeat an earlier row.
    const int n = i % 20 == 19 ? i - 7 : i;   // every twentieth row repeats an earlier one
    // The phone is zero-padded to seven digits, so n=12 gives "0571-80000012"; the mobile is
    // 13800000000+n, so n=12 gives "13800000012".
    return {QStringLiteral("杭州明远贸易%1号店").arg(n), QStringLiteral("联系人%1").arg(n),
            QStringLiteral("0571-8%1").arg(n, 7, 10, QLatin1Char('0')), QString::number(13800000000LL + n),
            QStringLiteral("浙江省"), QStringLiteral("杭州市"), QStringLiteral("文三路%1号").arg(n),
            QStringLiteral("310012")};
}

// Column order matches the eight fields of rowAt, and autoMatchColumns works from these headings.
const QStringList kHeader{"公司", "联系人", "电话", "手机", "省", "市", "地址", "邮编"};

// The header goes in row 0, so data row i is written to sheet row i+1.
void writeXlsx(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "订单");
    for (int c = 0; c < kHeader.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), kHeader[c].toUtf8().constData(), nullptr);
    for (int i = 0; i < kRows; ++i) {
        const QStringList row = rowAt(i);
        for (int c = 0; c < row.size(); ++c) {
            // Column 3 (the mobile) is stored as a number, so the reader sees a numeric cell there
            // rather than text; these 11-digit values are exact in a double.
            if (c == 3)
                worksheet_write_number(ws, lxw_row_t(i + 1), lxw_col_t(c), row[c].toDouble(), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(i + 1), lxw_col_t(c), row[c].toUtf8().constData(), nullptr);
        }
    }
    // The file is written to disk only here.
    workbook_close(wb);
}

void writeCsv(const QString &path)
{
    // Fields are joined with bare commas and no quoting, which works only because no generated
    // field holds a comma; lines end in CRLF.
    QByteArray text = kHeader.join(',').toUtf8() + "\r\n";
    for (int i = 0; i < kRows; ++i)
        text += rowAt(i).join(',').toUtf8() + "\r\n";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

struct Setup
{
    // Both files are written once, when the first benchmark calls setup().
    Setup()
    {
        writeXlsx(files.filePath("orders.xlsx"));
        writeCsv(files.filePath("orders.csv"));
    }
    // The book back to its 10,000 earlier parties.
    void resetBook()
    {
        // The book is cleared and refilled through its own connection name, separate from the
        // "bench" connection used by the timed import.
        kdd::Database db(tmp.folder(), "reset");
        db.execCommand("delete from ckPersonalInfoTable");
        QSqlDatabase conn = db.connection();
        // One transaction around the 10,000 inserts, so they commit together.
        conn.transaction();
        for (int i = 0; i < kRows; ++i)
            db.execCommand("insert into ckPersonalInfoTable (全称,联系人,电话) values(?,?,?)",
                           {QStringLiteral("老客户%1").arg(i), QStringLiteral("张%1").arg(i), QString::number(i)});
        conn.commit();
    }
    kdd::test::TempProgramFolder tmp;
    QTemporaryDir files;
};

Setup &setup()
{
    // A function-local static, so it is built inside RunSpecifiedBenchmarks, after main has
    // created QCoreApplication.
    static Setup s;
    return s;
}

void importFile(benchmark::State &state, const char *name)
{
    Setup &s = setup();
    int added = 0;
    for (auto _ : state) {
        // The reset is kept out of the timing; without it, each of the five iterations after the
        // first would import into a book that still holds the previous run's rows.
        state.PauseTiming();
        s.resetBook();
        state.ResumeTiming();
        const kdd::SheetText sheet = kdd::SpreadsheetReader::read(s.files.filePath(QString::fromLatin1(name)));
        kdd::Database db(s.tmp.folder(), "bench");
        kdd::PartyImporter importer(db, kdd::ImportLog::pathIn(s.tmp.folder()));
        const kdd::ImportResult r = importer.run(
            sheet, kdd::autoMatchColumns(kdd::sheetHeaders(sheet), kdd::ImportScene::AddressBook), kdd::ImportOptions{});
        added = r.added;
        // Every row must end up either added or counted as a duplicate.
        if (r.added + r.duplicates != kRows)
            state.SkipWithError("rows lost");
    }
    // Reports the added count from the last iteration only.
    state.counters["added"] = added;
}

void BM_ImportXlsx10k(benchmark::State &state) { importFile(state, "orders.xlsx"); }
void BM_ImportCsv10k(benchmark::State &state) { importFile(state, "orders.csv"); }

// A fixed five iterations per file type.
BENCHMARK(BM_ImportXlsx10k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportCsv10k)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
