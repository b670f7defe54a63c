// The workbook the exports write, read back from the file: header, bold
// header style, text-formatted cells holding the texts, the atomic write.
#include "XlsxReadBack.h"
#include "core/office/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace kdd;

// Each test drives XlsxWriter in the order begin, writeHeader, writeRow, commit, then reads the
// file back with test::readXlsx and compares the sheet name, the title, the cell texts and each
// cell's bold and text-format flags.
class TestXlsxWriter : public QObject
{
    Q_OBJECT

private slots:
    // Data cells must come back text-formatted and not bold. That is how "0012345678901234567"
    // keeps its leading zeros and how "=1+1" stays a literal text and not a formula. Header cells
    // must come back bold.
    void headerBoldAndCellsTextFormattedAsTyped()
    {
        QTemporaryDir dir;
        // A non-ASCII file name checks that such a path is written and read back intact.
        const QString path = dir.filePath("快递单.xlsx");
        XlsxWriter w(path);
        QVERIFY(w.begin("快递单查询结果", "快递单查询结果导出"));
        QVERIFY(w.writeHeader({"流水号", "收件单位", "快递单号", "总费用"}));
        // The characters &, <, > and ' must round-trip unchanged through the cell text.
        QVERIFY(w.writeRow({"1", "O'Neil & <Sons> 商行", "0012345678901234567", "12.50"}));
        // An empty string is written as a cell and must read back as an empty text.
        QVERIFY(w.writeRow({"2", "", "=1+1", "7"}));
        QVERIFY(w.commit());
        // rowsWritten counts data rows only: two writeRow calls give 2, while the sheet holds 3
        // rows once the header is counted (checked below).
        QCOMPARE(w.rowsWritten(), 2);

        const test::XlsxContent x = test::readXlsx(path);
        QVERIFY(x.ok);
        QCOMPARE(x.sheetName, QStringLiteral("快递单查询结果"));
        QCOMPARE(x.title, QStringLiteral("快递单查询结果导出"));
        QCOMPARE(x.row(0, 4), QStringList({"流水号", "收件单位", "快递单号", "总费用"}));
        for (int c = 0; c < 4; ++c)
            QVERIFY2(x.cell(0, c).bold, qPrintable(QString::number(c)));
        QCOMPARE(x.row(1, 4), QStringList({"1", "O'Neil & <Sons> 商行", "0012345678901234567", "12.50"}));
        QCOMPARE(x.row(2, 4), QStringList({"2", "", "=1+1", "7"}));   // a formula-looking text stays a text
        for (int r = 1; r <= 2; ++r)
            for (int c = 0; c < 4; ++c) {
                QVERIFY(x.cell(r, c).textFormat);
                QVERIFY(!x.cell(r, c).bold);
            }
        // The header row is counted here: 1 header plus 2 data rows gives 3.
        QCOMPARE(x.rowCount, 3);
        // Nothing but the workbook is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"快递单.xlsx"}));
    }

    // A writer destroyed without commit must leave the earlier bytes in place and no other file in
    // the folder. Only a committed write replaces the target.
    void failureLeavesTheOldFileAndNoTemporary()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.xlsx");
        {
            // The target is seeded with the three bytes "old", which are not a workbook, so any
            // overwrite would show in the comparison below.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        {
            // Leaving this scope destroys the writer without commit, so the unfinished workbook
            // must be discarded.
            XlsxWriter w(path);
            QVERIFY(w.begin("表", {}));
            QVERIFY(w.writeHeader({"a"}));
            QVERIFY(w.writeRow({"x"}));
            // Abandoned without commit.
        }
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        // QDir::Hidden is included so that a leftover hidden temporary file would also fail this
        // comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.xlsx"}));

        // A target whose folder does not exist must already fail at begin and set a non-empty
        // errorString.
        XlsxWriter missing(dir.filePath("no/such/folder/out.xlsx"));
        QVERIFY(!missing.begin("表", {}));
        QVERIFY(!missing.errorString().isEmpty());

