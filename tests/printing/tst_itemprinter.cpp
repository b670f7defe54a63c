/*
 * Tests ItemPrinter and the paper-unit helpers: tenths of a millimetre to printer dots, line
 * pitch, line splitting, Windows colour values, and printItem placing one template item. Each
 * printing test builds a Bench, which writes template T into a fresh database, begins a document
 * and records every reported error as "caption|text". Rows go in with putItem before printItem
 * reads them. Results are checked against the texts the recording device was asked to draw.
 */
#include "PrintFixture.h"
#include "TestSupport.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PaperUnits.h"
#include "core/printing/RecordingPrintDevice.h"

#include <QTest>

using namespace kdd;

namespace {

const int T = 9101;

// Members are built in declaration order, so the folder exists before its database, and db and
// device exist before the ItemPrinter that uses them. Pixel expectations here assume a default
// Setup reports 180 dpi.
struct Bench
{
    test::TempProgramFolder tmp;
    Database db{tmp.folder(), QStringLiteral("items")};
    RecordingPrintDevice device;
    QStringList errors;
    // Caption and text in one string let a test check both, and an empty list means nothing was
    // reported.
    ItemPrinter items{db, device, [this](const QString &text, const QString &caption) {
                          errors << caption + QLatin1Char('|') + text;
                      }};

    explicit Bench(RecordingPrintDevice::Setup setup = {}) : device(std::move(setup))
    {
        test::putTemplate(db, T, QStringLiteral("快递单(测试)"), QStringLiteral("测试"));
        device.beginDocument(QStringLiteral("t"));
    }
    QStringList drawn() const
    {
        QStringList out;
        for (const auto &t : device.texts())
            out << t.text;
        return out;
    }
};

} // namespace

class TestItemPrinter : public QObject
{
    Q_OBJECT

private slots:
    // For 10 mm at 180 dpi, 10 / 25.4 × 180 is 70.87, so 71; −3 mm gives −21.26, so −21. The tie
    // rows show that each rounding step goes to even.
    void conversion_data()
    {
        QTest::addColumn<double>("tenths");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<qint64>("pixels");
        QTest::newRow("10 mm at 180 dpi") << 100.0 << 180 << qint64(71);
        QTest::newRow("5 mm at 180 dpi") << 50.0 << 180 << qint64(35);
        QTest::newRow("zero") << 0.0 << 600 << qint64(0);
        QTest::newRow("last step half to even, down") << 0.5 << 254 << qint64(0);    // 5000 -> 5 -> 0.5
        QTest::newRow("last step half to even, up") << 1.5 << 254 << qint64(2);      // 15000 -> 15 -> 1.5
        QTest::newRow("middle step half to even") << 0.25 << 254 << qint64(0);      // 2500 -> 2.5 -> 2 -> 0.2
        QTest::newRow("negative offset") << -30.0 << 180 << qint64(-21);
        QTest::newRow("800 mm at 1200 dpi, no overflow") << 8000.0 << 1200 << qint64(37795);
        QTest::newRow("three roundings, not one") << 12.0 << 180 << qint64(8);   // 85039.4 -> 85 -> 8.5 -> 8 (one: 9)
    }

    void conversion()
    {
        QFETCH(double, tenths);
        QFETCH(int, dpi);
        QFETCH(qint64, pixels);
        QCOMPARE(paperToDevice(tenths, dpi), pixels);
    }

    // deviceX adds twice its third argument and deviceY subtracts its own: 71 + 24 and 35 − 20.
    // The last check passes quint16(-1), which arrives as 65535 and adds 131070.
    void deviceOrigin()
    {
        QCOMPARE(deviceX(100, 180, 12), qint64(71 + 24));
        QCOMPARE(deviceY(50, 180, 20), qint64(35 - 20));
        QCOMPARE(deviceX(100, 180, quint16(-1)), qint64(71 + 2 * 65535));   // taken as unsigned 16-bit
    }

    // Size 20 keeps the pitch of 16, and 5 and 0 fall back to 15, the pitch of 6. Pitches are in
    // tenths of a millimetre.
    void fontHeights()
    {
        const QList<QPair<int, int>> table = {{5, 15}, {6, 15}, {7, 20}, {8, 31}, {9, 31}, {10, 36}, {11, 42},
                                               {12, 45}, {13, 48}, {14, 50}, {15, 53}, {16, 56}, {20, 56}, {0, 15}};
        for (const auto &[size, pitch] : table)
            QCOMPARE(ItemPrinter::getFontHeight(size), pitch);
    }

