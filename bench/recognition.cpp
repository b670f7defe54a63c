// Address recognition over an exported list: 1,000 varied pasted orders in
// the formats sellers paste. Reports texts per second for the whole list and
// the slowest single text (best of several runs each).

#include "core/recognition/AddressRecognizer.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>
#include <chrono>

namespace {

using kdd::AddressRecognizer;
using kdd::ExtractionOptions;
using kdd::ReplacementPair;

// One pasted text together with the options it is recognized with.
struct Sample
{
    QString text;
    ExtractionOptions options;
};

// Pairs like the delivered 其他字符 rows.
QList<ReplacementPair> replacementPairs()
{
    QList<ReplacementPair> pairs = {{QStringLiteral("（"), QStringLiteral("(")},
                                    {QStringLiteral("）"), QStringLiteral(")")},
                                    {QStringLiteral("；"), QStringLiteral(",")},
                                    {QStringLiteral("收货地址:"), QStringLiteral("地址:")},
                                    {QStringLiteral("所在区域:"), QStringLiteral(" ")},
                                    {QStringLiteral("收件人:"), QStringLiteral("收货人:")},
                                    {QStringLiteral("联系电话:"), QStringLiteral("电话:")}};
    // Maps each full-width digit to its ASCII digit ('０' to '0'), which brings the list to 17
    // pairs.
    const QString wide = QStringLiteral("０１２３４５６７８９");
    for (int d = 0; d < 10; ++d)
        pairs.append({QString(wide.at(d)), QString(QChar(u'0' + d))});
    return pairs;
}

QList<Sample> samples(int count)
{
    const QStringList names = {QStringLiteral("张三"), QStringLiteral("李娜"), QStringLiteral("王小明"),
                               QStringLiteral("陈建国"), QStringLiteral("赵磊"), QStringLiteral("欧阳晓雯"),
                               QStringLiteral("刘洋"), QStringLiteral("周强")};
    // The entries are UTF-16 literals and are turned into QStrings with fromUtf16 for each sample.
    struct Place { const char16_t *province, *city, *town; };
    const Place places[] = {{u"浙江省", u"杭州市", u"西湖区"},     {u"上海市", u"上海市", u"浦东新区"},
                            {u"广东省", u"深圳市", u"南山区"},     {u"广西壮族自治区", u"南宁市", u"青秀区"},
                            {u"江苏省", u"南京市", u"鼓楼区"},     {u"四川省", u"成都市", u"武侯区"},
                            {u"北京", u"北京市", u"朝阳区"},       {u"黑龙江省", u"哈尔滨市", u"南岗区"},
                            {u"新疆维吾尔自治区", u"乌鲁木齐市", u"天山区"}, {u"湖北省", u"武汉市", u"江汉区"}};
    const QStringList streets = {QStringLiteral("文三路100号"), QStringLiteral("张江路88弄5号"),
                                 QStringLiteral("科技园科苑路15号讯美科技广场3栋12楼"),
                                 QStringLiteral("民族大道100号"), QStringLiteral("中山路321号2单元501室"),
                                 QStringLiteral("建国路88号SOHO现代城2号楼1501室"), QStringLiteral("人民街7号院"),
                                 QStringLiteral("阳光小区12幢3单元")};
    // Two of the five entries are empty, so a form-style text often has an empty 公司 line.
    const QStringList units = {QString(), QStringLiteral("杭州明远贸易有限公司"), QStringLiteral("南京市鼓楼医院"),
                               QStringLiteral("城东小学"), QString()};

    QList<Sample> list;
    // A fixed-seed linear congruential generator, so every run builds the same 1,000 texts.
    // Unsigned arithmetic wraps mod 2^32, the low 8 bits are dropped, and the result falls in [0,
    // n).
    quint32 seed = 20240305;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(n));
    };
    for (int i = 0; i < count; ++i) {
        const QString name = names.at(next(names.size()));
        const Place &p = places[next(int(std::size(places)))];
        const QString province = QString::fromUtf16(p.province), city = QString::fromUtf16(p.city),
                      town = QString::fromUtf16(p.town);
        const QString street = streets.at(next(streets.size()));
        // The ten digits range from 3000000000 to 9999999986, so with the leading 1 the mobile is
        // 11 digits starting 13 to 19; for example, next(...)=0 gives "13000000000".
        const QString mobile = QStringLiteral("1%1").arg(3000000000ll + next(999999999) * 7ll % 6999999999ll, 10, 10, QLatin1Char('0'));
        // The area code is 100 to 999 after the 0, and the number is always eight digits.
        const QString phone = QStringLiteral("0%1-%2").arg(next(900) + 100).arg(next(90000000) + 10000000);
        const QString zip = QStringLiteral("%1").arg(next(900000) + 100000);
        const QString unit = units.at(next(units.size()));

        Sample s;
        // Formats rotate by index, giving 200 texts of each; slowest_format below relies on this.
        switch (i % 5) {
        case 0: // shop page, one line with full-width punctuation
            s.text = QStringLiteral("收货地址：%1，%2，%3，%4 %5 %6 %7，%8")
                         .arg(name, phone, mobile, province, city, town, street, zip);
            break;
        case 1: // labelled form, one label per line
            s.text = QStringLiteral("公司:%1\n姓名:%2\n电话:%3\n手机:%4\n国家:中国\n省:%5\n市:%6\n地址:%7%8\n邮编:%9")
                         .arg(unit, name, phone, mobile, province, city, town, street, zip);
            break;
        case 2: // blank-separated
            s.text = QStringLiteral("%1 %2 %3%4%5%6 %7").arg(name, mobile, province, city, town, street, zip);
            break;
        case 3: // 拍拍 trade details
            s.text = QStringLiteral("%1 %2 %3 %4 %5 （%6） %7 %8")
                         .arg(name, province, city, town, street, zip, mobile, phone);
            s.options.source = kdd::kSourcePaipai;
            break;
        default: // heading, blank lines and online markers around a pasted order
            s.text = QStringLiteral("淘宝新格式（商城地址格式、发货管理地址格式也支持哦）:\n\n   \n收货人：%1旺旺在线，联系电话：%2，"
                                    "所在地区：%3 %4 %5，详细地址：%6，邮编：%7\n")
                         .arg(name, phone, province, city, town, street, zip);
            s.options.containProvinceCity = true;
            break;
        }
        // Line-break handling is applied once here, so it is outside every timed loop.
        s.text = AddressRecognizer::withMemoLineBreaks(s.text);
        list << s;
    }
    return list;
}

