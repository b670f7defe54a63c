// The shop's shipping list from the saved waybills, and the form numbers
// that fill it.

#include "TestSupport.h"

#include "core/history/ShippingList.h"
#include "core/office/SpreadsheetReader.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/templates/FormNumberStore.h"

#include <QFile>
#include <QTest>

using namespace kdd;

namespace {

// Stores one waybill row with a fixed province, city, address and send time. The address holds a
// comma and double quotes, so the CSV read-back only matches if the writer quotes that cell. The
// date may carry its own time, as the third row's does.
void addWaybill(Database &db, const QString &number, const QString &order, const QString &title,
                const QString &contact, const QString &company, const QString &mobile, const QString &phone,
                const QString &date)
{
    // The twelve placeholders bind in the order of the column list, so the fixed province, city,
    // address and time values must stay in that position.
    db.execCommand(QStringLiteral("insert into dataKDDTable (快递单号,订单号,票据标题,收件联系人,收件单位,收方手机,收件电话,"
                                  "收件省,收件市县,收件地址,寄件日期,寄件时间) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {number, order, title, contact, company, mobile, phone, QStringLiteral("浙江省"),
                    QStringLiteral("杭州市"), QStringLiteral("西湖区文三路 1 号, \"3\" 楼"), date,
                    QStringLiteral("09:30:00")});
}

} // namespace

class ShippingListTest : public QObject
{
    Q_OBJECT

private slots:
    // Checks the numbering rules that the schema upgrade leaves for the delivered templates: 1404
    // gets S10, 1401 gets Plain, and a template with no setting (999) gets None.
    void deliveredTemplatesNumberTheirForms()
    {
        test::TempProgramFolder folder;
        QVERIFY(SchemaUpgrade::run(folder.folder().dataFile()).ok());
        Database db(folder.folder(), QStringLiteral("numbers"));
        FormNumberStore store(db);
        QCOMPARE(store.setting(1404).rule, FormNumbering::S10);   // EMS
        QCOMPARE(store.setting(1401).rule, FormNumbering::Plain);
        QCOMPARE(store.setting(999).rule, FormNumbering::None);
        // A rule without a next number numbers nothing yet.
        QVERIFY(store.plan(1404, 3).numbers.isEmpty());
        // The plan is still ok, so a job on this template prints without numbers rather than being
        // refused.
        QVERIFY(store.plan(1404, 3).ok());
    }

