// The batch list and address book grids on 50,000 rows: loading a list in
// pinyin order (the keys only), the first screen, and fetching every row
// (printing all, exporting). Memory is the process's peak, printed last.
//   build/bench/bench_grid_models
#include "TestSupport.h"
#include "core/addressbook/AddressBookModel.h"
#include "core/batch/ReceiverListModel.h"
#include "core/storage/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kdd;

namespace {

// Fills one temporary program folder once with 50,000 generated receivers, stored both as address
// book parties and, through ReceiverList::add, in the receiver lists. It then times the two grid
// models against that folder. Each benchmark opens its own "bench" Database connection, so the
// fill never falls inside a timed loop. main calls data() before any benchmark runs, which keeps
// the fill cost out of every measurement. The peak resident size is read from /proc after the last
// run.
constexpr int kRows = 50000;

// tmp is declared after the constructor, but as a member it is built before the constructor body
// runs, so tmp.folder() is ready there.
struct Data
{
    Data()
    {
        Database db(tmp.folder(), "fill");
        const QStringList surnames = {"张", "李", "王", "赵", "陈", "刘", "杨", "黄", "周", "吴"};
        // A fixed seed gives the same names on every run, so sort timings stay comparable.
        QRandomGenerator rng(20261214);
        QList<Receiver> receivers;
        // All 50,000 address book inserts run inside this one transaction, which commit() ends
        // after the loop.
        Database::Transaction t(db);
        Database::Statement party(db, AddressBook::columns().insertStatement());
        for (int i = 0; i < kRows; ++i) {
            Receiver r;
            // Names are one of ten surnames plus a number below 90,000, so many rows share their
            // leading characters, for example "李氏商行4711".
            r.name = surnames.at(int(rng.bounded(surnames.size()))) + QStringLiteral("氏商行%1").arg(rng.bounded(90000));
            r.contact = surnames.at(int(rng.bounded(surnames.size()))) + QStringLiteral("先生");
            // bounded(9999999) returns 0 to 9,999,998, so numbers run from 80000000 to 89999998.
            r.phone = QStringLiteral("0571-%1").arg(80000000 + rng.bounded(9999999));
            r.province = QStringLiteral("浙江");
            r.city = QStringLiteral("杭州市");
            r.address = QStringLiteral("某某路%1号").arg(rng.bounded(2000));
            r.goods = QStringLiteral("书籍");
            r.group = QStringLiteral("网店");
            receivers << r;
            Party p;
            // Assigning through the Address reference copies only the Address part of the receiver
            // into the party.
            static_cast<Address &>(p) = r;
            p.type = AddressBook::ReceiverType;
            party.insert(AddressBook::columns().values(p));
        }
        t.commit();
        // The same receivers go into the receiver lists after the commit, all in group "网店", which
        // the benchmarks below load.
        ReceiverList(db).add(receivers);
    }
    test::TempProgramFolder tmp;
};

Data &data()
{
    // Built on the first call and destroyed at exit, together with its temporary folder.
    static Data d;
    return d;
}

void BM_ReceiverListLoadByName(benchmark::State &state)
{
    Database db(data().tmp.folder(), "bench");
    ReceiverListModel model(db);
    // The load happens once, outside the loop, so each iteration times only the re-sort by "全称".
    model.load(QStringLiteral("网店"));
    for (auto _ : state) {
        model.sortBy(QStringLiteral("全称"));
        benchmark::DoNotOptimize(model.rowCount());
    }
    // Read after the loop, once the sort has run at least once.
    state.counters["rows"] = model.totalRows();
}
BENCHMARK(BM_ReceiverListLoadByName)->Unit(benchmark::kMillisecond);

void BM_ReceiverListLoadById(benchmark::State &state)
{
    Database db(data().tmp.folder(), "bench");
    ReceiverListModel model(db);
    for (auto _ : state) {
        // Here each iteration reloads the group without sorting, for comparison with the sorted
        // run above.
        model.load(QStringLiteral("网店"));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ReceiverListLoadById)->Unit(benchmark::kMillisecond);

void BM_ReceiverListFetchAll(benchmark::State &state)
{
    Database db(data().tmp.folder(), "bench");
    ReceiverListModel model(db);
    for (auto _ : state) {
        model.load(ReceiverList::AllLists);
        // Materialises every stored receiver; the next benchmark fetches grid rows only.
        benchmark::DoNotOptimize(model.allStoredReceivers().size());
    }
}
BENCHMARK(BM_ReceiverListFetchAll)->Unit(benchmark::kMillisecond);

void BM_ReceiverListFetchRowsOnly(benchmark::State &state)
{
    Database db(data().tmp.folder(), "bench");
    ReceiverListModel model(db);
    for (auto _ : state) {
        model.load(ReceiverList::AllLists);
        model.fetchAll();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ReceiverListFetchRowsOnly)->Unit(benchmark::kMillisecond);

void BM_AddressBookLoadByName(benchmark::State &state)
{
    Database db(data().tmp.folder(), "bench");
    AddressBookModel model(db);
    for (auto _ : state) {
        // Empty first two fields, receiver parties only, sorted by "全称" in ascending order; the
        // load is repeated on every iteration.
        model.load({{}, {}, AddressBook::ReceiverType, QStringLiteral("全称"), QStringLiteral("ASC")});
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.totalRows();
}
BENCHMARK(BM_AddressBookLoadByName)->Unit(benchmark::kMillisecond);

long peakKiB()
{
    // Linux only; returns -1 if the file cannot be opened or has no VmHWM line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Forces the fill before any benchmark starts.
    data();
    benchmark::RunSpecifiedBenchmarks();
    // Printed after all runs, so the peak also covers the fill and the fixture.
    std::printf("peak memory: %ld KiB\n", peakKiB());
    return 0;
}
