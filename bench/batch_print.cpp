// A batch list of 1,000 and of 5,000 receivers printed as one job into a
// PDF file through the core batch path: the list read from the database,
// each receiver written into the sender's waybill, every page drawn by the
// engine through the QPrinter device. Reports wall time and peak resident
// memory. The second benchmark keeps such a job's pages in the history
// ("记入历史单"): numbered, each page a saved waybill with its order, in
// one transaction, linked from the print log. Run each size alone for its
// own peak:
//   QT_QPA_PLATFORM=offscreen LANG=zh_CN.UTF-8 build/bench/bench_batch_print --benchmark_filter=/1000
//   QT_QPA_PLATFORM=offscreen LANG=zh_CN.UTF-8 build/bench/bench_batch_print --benchmark_filter=/5000
//   QT_QPA_PLATFORM=offscreen LANG=zh_CN.UTF-8 build/bench/bench_batch_print --benchmark_filter=Record

#include "TestSupport.h"
#include "core/printing/PrintFonts.h"
#include "core/batch/BatchPrinter.h"
#include "core/batch/JobFormNumbers.h"
#include "core/batch/PrintedWaybills.h"
#include "core/batch/ReceiverList.h"
#include "core/batch/StandaloneDraft.h"
#include "core/printing/DraftPrintSource.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/PrinterSetupHost.h"
#include "printer/QPrinterDevice.h"
#include "core/printing/PrintLog.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/templates/FormNumberStore.h"
#include "core/templates/VisibleControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace kdd;

namespace {

// Template used for every draft, for the visible controls and for the form numbering in both
// benchmarks.
const int kTemplate = 1401;
// Group the receivers are stored under and read back by.
const QString kGroup = QStringLiteral("双十二");

// Reports a single printer and accepts setup at once, so the print job never waits on a dialog.
class PdfOutput : public PrinterSetupHost
{
public:
    QStringList installedPrinters() const override { return {QStringLiteral("PDF")}; }
    Outcome runPrinterSetup() override { return Outcome::Accepted; }
};

// A receiver as shops export them: every field filled, all different.
Receiver receiver(int i)
{
    Receiver r;
    const QString n = QString::number(i);
    // The index is appended to names, contacts, phones and addresses so every row differs and no
    // text is repeated on the pages.
    r.name = QStringLiteral("北京市海淀区某某贸易有限公司") + n;
    r.contact = QStringLiteral("李四") + n;
    r.phone = QStringLiteral("010-6222") + n;
    // The suffix stays four digits: i=9000 gives 1000 again, so mobiles repeat every 9,000
    // receivers.
    r.mobile = QStringLiteral("1380000") + QString::number(1000 + i % 9000);
    r.province = QStringLiteral("北京市");
    r.city = QStringLiteral("海淀区");
    r.town = QStringLiteral("中关村");
    r.address = QStringLiteral("北京市海淀区中关村大街") + n + QStringLiteral("号海龙大厦8层");
    r.postcode = QStringLiteral("100080");
    r.country = QStringLiteral("中国");
    r.goods = QStringLiteral("书籍 文件");
    r.remark = QStringLiteral("易碎品，轻拿轻放");
    r.amount = QStringLiteral("1");
    r.weight = QStringLiteral("2.5");
    r.money = QStringLiteral("22");
    r.destSite = QStringLiteral("北京");
    r.group = kGroup;
    return r;
}

void BM_BatchListToPdf(benchmark::State &state)
{
    // 1000 or 5000, from the BENCHMARK arguments.
    const int count = int(state.range(0));
    test::TempProgramFolder tmp;
    QTemporaryDir out;
    Database db(tmp.folder(), QStringLiteral("bench"));
    {
        QList<Receiver> list;
        list.reserve(count);
        for (int i = 0; i < count; ++i)
            list.append(receiver(i));
        ReceiverList(db).add(list);
    }
    PartyRow sender;
    sender.name = QStringLiteral("砚舟网络科技有限公司");
    // A two-line address so the drawing handles a line break.
    sender.address = QStringLiteral("浙江省杭州市西湖区文三路\n电子大厦12楼1203室");
    sender.province = QStringLiteral("浙江省");
    sender.city = QStringLiteral("杭州市");
    sender.town = QStringLiteral("西湖区");
    sender.phone = QStringLiteral("0571-88886666");
    sender.mobile = QStringLiteral("13900001111");
    sender.contact = QStringLiteral("王小明");
    sender.postcode = QStringLiteral("310012");
    sender.country = QStringLiteral("中国");

    qint64 bytes = 0;
    int pages = 0;
    qint64 elapsedMs = 0;
    // Runs once (Iterations(1)); the timer covers everything from building the draft to the
    // finished PDF.
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        WaybillDraft base = StandaloneDraft::forTemplate(db, tmp.folder(), kTemplate, sender, QDate(2026, 12, 13));
        // Sign, date, amount in words, user code, five custom fields and a ticked box make each
        // page draw more than the two parties.
        base.options.printSign = base.options.printDate = true;
        base.setText(QStringLiteral("zdSign"), QStringLiteral("王小明"));
        base.setText(QStringLiteral("zdTime"), QStringLiteral("15"));
        base.setText(QStringLiteral("zdJEDX1"), QStringLiteral("零零壹壹陆伍零"));
        base.setText(QStringLiteral("zdUserCode"), QStringLiteral("KD0012345"));
        for (int d = 1; d <= 5; ++d)
            base.setText(QStringLiteral("zdDef%1").arg(d), QStringLiteral("自定义%1").arg(d));
        base.setTicked(0, true);
        const VisibleControls visible = VisibleControls::ofTemplate(db, tmp.folder(), kTemplate);

        QPrinterDevice device;
        const QString pdf = out.filePath(QStringLiteral("batch.pdf"));
        device.setOutputPdfFile(pdf);
        PrintJobState flags;
        PdfOutput printers;
        ItemPrinter items(db, device, [](const QString &, const QString &) {});
        DraftPrintSource source(base, visible);
        PrintJob job(flags, db, items, printers, source, {});
        // The receivers are read back from the database here, so the list read is part of the
        // timed job.
        ReceiverPages receiverPages(base, visible, ReceiverList(db).receivers(kGroup), {});
        const BatchResult result =
            BatchPrinter(job, source, flags).print(receiverPages.count(), receiverPages.pages());
        // A job that did not print ends the benchmark with an error and no counters.
        if (!result.printed()) {
            state.SkipWithError("the batch did not print");
            return;
        }
        pages = result.sent;
        elapsedMs = timer.elapsed();
        bytes = QFileInfo(pdf).size();
    }
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes of peak resident
    // memory.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = double(bytes) / 1e6;
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024.0;
    // Guarded against a job that sent no pages.
    state.counters["ms_per_page"] = pages > 0 ? double(elapsedMs) / pages : 0.0;
}