    void numbersAreConsumedOnlyByPrintedForms()
    {
        test::TempProgramFolder folder;
        QVERIFY(SchemaUpgrade::run(folder.folder().dataFile()).ok());
        Database db(folder.folder(), QStringLiteral("numbers"));
        FormNumberStore store(db);
        QString why;
        QVERIFY(!store.save(1404, {FormNumbering::S10, QStringLiteral("RA473124828CN"), {}}, &why));   // bad check digit
        QVERIFY(why.contains(QStringLiteral("校验位")));
        // Serials 47312482 to 47312487 carry check digits 9 and 7 under the S10 weighting, so this
        // pad holds six forms. The earlier save with check digit 8 was refused for that reason.
        QVERIFY2(store.save(1404, {FormNumbering::S10, QStringLiteral("RA473124829CN"), QStringLiteral("RA473124877CN")},
                            &why),
                 qPrintable(why));

        // Planning changes nothing; the pad's six forms fit six pages, not seven.
        const FormNumberPlan six = store.plan(1404, 6);
        QVERIFY(six.ok());
        QCOMPARE(six.first(), QStringLiteral("RA473124829CN"));
        QCOMPARE(six.lastNumber(), QStringLiteral("RA473124877CN"));
        const FormNumberPlan seven = store.plan(1404, 7);
        QVERIFY(!seven.ok());
        QVERIFY(seven.numbers.isEmpty());
        // Neither plan call moved the stored next number.
        QCOMPARE(store.setting(1404).next, QStringLiteral("RA473124829CN"));

        // Two pages came out: the next number moves past them, never back.
        store.consume(1404, six.first(), 2);
        // Two forms from serial 47312482 use 47312482 and 47312483. Next becomes 47312484, and its
        // check digit 6 gives RA473124846CN.
        QCOMPARE(store.setting(1404).next, QStringLiteral("RA473124846CN"));
        store.consume(1404, QStringLiteral("RA473124829CN"), 1);
        // A consume starting before the stored next number leaves next where it is.
        QCOMPARE(store.setting(1404).next, QStringLiteral("RA473124846CN"));
        // A number of another pad leaves the setting alone.
        store.consume(1404, QStringLiteral("EE000000005CN"), 1);
        QCOMPARE(store.setting(1404).next, QStringLiteral("RA473124846CN"));
        // Past the pad's last number the job is refused before printing.
        store.consume(1404, QStringLiteral("RA473124846CN"), 3);
        // Three forms from 47312484 use serials 4, 5 and 6. Next lands on the pad's last number,
        // so one more page fits and two do not.
        QCOMPARE(store.setting(1404).next, QStringLiteral("RA473124877CN"));
        QVERIFY(store.plan(1404, 1).ok());
        QVERIFY(!store.plan(1404, 2).ok());
        store.consume(1404, QStringLiteral("RA473124877CN"), 1);
        // Once the last number is used, any plan fails, and its problem text names that last
        // number.
        const FormNumberPlan past = store.plan(1404, 1);
        QVERIFY(!past.ok());
        QVERIFY(past.problem.contains(QStringLiteral("RA473124877CN")));
        // A single print: an empty box takes the next number, a typed one is
        // kept with a warning when it breaks the rule.
        QCOMPARE(store.forSinglePrint(1404, QString()).problem.isEmpty(), false);   // pad used up
        // Saving without a last number removes the pad's end, so the single prints below are not
        // limited by it.
        QVERIFY(store.save(1404, {FormNumbering::S10, QStringLiteral("RA473124829CN"), {}}));
        // A box holding only blanks counts as empty, so the store hands out the next number and
        // marks it taken.
        const SingleFormNumber taken = store.forSinglePrint(1404, QStringLiteral("  "));
        QVERIFY(taken.taken);
        QCOMPARE(taken.number, QStringLiteral("RA473124829CN"));
        // The serial 47312482 needs check digit 9, so a 0 is kept as typed and only draws a
        // warning.
        const SingleFormNumber typed = store.forSinglePrint(1404, QStringLiteral("RA473124820CN"));
        QVERIFY(!typed.taken);
        QCOMPARE(typed.number, QStringLiteral("RA473124820CN"));
        QVERIFY(typed.warning.contains(QStringLiteral("校验位")));
        // Under Plain, typed text still draws a warning, while a template with rule None never
        // warns.
        QVERIFY(store.forSinglePrint(1401, QStringLiteral("anything")).warning.isEmpty() == false);
        QVERIFY(store.forSinglePrint(999, QStringLiteral("anything")).warning.isEmpty());
        // A first number given for the job is checked against the rule.
        QVERIFY(!store.plan(1404, 1, QStringLiteral("RA473124820CN")).ok());
    }

