// A 1,000-page job of a fully filled waybill rendered to a PDF file through
// the QPrinter device: the whole engine (walk, row lookups, wrapping, cells,
// drawing) per page. Reports wall time and peak resident memory.
//   QT_QPA_PLATFORM=offscreen LANG=zh_CN.UTF-8 build/bench/bench_print_waybills

#include "TestSupport.h"
#include "core/printing/PrintFonts.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/PrinterSetupHost.h"
#include "printer/QPrinterDevice.h"
#include "core/printing/WaybillSource.h"
#include "core/storage/Database.h"
#include "core/templates/TemplateStore.h"

#include <QApplication>
#include <QElapsedTimer>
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
        job.PrintPrepare();
        job.PrinterTransBegin();
        for (int p = 0; p < pages; ++p) {
            job.SendCheckToPrinter();
            if (p + 1 < pages)
                job.NewCheckPage();
        }
        job.PrinterTransEnd();
        bytes = QFileInfo(pdf).size();
        ++jobs;
    }
    const double elapsedMs = double(wall.nsecsElapsed()) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = double(bytes) / 1e6;
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["ms_per_page"] = jobs > 0 ? elapsedMs / (double(pages) * jobs) : 0.0;
}

BENCHMARK(BM_ThousandPageJobToPdf)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
