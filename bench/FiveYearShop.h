#pragma once

#include <QString>

#include <functional>

namespace kdd::bench {

// A data folder as five years of a busy shop leave it: saved waybills
// spread over the days with Chinese names, addresses, goods and fees, an
// address book of parties in groups, and a long batch list. Made from a
// fixed seed, so every run measures the same data.
struct FiveYearShop
{
    int waybills = 1000000;
    int days = 1800;
    int parties = 50000;
    int groups = 30;
    int batchRows = 20000;
    QString batchGroup = QStringLiteral("双十一");

    // Fills the database of the program folder at root (a copy of the
    // delivered folder). progress(done, total) is told as rows are written.
    bool fill(const QString &root, QString *error,
              const std::function<void(qint64 done, qint64 total)> &progress = {}) const;
};

} // namespace kdd::bench
