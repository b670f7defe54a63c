// A 1,000-page job of a fully filled waybill rendered to a PDF file through
// the QPrinter device: the whole engine (walk, row lookups, wrapping, cells,
// drawing) per page. Reports wall time and peak resident memory.
// The second benchmark prints the same job for a printer queue: drawn into
// the spool file with the queue's sheet, then read back in the chunks the
// scheduler is sent (a scheduler that takes the bytes and submits nothing),
// so the figure covers the whole way to the scheduler. It needs the test
// queue KDDTEST (tests/printing/cups-queue.sh start).
//   QT_QPA_PLATFORM=offscreen LANG=zh_CN.UTF-8 build/bench/bench_print_waybills

#include "TestSupport.h"
#include "core/printing/PrintFonts.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/PrintScheduler.h"
#include "core/printing/PrinterSetupHost.h"
#include "printer/QPrinterDevice.h"
#include "core/printing/WaybillSource.h"
#include "core/storage/Database.h"
#include "core/templates/TemplateStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace kdd;

namespace {

const int kTemplate = 1401;

class FullWaybill : public WaybillSource
{
public:
    QHash<QString, QString> texts = {
        {"zdHKR", "砚舟网络科技有限公司"}, {"zdHkrDZ", "浙江省杭州市西湖区文三路\n电子大厦12楼1203室"},
        {"cbFromSite", "杭州"}, {"edtCountryFrom", "中国"}, {"zdHKRS", "浙江省"}, {"zdHKRXS", "杭州市"},
        {"zdhkrDH", "0571-88886666"}, {"hkrHandset", "13900001111"}, {"edtFJRTown", "西湖区"},
        {"zdHKRLXR", "王小明"}, {"zdHKRYB", "310012"}, {"zdUserCode", "KD0012345"},
        {"zdSKR", "北京市海淀区某某贸易有限公司"}, {"zdSkrDZ", "北京市海淀区中关村大街1号\n海龙大厦8层"},
        {"cbDestSite", "北京"}, {"edtCountryDest", "中国"}, {"zdSKRS", "北京市"}, {"zdSKRXS", "海淀区"},
        {"zdskrDH", "010-62226666"}, {"skrHandset", "13800002222"}, {"edtSJRTown", "中关村"},
        {"zdSKRLXR", "李四"}, {"zdSKRYB", "100080"}, {"zdSign", "王小明"}, {"edtMoney", "22"},
        {"edtAmount", "1"}, {"zdJEDX1", "零零壹壹陆伍零"}, {"zdNian", "2026"}, {"zdYue", "12"}, {"zdRi", "13"},
        {"zdTime", "15"}, {"zdBz", "易碎品，轻拿轻放"}, {"zdWPNR", "书籍 文件"}, {"zdDef1", "自定义一"},
        {"zdDef2", "自定义二"}, {"zdDef3", "三"}, {"zdDef4", "四"}, {"zdDef5", "五"}};
    int currentTemplateId() const override { return kTemplate; }
    QString templateChooserText() const override { return QStringLiteral("顺丰速运"); }
    void revealTemplateChooser() override {}
    QString controlText(const QString &n) const override { return texts.value(n); }
    bool controlVisible(const QString &) const override { return true; }
    bool optionTicked(PrintOption o) const override { return o == PrintOption::PrintSign || o == PrintOption::PrintDate; }
    QList<int> tickedOptions() const override { return {0, 2}; }
};

class OnePrinter : public PrinterSetupHost
{
public:
    QStringList installedPrinters() const override { return {QStringLiteral("PDF")}; }
    Outcome runPrinterSetup() override { return Outcome::Accepted; }
};

// Takes the document as the CUPS scheduler does, in 64 KiB pieces, and
// keeps none of it.
class DrainingScheduler : public PrintScheduler
{
public:
    qint64 bytes = 0;
    ScheduledJob submit(const SpoolDocument &document, const KeepGoing &) override
    {
        QFile file(document.file);
        if (!file.open(QIODevice::ReadOnly))
            throw SchedulerError(file.errorString());
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        for (qint64 n; (n = file.read(chunk.data(), chunk.size())) > 0;)
            bytes += n;
        return {document.printer, 1, document.pages, {}, {}};
    }
    JobStatus status(const ScheduledJob &) override { return {}; }
    JobStatus cancel(const ScheduledJob &) override { return {}; }
};

class Queue : public PrinterSetupHost
{
public:
    QStringList installedPrinters() const override { return {QStringLiteral("KDDTEST")}; }
    Outcome runPrinterSetup() override { return Outcome::Accepted; }
};

// The figures of a run: document size, peak memory and time per page.
void report(benchmark::State &state, const QElapsedTimer &wall, int pages, qint64 bytes, int jobs)
{
    const double elapsedMs = double(wall.nsecsElapsed()) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = double(bytes) / 1e6;
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["ms_per_page"] = jobs > 0 ? elapsedMs / (double(pages) * jobs) : 0.0;
}

// One job of pages copies of the waybill, page by page as a batch draws it.
void drawPages(PrintJob &job, int pages)
{
    job.PrintPrepare();
    job.PrinterTransBegin();
    for (int p = 0; p < pages; ++p) {
        job.SendCheckToPrinter();
        if (p + 1 < pages)
            job.NewCheckPage();
    }
    job.PrinterTransEnd();
}

void BM_ThousandPageJobToSpool(benchmark::State &state)
{
    test::TempProgramFolder tmp;
    QTemporaryDir spool;
    Database db(tmp.folder(), QStringLiteral("bench"));
    const int pages = int(state.range(0));
    qint64 bytes = 0;
    int jobs = 0;
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        auto scheduler = std::make_shared<DrainingScheduler>();
        QPrinterDevice device(scheduler);
        if (!device.selectPrinter(QStringLiteral("KDDTEST"))) {
            state.SkipWithError("queue KDDTEST missing (tests/printing/cups-queue.sh start)");
            return;
        }
        device.setSpoolFolder(spool.path());
        PrintJobState flags;
        FullWaybill waybill;
        Queue printers;
        ItemPrinter items(db, device, [&](const QString &, const QString &) {});
        PrintJob job(flags, db, items, printers, waybill, {});
        drawPages(job, pages);
        if (!job.scheduledJob().isValid()) {
            state.SkipWithError("the job did not reach the scheduler");
            return;
        }
        bytes = scheduler->bytes;
        QFile::remove(job.scheduledJob().spoolFile);
        ++jobs;
    }
    report(state, wall, pages, bytes, jobs);
}

void BM_ThousandPageJobToPdf(benchmark::State &state)
{
    test::TempProgramFolder tmp;
    QTemporaryDir out;
    Database db(tmp.folder(), QStringLiteral("bench"));
    if (!TemplateStore(db).templateRow(kTemplate)) {
        state.SkipWithError("template 1401 is not in the delivered database");
        return;
    }
    const int pages = int(state.range(0));
    qint64 bytes = 0;
    int jobs = 0;
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        QPrinterDevice device;
        const QString pdf = out.filePath(QStringLiteral("job.pdf"));
        device.setOutputPdfFile(pdf);
        PrintJobState flags;
        FullWaybill waybill;
        OnePrinter printers;
        ItemPrinter items(db, device, [&](const QString &, const QString &) {});
        PrintJob job(flags, db, items, printers, waybill, {});
        drawPages(job, pages);
        bytes = QFileInfo(pdf).size();
        ++jobs;
    }
    report(state, wall, pages, bytes, jobs);
}

BENCHMARK(BM_ThousandPageJobToPdf)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThousandPageJobToSpool)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    installFontSubstitutions();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