BENCHMARK(BM_BatchListToPdf)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordPrintedPages(benchmark::State &state)
{
    const int count = int(state.range(0));
    test::TempProgramFolder tmp;
    // The schema is upgraded explicitly before the database is opened, so the history and log
    // tables exist for this benchmark.
    SchemaUpgrade::run(tmp.folder().dataFile());
    Database db(tmp.folder(), QStringLiteral("bench"));
    QList<Receiver> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Receiver r = receiver(i);
        // "3690" followed by i zero-padded to twelve digits; i=7 gives "3690000000000007".
        r.orderNumber = QStringLiteral("3690%1").arg(i, 12, 10, QLatin1Char('0'));
        r.memberName = QStringLiteral("tb_buyer_%1").arg(i);
        list.append(r);
    }
    PartyRow sender;
    sender.name = QStringLiteral("砚舟网络科技有限公司");
    const WaybillDraft base = StandaloneDraft::forTemplate(db, tmp.folder(), kTemplate, sender, QDate(2026, 12, 13));
    const VisibleControls visible = VisibleControls::ofTemplate(db, tmp.folder(), kTemplate);
    // Plain numbering starting at 000100000001 is stored for the template, so JobFormNumbers has a
    // start to count from.
    FormNumberStore(db).save(kTemplate, {FormNumbering::Plain, QStringLiteral("000100000001"), {}});

    qint64 elapsedMs = 0;
    for (auto _ : state) {
        // The log rows of an accepted job, as the print job writes them.
        PrintLogEntry entry;
        entry.printer = QStringLiteral("LQ630K");
        entry.jobId = 1;
        entry.templateId = kTemplate;
        entry.kind = PrintKind::Batch;
        entry.pages = count;
        QList<PrintLogPage> logPages;
        for (int i = 0; i < count; ++i)
            logPages.append({i + 1, list.at(i).name, list.at(i).contact, list.at(i).mobile});
        const qint64 logId = PrintLog(db).record(entry, logPages);

        QElapsedTimer timer;
        timer.start();
        // Timed: build the pages, reserve count numbers, wrap each page draft with its number, and
        // record all pages in one call linked to the log row.
        ReceiverPages pages(base, visible, list, {});
        JobFormNumbers numbers(db, kTemplate);
        numbers.plan(pages.count());
        const BatchPrinter::PageDraft draftOf = numbers.numbered(pages.pages());
        // The callback pairs page i's numbered draft with the receiver of the same page.
        const QList<int> ids = PrintedWaybills(db).recordJob(logId, count, [&](int i) {
            return PrintedWaybills::pageOf(draftOf(i), &pages.receiver(i));
        });
        elapsedMs = timer.elapsed();
        // One id per page is expected; fewer means some pages were not recorded.
        if (ids.size() != count) {
            state.SkipWithError("not every page was recorded");
            return;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = count;
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["ms_per_page"] = double(elapsedMs) / count;
}

BENCHMARK(BM_RecordPrintedPages)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Font substitutions are installed before the application object exists and before any page is
    // drawn.
    installFontSubstitutions();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
