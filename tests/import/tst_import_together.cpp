// Two imports of the same rows at once, as two programs would run them:
// with "判断重复" ticked, rows the other one committed meanwhile count as
// duplicates, whenever they arrive between this import's batches.

#include "TestSupport.h"
#include "core/import/ImportColumns.h"
#include "core/import/PartyImport.h"
#include "core/office/SpreadsheetReader.h"
#include "core/storage/Database.h"

#include <QTest>

using namespace kdd;

namespace {

SheetText sheetOf(const QList<QStringList> &rows)
{
    return SheetText::fromRows(rows);
}

QList<QStringList> partyRows(int from, int to)
{
    QList<QStringList> rows{{"公司", "联系人", "电话"}};
    for (int i = from; i < to; ++i)
        rows << QStringList{QStringLiteral("测试单位%1").arg(i), QStringLiteral("联系人%1").arg(i),
                            QStringLiteral("0571-%1").arg(80000000 + i)};
    return rows;
}

ImportResult runImport(Database &db, const QString &log, const QList<QStringList> &rows,
                       PartyImporter::StopRequested beforeRow = {})
{
    PartyImporter importer(db, log);
    importer.setStopRequested(std::move(beforeRow));
    const SheetText sheet = sheetOf(rows);
    return importer.run(sheet, autoMatchColumns(sheetHeaders(sheet), ImportScene::AddressBook), ImportOptions{});
}

} // namespace

class TestImportTogether : public QObject
{
    Q_OBJECT

private slots:
    void rowsCommittedMeanwhileCountAsDuplicates_data()
    {
        QTest::addColumn<int>("atRow");
        QTest::newRow("before the first batch") << 1;
        QTest::newRow("between two batches") << PartyImporter::BatchSize + 1;
    }
    void rowsCommittedMeanwhileCountAsDuplicates()
    {
        QFETCH(int, atRow);
        constexpr int kRows = 1200;
        test::TempProgramFolder tmp;
        Database mine(tmp.folder(), QStringLiteral("mine"));
        Database other(tmp.folder(), QStringLiteral("other"));
        const int before = mine.scalar(QStringLiteral("select count(*) from CKPersonalInfoTable")).toInt();

        // The other program imports the same file from row atRow on, at
        // the moment this import reaches that row.
        int row = 0;
        ImportResult otherResult;
        const ImportResult result = runImport(mine, tmp.path("ImportLog.txt"), partyRows(0, kRows), [&] {
            if (++row == atRow)
                otherResult = runImport(other, tmp.path("ImportLog2.txt"), partyRows(atRow - 1, kRows));
            return false;
        });

        QCOMPARE(otherResult.added, kRows - atRow + 1);
        QCOMPARE(result.added, atRow - 1);
        QCOMPARE(result.duplicates, kRows - atRow + 1);
        QCOMPARE(mine.scalar(QStringLiteral("select count(*) from CKPersonalInfoTable")).toInt(), before + kRows);
        QCOMPARE(mine.scalar(QStringLiteral("select count(*) from (select 全称 from CKPersonalInfoTable"
                                            " group by 全称, 联系人, 电话 having count(*) > 1) d")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestImportTogether)
#include "tst_import_together.moc"