const QList<Sample> &benchSamples()
{
    // Built on first use and shared by both list benchmarks, outside their timing loops.
    static const QList<Sample> list = samples(1000);
    return list;
}

void BM_RecognizeList(benchmark::State &state)
{
    // Built outside the loop; BM_EngineConstruction measures construction on its own.
    const AddressRecognizer recognizer;
    const QList<ReplacementPair> pairs = replacementPairs();
    const QList<Sample> &list = benchSamples();
    for (auto _ : state) {
        for (const Sample &s : list)
            benchmark::DoNotOptimize(recognizer.recognize(s.text, pairs, s.options));
    }
    state.SetItemsProcessed(state.iterations() * list.size());
    // kIsRate divides the count by the elapsed time, which gives texts per second.
    state.counters["texts_per_second"] =
        benchmark::Counter(double(state.iterations() * list.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecognizeList)->Unit(benchmark::kMillisecond);

void BM_SlowestSingleText(benchmark::State &state)
{
    const AddressRecognizer recognizer;
    const QList<ReplacementPair> pairs = replacementPairs();
    const QList<Sample> &list = benchSamples();
    double slowest = 0;
    qsizetype slowestIndex = -1;
    for (auto _ : state) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Taking the fastest of five runs drops one-off stalls, and the 1e300 start means the
            // first run always sets the value.
            double best = 1e300;
            for (int run = 0; run < 5; ++run) {
                const auto t0 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(recognizer.recognize(list.at(i).text, pairs, list.at(i).options));
                best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
            // A strict comparison keeps the earlier index when times tie; if the list were empty,
            // the index would stay -1.
            if (best > slowest) {
                slowest = best;
                slowestIndex = i;
            }
        }
    }
    state.counters["slowest_us"] = slowest;
    state.counters["slowest_index"] = double(slowestIndex);
    // index % 5 is the switch case that built the text, so index 554 reports format 4, the heading
    // form.
    state.counters["slowest_format"] = double(slowestIndex % 5);
}
// One iteration already makes 5,000 timed calls, and the maximum is taken over all iterations, so
// more would only add time.
BENCHMARK(BM_SlowestSingleText)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EngineConstruction(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AddressRecognizer());
}
BENCHMARK(BM_EngineConstruction)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which creates no QCoreApplication.
BENCHMARK_MAIN();