    // The rows follow one rule. A Chinese character counts two and a Latin letter one; a line
    // wraps only when it exceeds 2 × breakNum, and is then cut every breakNum characters. So 11
    // Chinese (22) at 10 give 10 + 1, 20 letters stay whole, and 21 give 10 + 10 + 1. A breakNum
    // of 0 or −1 means no wrapping. A separator splits the text first, empty pieces are dropped,
    // and each piece wraps alone.
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("breakNum");
        QTest::addColumn<QStringList>("lines");
        const QString cjk11 = QStringLiteral("一二三四五六七八九十甲");
        QTest::newRow("11 Chinese at 10") << cjk11 << "" << 10 << QStringList{cjk11.left(10), cjk11.mid(10)};
        QTest::newRow("10 Chinese at 10") << cjk11.left(10) << "" << 10 << QStringList{cjk11.left(10)};
        QTest::newRow("15 Latin at 10") << QString(15, 'a') << "" << 10 << QStringList{QString(15, 'a')};
        QTest::newRow("25 Latin at 10") << QString("abcdefghijklmnopqrstuvwxy") << "" << 10
                                        << QStringList{"abcdefghij", "klmnopqrst", "uvwxy"};
        QTest::newRow("20 Latin at 10 stays whole") << QString(20, 'a') << "" << 10 << QStringList{QString(20, 'a')};
        QTest::newRow("21 Latin at 10") << QString(21, 'a') << "" << 10
                                        << QStringList{QString(10, 'a'), QString(10, 'a'), "a"};
        QTest::newRow("no wrapping") << QString(30, 'a') << "" << -1 << QStringList{QString(30, 'a')};
        QTest::newRow("zero means none") << QString(30, 'a') << "" << 0 << QStringList{QString(30, 'a')};
        QTest::newRow("## pieces, empty dropped") << "a####b##" << "##" << -1 << QStringList{"a", "b"};
        QTest::newRow("## not honoured") << "a##b" << "" << -1 << QStringList{"a##b"};
        QTest::newRow("pieces wrap each") << "abcde##xy" << "##" << 2 << QStringList{"ab", "cd", "e", "xy"};
    }

    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(int, breakNum);
        QFETCH(QStringList, lines);
        QCOMPARE(ItemPrinter::splitLines(text, separator, breakNum), lines);
    }

    // The number is read with red in the low byte, so 255 is red and 16711680 is blue. Empty or
    // non-numeric text gives black whatever the second argument.
    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("empty");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("empty plain") << "" << qint64(0) << QColor(Qt::black);
        QTest::newRow("empty cells") << "" << kWindowTextColorValue << QColor(Qt::black);
        QTest::newRow("red") << "255" << qint64(0) << QColor(255, 0, 0);
        QTest::newRow("blue") << "16711680" << qint64(0) << QColor(0, 0, 255);
        QTest::newRow("window text") << "-2147483640" << qint64(0) << QColor(Qt::black);
        QTest::newRow("not a number") << "red" << qint64(0) << QColor(Qt::black);
    }

    void colours()
    {
        QFETCH(QString, text);
        QFETCH(qint64, empty);
        QFETCH(QColor, colour);
        QCOMPARE(colorFromWindowsValue(text, empty), colour);
    }

    // A row placed at 10 mm / 5 mm lands at the formula's pixels, in the
    // row's font; template offsets move it.
    void placesItemByItsRow()
    {
        // Font size 12 at 180 dpi makes avg 15, so x gains 30 dots, and y loses the physical top
        // offset of 10. The empty font name prints as 宋体, bold 2 counts as bold, and the lowercase
        // name in the first call still finds the ZDHKR row. The offsets −30 and 20 put the second
        // text at 70 tenths on both axes.
        RecordingPrintDevice::Setup setup;
        setup.physicalOffsetY = 10;
        Bench b(setup);
        test::ItemSpec s{QStringLiteral("ZDHKR"), 100, 50, 12};
        s.fontName.clear();
        s.color = QStringLiteral("255");
        s.bold = 2;
        test::putItem(b.db, T, s);
        QVERIFY(b.items.printItem(T, 0, 0, QString(), QStringLiteral("寄方"), QStringLiteral("zdhkr")));
        QVERIFY(b.items.printItem(T, -30, 20, QString(), QStringLiteral("移动"), QStringLiteral("ZDHKR")));
        QCOMPARE(b.device.texts().size(), 2);
        const auto &first = b.device.texts().at(0);
        const int avg = 12 * 180 / 72 / 2;
        QCOMPARE(first.x, 71 + 2 * avg);
        QCOMPARE(first.y, 35 - 10);
        QCOMPARE(first.font.face, QStringLiteral("宋体"));
        QCOMPARE(first.font.pointSize, 12);
        QVERIFY(first.font.bold);
        QCOMPARE(first.font.color, QColor(255, 0, 0));
        const auto &moved = b.device.texts().at(1);
        QCOMPARE(moved.x, int(paperToDevice(70, 180)) + 2 * avg);
        QCOMPARE(moved.y, int(paperToDevice(70, 180)) - 10);
        QVERIFY(b.errors.isEmpty());
    }

    // Only a plain positive digit string wraps: 30 letters at 12 give 12 + 12 + 6, three lines. A
    // leading blank, letters or a sign make the value count as no wrapping, not as an error.
    void breakNumRule_data()
    {
        QTest::addColumn<QString>("breakNum");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("12") << "12" << 3;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("leading blank") << " 12" << 1;
        QTest::newRow("letters") << "12a" << 1;
        QTest::newRow("sign") << "+12" << 1;
    }

    // 30 Latin letters are 30 bytes: more than 2 × 12, so "12" wraps.
    void breakNumRule()
    {
        QFETCH(QString, breakNum);
        QFETCH(int, lineCount);
        Bench b;
        test::ItemSpec s{QStringLiteral("ZDBZ"), 100, 100, 8};
        s.breakNum = breakNum;
        test::putItem(b.db, T, s);
        // The separator is given but absent from the text, so breakNum alone sets the line count.
        QVERIFY(b.items.printItem(T, 0, 0, QStringLiteral("##"), QString(30, 'x'), QStringLiteral("ZDBZ")));
        QCOMPARE(b.device.texts().size(), lineCount);
        for (int j = 0; j < lineCount; ++j)   // font size 8: pitch 3.1 mm
            QCOMPARE(b.device.texts().at(j).y, int(paperToDevice(100 + j * 31, 180)));
    }

    // Postcode boxes: one character per 5 mm cell, same y, not clamped.
    void equalWidthCells()
    {
        // FitParam 50 draws each digit alone, 50 tenths right of the one before, each with the
        // same 2 × avg added. y stays at 0 minus the offset of 100, whereas a single plain line at
        // the same place is held at −3.
        RecordingPrintDevice::Setup setup;
        setup.physicalOffsetY = 100;
        Bench b(setup);
        test::ItemSpec s{QStringLiteral("ZDSKRYB"), 200, 0, 10};
        s.fitParam = QStringLiteral("50");
        test::putItem(b.db, T, s);
        QVERIFY(b.items.printItem(T, 0, 0, QString(), QStringLiteral("100080"), QStringLiteral("ZDSKRYB")));
        QCOMPARE(b.drawn(), QStringList({"1", "0", "0", "0", "8", "0"}));
        const int avg = 10 * 180 / 72 / 2;
        for (int k = 0; k < 6; ++k) {
            QCOMPARE(b.device.texts().at(k).x, int(paperToDevice(200 + 50 * k, 180)) + 2 * avg);
            QCOMPARE(b.device.texts().at(k).y, -100);
        }
    }

    // A character outside the BMP (a rare name character) takes one cell;
    // the characters after it keep their own cells.
    void equalWidthCellsOutsideBmp()
    {
        // U+20BB7 takes two UTF-16 units but one cell, so b and c stay at 100 and 150 tenths. A
        // default ItemStyle is expected to print at size 10.
        Bench b;
        const QString rare = QString::fromUcs4(U"\U00020BB7");
        ItemStyle cells;
        cells.fitParam = QStringLiteral("50");
        b.items.drawItemText({0, 0}, QStringLiteral("a") + rare + QStringLiteral("bc"), cells);
        QCOMPARE(b.drawn(), QStringList({"a", rare, "b", "c"}));
        const int avg = 10 * 180 / 72 / 2;
        for (int k = 0; k < 4; ++k)
            QCOMPARE(b.device.texts().at(k).x, int(paperToDevice(50 * k, 180)) + 2 * avg);
    }

    void plainPathClampsY()
    {
        // Same offset of 100 as equalWidthCells, but the plain path puts a line at y 0 on −3
        // rather than −100.
        RecordingPrintDevice::Setup setup;
        setup.physicalOffsetY = 100;
        Bench b(setup);
        test::putItem(b.db, T, {QStringLiteral("ZDHKR"), 0, 0});
        QVERIFY(b.items.printItem(T, 0, 0, QString(), QStringLiteral("x"), QStringLiteral("ZDHKR")));
        QCOMPARE(b.device.texts().at(0).y, -3);
    }

    // Leading and inner blanks of a line print; a blank line or text does not.
    void blanks()
    {
        // The tab-and-blank text draws nothing, and the blank middle piece is dropped, leaving a
        // and b. drawItemText in cells then draws every character of " a b", blanks included.
        Bench b;
        test::ItemSpec cells{QStringLiteral("ZDSKRYB"), 0, 0};
        cells.fitParam = QStringLiteral("10");
        test::putItem(b.db, T, cells);
        test::putItem(b.db, T, {QStringLiteral("ZDHKR"), 0, 0});
        QVERIFY(b.items.printItem(T, 0, 0, QString(), QStringLiteral(" \t "), QStringLiteral("ZDHKR")));
        QVERIFY(b.items.printItem(T, 0, 0, QStringLiteral("##"), QStringLiteral("a##  ##b"), QStringLiteral("ZDHKR")));
        ItemStyle tenths;
        tenths.fitParam = QStringLiteral("10");
        b.items.drawItemText({0, 0}, QStringLiteral(" a b"), tenths);
        QCOMPARE(b.drawn(), QStringList({"a", "b", " ", "a", " ", "b"}));
    }

    void missingRowPrintsNothing()
    {
        // printItem returns true with no row for ZDDEF5, drawing and reporting nothing.
        Bench b;
        QVERIFY(b.items.printItem(T, 0, 0, QString(), QStringLiteral("x"), QStringLiteral("ZDDEF5")));
        QVERIFY(b.device.texts().isEmpty());
        QVERIFY(b.errors.isEmpty());
    }

    // Each failure is told as the item's error; lines drawn before it stay.
    void itemErrors_data()
    {
        // A non-numeric cell pitch or a break count too big for the number fails before drawing,
        // while breakNumRule's malformed counts only turn wrapping off. A device failure on b
        // keeps the a already drawn.
        QTest::addColumn<QString>("fitParam");
        QTest::addColumn<QString>("breakNum");
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<QStringList>("drawn");
        QTest::newRow("cell pitch not a number") << "5mm" << "" << "" << QStringList{};
        QTest::newRow("break count too large") << "" << "99999999999" << "" << QStringList{};
        QTest::newRow("printer failure on line 2") << "" << "" << "b" << QStringList{"a"};
    }

    void itemErrors()
    {
        QFETCH(QString, fitParam);
        QFETCH(QString, breakNum);
        QFETCH(QString, failOn);
        QFETCH(QStringList, drawn);
        Bench b;
        test::ItemSpec s{QStringLiteral("ZDSKRYB"), 0, 0};
        s.fitParam = fitParam;
        s.breakNum = breakNum;
        test::putItem(b.db, T, s);
        if (!failOn.isEmpty())
            b.device.failOnText(failOn);
        // printItem returns false and reports one message with caption 错误, naming the item.
        QVERIFY(!b.items.printItem(T, 0, 0, QStringLiteral("##"), QStringLiteral("a##b"), QStringLiteral("ZDSKRYB")));
        QCOMPARE(b.errors, QStringList{QStringLiteral("错误|打印ZDSKRYB出现错误！")});
        QCOMPARE(b.drawn(), drawn);
    }

    // Rows are read when the item prints: a change shows at the next print.
    void readsRowEachTime()
    {
        Bench b;
        // The update moves CtlY from 100 to 200, so the second text sits 100 tenths, 71 dots,
        // lower.
        test::putItem(b.db, T, {QStringLiteral("ZDHKR"), 100, 100});
        b.items.printItem(T, 0, 0, QString(), QStringLiteral("x"), QStringLiteral("ZDHKR"));
        b.db.execCommand(QStringLiteral("update ckControl set CtlY=200 where CheckTypeID=?"), {T});
        b.items.printItem(T, 0, 0, QString(), QStringLiteral("x"), QStringLiteral("ZDHKR"));
        QCOMPARE(b.device.texts().at(1).y - b.device.texts().at(0).y, int(paperToDevice(100, 180)));
    }

    void paperDirection()
    {
        // HVPrint 0 from putTemplate comes back as the text "0"; an id without a template gives an
        // empty string.
        Bench b;
        QCOMPARE(b.items.getHXPaperIn(T), QStringLiteral("0"));
        QCOMPARE(b.items.getHXPaperIn(T + 1), QString());
    }
};

QTEST_GUILESS_MAIN(TestItemPrinter)
#include "tst_itemprinter.moc"
