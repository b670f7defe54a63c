// Saves waybills into a data folder's database, one at a time, as a station
// does: "waybill_writer DIR TAG COUNT [SECONDS]". Each waybill's sender is
// "TAG-i"; after each save the new id and i go to stdout, flushed, so what
// is printed is exactly what was reported saved. A refused save is tried
// again (as the seller presses save again) until SECONDS have passed.
#include "core/entry/WaybillStore.h"
#include "core/storage/Database.h"
#include "core/util/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const kdd::ProgramFolder folder(QString::fromLocal8Bit(argv[1]));
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    const int seconds = argc > 4 ? QByteArray(argv[4]).toInt() : 60;
    kdd::Database db(folder, QStringLiteral("writer"));
    kdd::WaybillStore store(db);
    QElapsedTimer clock;
    clock.start();
    int failures = 0;
    for (int i = 0; i < count;) {
        kdd::WaybillTexts w;
        w.controls.insert(QStringLiteral("zdHKR"), tag + QLatin1Char('-') + QString::number(i));
        w.controls.insert(QStringLiteral("zdSKR"), QStringLiteral("收件单位%1").arg(i));
        w.controls.insert(QStringLiteral("SelDate"), QStringLiteral("2026-11-11"));
        try {
            const int id = store.insert(w);
            std::printf("%d %d\n", id, i);
            std::fflush(stdout);
            ++i;
        } catch (const kdd::DbError &e) {
            ++failures;
            std::fprintf(stderr, "E %s\n", e.message().toUtf8().constData());
            if (clock.elapsed() > seconds * 1000)
                return 1;
            QThread::msleep(100);
        }
    }
    std::fprintf(stderr, "failures %d\n", failures);
    return 0;
}
