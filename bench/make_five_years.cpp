// Writes a five-year data folder for the benchmarks:
//   build/bench/kdd_five_years DIR [--waybills N]
// DIR gets a copy of the delivered program folder, filled with a million
// saved waybills over 1,800 days, 50,000 parties in 30 groups and a batch
// list of 20,000. Not shipped.
#include "FiveYearShop.h"

#include "core/util/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kdd_five_years DIR [--waybills N]\n");
        return 2;
    }
    const QString dir = QDir(args.at(1)).absolutePath() + QLatin1Char('/');
    kdd::bench::FiveYearShop shop;
    const int at = int(args.indexOf(QStringLiteral("--waybills")));
    if (at > 0 && at + 1 < args.size())
        shop.waybills = args.at(at + 1).toInt();
    if (QDir(dir).exists(QStringLiteral("Data/EPData.ini"))) {
        std::fprintf(stderr, "%s already holds a database\n", qPrintable(dir));
        return 2;
    }
    QString problem;
    if (!kdd::ProgramFolder::fillMissing(QStringLiteral(KDD_DELIVERED_DIR), dir, &problem)) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    QTextStream err(stderr);
    const bool ok = shop.fill(dir, &problem, [&](qint64 done, qint64 total) {
        err << "\r" << done << " / " << total << Qt::flush;
    });
    err << "\n";
    if (!ok) {
        err << problem << "\n";
        return 1;
    }
    err << "written in " << timer.elapsed() / 1000.0 << " s\n";
    return 0;
}
