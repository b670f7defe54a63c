// The history window on a database of 200,000 saved waybills: opening the
// window (full list, count, fee total, pick lists), "查 询" with part of a
// sender's name, and the fee total on its own.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_history_search
#include "TestSupport.h"
#include "ui/app/MainMDI.h"
#include "core/history/HistoryFilter.h"
#include "core/history/HistoryResultModel.h"
#include "core/history/HistorySearch.h"
#include "ui/history/Search_KDD.h"
#include "core/storage/Database.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kdd;
using namespace kdd::ui;

namespace {

// Builds one temporary program folder holding 200,000 generated waybills and a main window over
// it, then times the history search window and the HistorySearch and HistoryResultModel calls
// beneath it. The fill writes the rows with plain SQL in one transaction and then runs ANALYZE. A
// second connection then changes a config row before Tfm_Main is created and FormCreate runs. The
// first benchmark to call data() pays for the fill, and every later one reuses d.main and its
// connection. The window benchmarks drive real widgets found by object name, while the parts
// benchmarks call each search step directly.
constexpr int kRows = 200000;

// One program folder with 200,000 varied waybills, shared by the runs.
struct Data
{
    Data()
    {
        {
            // The fill connection lives in its own block and is closed before the "setup"
            // connection opens.
            Database db(tmp.folder(), "fill");
            QSqlDatabase c = db.connection();
            c.transaction();
            QSqlQuery q(c);
            // Seventeen columns and seventeen placeholders, filled in order by the addBindValue
            // calls below.
            q.prepare("insert into dataKDDTable (快递单号, 寄件单位, 寄件联系人, 寄件省, 收件单位, 收件联系人, 收件省, 收件市县, "
                      "收件地址, 收件电话, 物品内容, 件数, 重量, 总费用, 寄件日期, 票据标题, 其他选项) "
                      "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            QRandomGenerator rng(20240305);
            const QStringList titles = {"顺丰速运", "EMS", "圆通速递", "申通快递", "中通快递"};
            const QStringList provinces = {"广东", "浙江", "江苏", "北京", "上海", "四川", "湖北"};
            const QDate start(2019, 1, 1);
            for (int i = 0; i < kRows; ++i) {
                // Sender unit, contact and province all derive from shop (0 to 299). For shop 12
                // that gives "第12号网店商贸有限公司", "店主12" and provinces.at(12 % 7 = 5), so a shop always
                // has the same province.
                const int shop = int(rng.bounded(300));
                // Waybill numbers are unique, from SF1000000000 upwards.
                q.addBindValue(QStringLiteral("SF%1").arg(1000000000 + i));
                q.addBindValue(QStringLiteral("第%1号网店商贸有限公司").arg(shop));
                q.addBindValue(QStringLiteral("店主%1").arg(shop));
                q.addBindValue(provinces.at(shop % provinces.size()));
                q.addBindValue(QStringLiteral("收件单位%1").arg(rng.bounded(20000)));
                q.addBindValue(QStringLiteral("收件人%1").arg(rng.bounded(20000)));
                q.addBindValue(provinces.at(int(rng.bounded(provinces.size()))));
                q.addBindValue(QStringLiteral("市县%1").arg(rng.bounded(300)));
                q.addBindValue(QStringLiteral("某某路%1号").arg(rng.bounded(2000)));
                q.addBindValue(QStringLiteral("0571-%1").arg(80000000 + rng.bounded(9999999)));
                q.addBindValue(QStringLiteral("物品%1").arg(rng.bounded(60)));
                q.addBindValue(QString::number(1 + rng.bounded(5)));
                // Weight runs from 0.0 to 19.9.
                q.addBindValue(QString::number(rng.bounded(200) / 10.0));
                // About one row in ten has an empty fee; the rest run from 8.0 to 47.9.
                q.addBindValue(rng.bounded(10) == 0 ? QString() : QString::number(8 + rng.bounded(400) / 10.0));
                // Dates fall within 1,825 days from 2019-01-01, stored as ISO text.
                q.addBindValue(start.addDays(rng.bounded(5 * 365)).toString(Qt::ISODate));
                q.addBindValue(titles.at(int(rng.bounded(titles.size()))));
                q.addBindValue(QStringLiteral("寄付"));
                q.exec();
            }
            c.commit();
            // ANALYZE gathers table and index statistics for SQLite's query planner, so the query
            // plans match a settled database.
            QSqlQuery(c).exec("ANALYZE");
        }
        Database db(tmp.folder(), "setup");
        db.execCommand("update configtable set cvalue='no' where cname='启用默认寄件人'");
        WindowServices services;
        // Stubbed services report no printers and no internet, so no real devices or network are
        // touched.
        services.installedPrinters = [] { return QStringList(); };
        services.internetAvailable = [] { return false; };
        main = std::make_unique<Tfm_Main>(tmp.folder(), services, false);
        main->FormCreate();
    }

    test::TempProgramFolder tmp;
    std::unique_ptr<Tfm_Main> main;
};

Data &data()
{
    static Data d;
    return d;
}

void BM_OpenWindow(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        // The window is built and destroyed inside the loop, so both count toward the time.
        TfmSearch_KDD window(*d.main);
        benchmark::DoNotOptimize(window.resultCount());
    }
    // Reports the table size, not a count read from the window.
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->MinTime(2);

// Partial sender texts: rare (one shop of 300), three characters, in every
// waybill, and two characters (always scanned), common and in none (the
// slowest: the listing reads every waybill).
const char *const kSenderTexts[] = {"第12号", "12号网", "有限公司", "主1", "无此"};

void BM_SearchPartialSender(benchmark::State &state)
{
    Data &d = data();
    const QString text = QString::fromUtf8(kSenderTexts[state.range(0)]);
    TfmSearch_KDD window(*d.main);
    // findChild returns null when no child has that name, and these calls would then crash.
    window.findChild<QCheckBox *>("NomatterChuPRQC")->setChecked(false);
    window.findChild<QLineEdit *>("ChuPRQC")->setText(text);
    for (auto _ : state) {
        // The same window and text are reused, so each iteration repeats one identical search.
        window.btSearchClick();
        benchmark::DoNotOptimize(window.resultCount());
    }
    state.counters["found"] = window.resultCount();
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_SearchPartialSender)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(2);

// Where a partial search's time goes: choosing the index, the first rows
// into the grid's model, count and fee total in one pass, and the two
// separate statements they used to be.
void BM_SearchParts(benchmark::State &state)
{
    Data &d = data();
    HistorySearch search(d.main->connection());
    HistoryResultModel model(d.main->connection());
    HistoryFilter filter;
    // The second argument takes 0, 2, 3 or 4, so "12号网" is not used here.
    filter.sender = QString::fromUtf8(kSenderTexts[state.range(1)]);
    const HistoryConditions conditions = search.conditions(filter);
    // Both condition sets are prepared before the loop. The listing variant depends on the
    // summary's count, so part 1 times only the listing itself.
    const HistoryConditions listed = HistorySearch::forListing(conditions, search.summary(conditions).count);
    const int part = int(state.range(0));
    for (auto _ : state) {
        switch (part) {
        case 0:
            benchmark::DoNotOptimize(search.conditions(filter));
            break;
        case 1:
            model.setQuery(search.open(search.listing(false, listed, {}, " DESC")));
            break;
        case 2:
            benchmark::DoNotOptimize(search.summary(conditions));
            break;
        case 3:
            benchmark::DoNotOptimize(search.count(conditions));
            benchmark::DoNotOptimize(search.feeTotal(conditions));
            break;
        }
    }
    // For example "count+fee 有限公司".
    state.SetLabel((QStringList({"index choice", "listing", "count+fee", "count, fee apart"}).at(part) + " "
                    + filter.sender.value_or(QString()))
                       .toStdString());
}
// Four parts times four texts gives 16 runs.
BENCHMARK(BM_SearchParts)->ArgsProduct({{0, 1, 2, 3}, {0, 2, 3, 4}})->Unit(benchmark::kMillisecond);

void BM_FeeTotal(benchmark::State &state)
{
    Data &d = data();
    HistorySearch search(d.main->connection());
    for (auto _ : state)
        benchmark::DoNotOptimize(search.feeTotal({}));
    // value_or(0) reports 0 when no total comes back.
    state.counters["total"] = search.feeTotal({}).value_or(0);
}
BENCHMARK(BM_FeeTotal)->Unit(benchmark::kMillisecond)->MinTime(2);

// The pieces of opening, to see where the time goes.
void BM_OpeningParts(benchmark::State &state)
{
    Data &d = data();
    HistorySearch search(d.main->connection());
    HistoryResultModel model(d.main->connection());
    const int part = int(state.range(0));
    for (auto _ : state) {
        switch (part) {
        case 0:
            // Unfiltered listing, newest first, as the window shows on opening.
            model.setQuery(search.open(search.listing(false, {}, {}, " DESC")));
            break;
        case 1:
            benchmark::DoNotOptimize(search.count({}));
            break;
        case 2:
            benchmark::DoNotOptimize(search.distinctGoods());
            break;
        case 3:
            benchmark::DoNotOptimize(search.distinctTitles());
            break;
        }
    }
    state.SetLabel(QStringList({"listing", "count", "goods", "titles"}).at(part).toStdString());
}
BENCHMARK(BM_OpeningParts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Sets offscreen only when the variable is unset, so the widgets need no display and a
    // caller's choice still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
