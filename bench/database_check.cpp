// The database check at start (and before the entry window opens) on the
// delivered file and on one with 200,000 saved waybills; for comparison,
// SQLite's own quick_check, which reads every page.
//   build/bench/bench_database_check
#include "TestSupport.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseCheck.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kdd;

namespace {

// Waybills written into the large folder.
constexpr int kRows = 200000;

// Two temporary folders: one left as delivered and one with kRows waybills added.
struct Folders
{
    Folders()
    {
        // The members are built before this body runs, so large.folder() already names a folder
        // here.
        Database db(large.folder(), "fill");
        QSqlDatabase c = db.connection();
        // All inserts in one transaction, so the fill is one commit.
        c.transaction();
        QSqlQuery q(c);
        q.prepare("insert into dataKDDTable (快递单号, 寄件单位, 寄件联系人, 收件单位, 收件联系人, 收件地址, 收件电话, 物品内容, "
                  "总费用, 寄件日期, 票据标题) values (?,?,?,?,?,?,?,?,?,?,?)");
        // Fixed seed, so the large file holds the same rows on every run.
        QRandomGenerator rng(20240305);
        for (int i = 0; i < kRows; ++i) {
            const int shop = int(rng.bounded(300));
            q.addBindValue(QStringLiteral("SF%1").arg(1000000000 + i));
            q.addBindValue(QStringLiteral("第%1号网店商贸有限公司").arg(shop));
            q.addBindValue(QStringLiteral("店主%1").arg(shop));
            q.addBindValue(QStringLiteral("收件单位%1").arg(rng.bounded(20000)));
            q.addBindValue(QStringLiteral("收件人%1").arg(rng.bounded(20000)));
            q.addBindValue(QStringLiteral("某某路%1号").arg(rng.bounded(2000)));
            q.addBindValue(QStringLiteral("0571-%1").arg(80000000 + rng.bounded(9999999)));
            q.addBindValue(QStringLiteral("物品%1").arg(rng.bounded(60)));
            q.addBindValue(QString::number(8 + rng.bounded(400) / 10.0));
            // Dates are spread over 5 × 365 days from the fixed start.
            q.addBindValue(QDate(2019, 1, 1).addDays(rng.bounded(5 * 365)).toString(Qt::ISODate));
            q.addBindValue(QStringLiteral("顺丰速运"));
            q.exec();
        }
        c.commit();
    }

    test::TempProgramFolder delivered;
    test::TempProgramFolder large;
};

Folders &folders()
{
    // Built on first use and shared, so the 200,000-row fill happens once and outside any timed
    // loop.
    static Folders f;
    return f;
}

void BM_Check(benchmark::State &state)
{
    // Argument 0 checks the delivered file, 1 the large one.
    const QString file = state.range(0) ? folders().large.folder().dataFile() : folders().delivered.folder().dataFile();
    for (auto _ : state) {
        const DatabaseCheck check = DatabaseCheck::run(file);
        // Any problem marks the run as an error, since both files are expected to be whole.
        if (check.problem != DatabaseCheck::Problem::None)
            state.SkipWithError("the file should be whole");
    }
    state.SetLabel(state.range(0) ? "200,000 waybills" : "delivered");
}
BENCHMARK(BM_Check)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SqliteQuickCheck(benchmark::State &state)
{
    Database db(folders().large.folder(), "quick");
    for (auto _ : state)
        benchmark::DoNotOptimize(db.scalar("PRAGMA quick_check"));
    state.SetLabel("200,000 waybills");
}
// Five iterations only, because quick_check reads every page of the large file.
BENCHMARK(BM_SqliteQuickCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