        // A finished write replaces the old file.
        XlsxWriter w(path);
        // The && chain stops at the first step that returns false, so a failure of any one step
        // fails this QVERIFY.
        QVERIFY(w.begin("表", {}) && w.writeHeader({"a"}) && w.commit());
        QCOMPARE(test::readXlsx(path).row(0, 1), QStringList({"a"}));
    }

    void sheetNamesTheFormatRefuses()
    {
        QCOMPARE(XlsxWriter::safeSheetName("a/b:c*d?[e]\\"), QStringLiteral("abcde"));
        // A name made of two apostrophes leaves nothing usable and falls back to "Sheet1".
        QCOMPARE(XlsxWriter::safeSheetName("''"), QStringLiteral("Sheet1"));
        // A 40-character name is cut to 31 characters.
        QCOMPARE(XlsxWriter::safeSheetName(QString(40, QChar(u'表'))).size(), 31);
    }

    // fromQuery takes the query's column names as the header and turns a SQL null into an empty
    // cell. fromModel takes the horizontal header labels and turns an unset item into an empty
    // cell.
    void exportsQueriesAndModels()
    {
        QTemporaryDir dir;
        {
            // The named connection "x" lets removeDatabase below drop it. That call comes after
            // the scope ends, so db and q are destroyed before the connection is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "x");
            db.setDatabaseName(":memory:");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("create table t (流水号 integer, 备注 text)"));
            // 'it''s' is SQL escaping for one apostrophe and reads back as it's.
            QVERIFY(q.exec("insert into t values (7, 'it''s'), (8, null)"));
            QVERIFY(q.exec("select * from t order by 流水号"));
            QString error;
            QVERIFY(SpreadsheetExport::fromQuery(q, dir.filePath("q.xlsx"), "表", {}, &error));
            const test::XlsxContent x = test::readXlsx(dir.filePath("q.xlsx"));
            QCOMPARE(x.row(0, 2), QStringList({"流水号", "备注"}));
            QCOMPARE(x.row(1, 2), QStringList({"7", "it's"}));
            QCOMPARE(x.row(2, 2), QStringList({"8", ""}));
        }
        QSqlDatabase::removeDatabase("x");

        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({"名称", "编号"});
        model.setItem(0, 0, new QStandardItem("张三"));
        // The text "0012" must keep its leading zeros in the workbook.
        model.setItem(0, 1, new QStandardItem("0012"));
        model.setItem(1, 0, new QStandardItem("李四"));
        QVERIFY(SpreadsheetExport::fromModel(model, dir.filePath("m.xlsx"), "通讯录", {}));
        const test::XlsxContent x = test::readXlsx(dir.filePath("m.xlsx"));
        QCOMPARE(x.row(0, 2), QStringList({"名称", "编号"}));
        QCOMPARE(x.row(1, 2), QStringList({"张三", "0012"}));
        QCOMPARE(x.row(2, 2), QStringList({"李四", ""}));
    }

    // A long export tells its progress; stopped, it leaves the file that
    // was there as it was and says it was stopped. Run to the end, the
    // workbook holds every row.
    void queryExportReportsProgressAndStops()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("q.xlsx");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "p");
            db.setDatabaseName(":memory:");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("create table t (n integer)"));
            // The recursive CTE inserts the numbers 1 to 1200, which is enough rows for several
            // progress reports.
            QVERIFY(q.exec("with recursive c(n) as (select 1 union all select n+1 from c where n < 1200) "
                           "insert into t select n from c"));
            // The target is seeded with non-workbook bytes so the test can see whether a stopped
            // export touched the file.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier workbook");
            old.close();

            QList<int> told;
            QVERIFY(q.exec("select n from t order by n"));
            QString error;
            // The callback receives the number of rows written so far and returns whether to go
            // on. After the first report told.size() is 1, so it returns true. After the second
            // report it is 2, so it returns false and the export stops there.
            QVERIFY(!SpreadsheetExport::fromQuery(q, path, "表", {}, &error, [&](int written) {
                told << written;
                return told.size() < 2;
            }));
            QCOMPARE(error, SpreadsheetExport::kStopped);
            // Reports come at multiples of kProgressRows: first at kProgressRows, then at twice
            // that.
            QCOMPARE(told, QList<int>({SpreadsheetExport::kProgressRows, 2 * SpreadsheetExport::kProgressRows}));
            QFile kept(path);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("earlier workbook"));
            kept.close();

            told.clear();
            QVERIFY(q.exec("select n from t order by n"));
            // This callback always goes on, and the test expects exactly two reports for the same
            // 1200 rows.
            QVERIFY(SpreadsheetExport::fromQuery(q, path, "表", {}, &error, [&](int written) {
                told << written;
                return true;
            }));
            QCOMPARE(told.size(), 2);
            const test::XlsxContent x = test::readXlsx(path);
            // Row 0 is the header, so row 1200 holds the last number.
            QCOMPARE(x.row(1200, 1), QStringList({"1200"}));
        }
        QSqlDatabase::removeDatabase("p");
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no widgets involved.
QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "tst_xlsxwriter.moc"