    // Runs the listing test once per output format, chosen by the file extension.
    void listsNumberedWaybillsAndReadsBack_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("csv") << "发货单.csv";
        QTest::newRow("xlsx") << "发货单.xlsx";
    }
    void listsNumberedWaybillsAndReadsBack()
    {
        QFETCH(QString, fileName);
        test::TempProgramFolder folder;
        QVERIFY(SchemaUpgrade::run(folder.folder().dataFile()).ok());
        Database db(folder.folder(), QStringLiteral("shipping"));
        // Empties the table so that only the four rows added below are counted.
        db.execCommand(QStringLiteral("delete from dataKDDTable"));
        addWaybill(db, "RA473124829CN", "20261201000001", "EMS", "张三", "张三公司", "13800000001", "", "2026-12-01");
        addWaybill(db, "", "20261201000002", "EMS", "李四", "", "13800000002", "", "2026-12-01");   // no number
        addWaybill(db, "000123456789", "", "顺丰速运", "", "王五商行", "", "0571-88886666", "2026-12-31 18:00:00");
        addWaybill(db, "000123456790", "20261101000009", "顺丰速运", "赵六", "", "13800000004", "", "2026-11-30");

        ShippingList list(db);
        // December with no title filter finds the Dec 1 EMS row and the Dec 31 18:00 row. The
        // unnumbered row and the Nov 30 row are left out.
        const auto december = list.rowsSent(QDate(2026, 12, 1), QDate(2026, 12, 31), QString());
        QCOMPARE(december.size(), 2);   // the last day counts whatever its time
        // With no dates, the title filter alone picks the two 顺丰速运 rows, Dec 31 and Nov 30.
        QCOMPARE(list.rowsSent(std::nullopt, std::nullopt, QStringLiteral("顺丰速运")).size(), 2);
        // The only EMS row with a number was sent on Dec 1, which is before the start date.
        QCOMPARE(list.rowsSent(QDate(2026, 12, 2), std::nullopt, QStringLiteral("EMS")).size(), 0);

        const QString path = folder.path(fileName);
        QString why;
        QVERIFY2(ShippingList::write(december, path, &why), qPrintable(why));
        if (fileName.endsWith(QLatin1String(".csv"))) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The CSV must begin with the UTF-8 byte order mark.
            QVERIFY(f.read(3) == QByteArray("\xEF\xBB\xBF"));
        }
        const SheetText sheet = SpreadsheetReader::read(path);
        // One header row plus the two December rows.
        QCOMPARE(sheet.rowCount, 3);
        for (int c = 0; c < ShippingList::header().size(); ++c)
            QCOMPARE(sheet.cell(0, c), ShippingList::header().at(c));
        QCOMPARE(sheet.cell(1, 0), QStringLiteral("20261201000001"));
        QCOMPARE(sheet.cell(1, 1), QStringLiteral("EMS"));
        QCOMPARE(sheet.cell(1, 2), QStringLiteral("RA473124829CN"));
        QCOMPARE(sheet.cell(1, 3), QStringLiteral("张三"));         // the contact before the company
        QCOMPARE(sheet.cell(1, 4), QStringLiteral("13800000001"));
        // Province, city and address are joined with no separator, and the comma and quotes come
        // back intact.
        QCOMPARE(sheet.cell(1, 5), QStringLiteral("浙江省杭州市西湖区文三路 1 号, \"3\" 楼"));
        QCOMPARE(sheet.cell(1, 6), QStringLiteral("2026-12-01 09:30:00"));
        QCOMPARE(sheet.cell(2, 0), QString());                     // typed by hand: no order
        QCOMPARE(sheet.cell(2, 2), QStringLiteral("000123456789")); // leading zeros kept
        QCOMPARE(sheet.cell(2, 3), QStringLiteral("王五商行"));
        QCOMPARE(sheet.cell(2, 4), QStringLiteral("0571-88886666"));

        // Chosen rows by their numbers; an unknown extension writes nothing.
        const int id = db.scalar(QStringLiteral("select 流水号 from dataKDDTable where 快递单号='000123456790'")).toInt();
        QCOMPARE(list.rowsFor({id}).size(), 1);
        // Writing refuses any extension other than csv or xlsx, and it creates no file.
        QVERIFY(!ShippingList::write(december, folder.path("list.txt"), &why));
        QVERIFY(!QFile::exists(folder.path("list.txt")));
    }
};

QTEST_GUILESS_MAIN(ShippingListTest)
#include "tst_shipping_list.moc"
