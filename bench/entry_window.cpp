// Opening the waybill entry window (template, picture, layout, drop-down
// lists, parties) on a database with 10,000 parties, on the back end the
// test support picks (KDD_TEST_BACKEND; see backends.sh).
//   QT_QPA_PLATFORM=offscreen build/bench/bench_entry_window
#include "TestSupport.h"
#include "core/storage/Database.h"
#include "ui/app/MainMDI.h"
#include "ui/entry/CheckKDD.h"
#include "ui/services/WindowServices.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kdd;

namespace {

// The folder with 10,000 parties and the main window, built once for all iterations.
struct Data
{
    Data()
    {
        {
            Database db(tmp.folder(), "fill");
            // The default-sender question is turned off, so opening the entry window does not stop
            // on it.
            db.execCommand("update configtable set cvalue='no' where cname='启用默认寄件人'");
            Database::Transaction t(db);
            Database::Statement insert(db, "insert into ckPersonalInfoTable (全称, 联系人, 电话, 单位类型, 排序)"
                                           " values (?, ?, ?, ?, ?)");
            // Even i are senders and odd i receivers; the sort field cycles 0 to 49.
            for (int i = 0; i < 10000; ++i)
                insert.exec({QStringLiteral("客户%1商贸").arg(i), QStringLiteral("联系人%1").arg(i),
                             QString::number(13800000000LL + i),
                             i % 2 ? QStringLiteral("收件单位") : QStringLiteral("发件单位"), i % 50});
            t.commit();
        }
        ui::WindowServices services;
        // No printers and no network, so start-up does not wait on either.
        services.installedPrinters = [] { return QStringList(); };
        services.internetAvailable = [] { return false; };
        main = std::make_unique<ui::Tfm_Main>(tmp.folder(), services, false);
        main->FormCreate();
    }

    test::TempProgramFolder tmp;
    std::unique_ptr<ui::Tfm_Main> main;
};

void BM_OpenEntryWindow(benchmark::State &state)
{
    // Static, so the data and main window are built on the first call, before the timed loop.
    static Data d;
    for (auto _ : state) {
        // The window is created and destroyed inside each iteration, so its teardown is timed too.
        ui::TfmCheckKDD entry(*d.main);
        entry.FormCreate();
        benchmark::DoNotOptimize(&entry);
    }
}
// Iterations continue for at least two seconds.
BENCHMARK(BM_OpenEntryWindow)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
