// Print calibration without windows: the offset store, applying a printer
// to every template, the printer configuration file, and the offsets
// reaching the paper.

#include "../printing/PrintFixture.h"
#include "TestSupport.h"
#include "core/entry/WaybillDraft.h"
#include "core/printing/DevicePrinters.h"
#include "core/printing/DraftPrintSource.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/RecordingPrintDevice.h"
#include "core/storage/Database.h"
#include "core/templates/PrintCalibration.h"
#include "core/templates/PrinterConfig.h"
#include "core/templates/TemplateStore.h"
#include "core/templates/VisibleControls.h"
#include "core/util/IniFile.h"

#include <QFile>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace kdd;

namespace {

QString iniText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Wraps the write in QVERIFY so a failed write fails the current test; QVERIFY returns only from
// this helper, so the calling test keeps running after the failure is recorded.
void writeIni(const QString &path, const QString &text)
{
    QVERIFY(IniFile::writeText(path, text));
}

} // namespace

// Runs with QTEST_GUILESS_MAIN, so no display is needed; every slot that touches storage builds
// its own TempProgramFolder and Database, so no stored state passes from one slot to the next.
class TestCalibration : public QObject
{
    Q_OBJECT

private slots:
    // Only the exact texts are Ok: a leading space or a digit is Illegal rather than trimmed or
    // parsed, and empty text gets its own Empty status.
    void directionTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("hvPrint");
        QTest::newRow("sideways") << "横向" << int(DirectionChoice::Status::Ok) << 1;
        QTest::newRow("upright") << "纵向" << int(DirectionChoice::Status::Ok) << 0;
        QTest::newRow("empty") << "" << int(DirectionChoice::Status::Empty) << 0;
        QTest::newRow("padded") << " 横向" << int(DirectionChoice::Status::Illegal) << 0;
        QTest::newRow("number") << "1" << int(DirectionChoice::Status::Illegal) << 0;
    }

    void directionTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(int, hvPrint);
        const DirectionChoice c = directionFromText(text);
        QCOMPARE(int(c.status), status);
        // hvPrint is compared only for Ok rows; the 0 given for Empty and Illegal rows is never
        // checked.
        if (c.status == DirectionChoice::Status::Ok)
            QCOMPARE(c.hvPrint, hvPrint);
    }

    // The window shows sideways for anything but empty and "0"; the store
    // always writes 0 or 1, so HVPrint 2 (shown sideways) becomes 1.
    void storedDirectionIsShownAndWrittenBack_data()
    {
        // A QVariant column lets a row put null or text into HVPrint, not only integers.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("sideways");
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("2") << QVariant(2) << true;
        QTest::newRow("text") << QVariant("x") << true;
    }

    void storedDirectionIsShownAndWrittenBack()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, sideways);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "store");
        // The offsets 12 and -7 are stored next to the direction so the round trip can be checked
        // to leave them untouched.
        test::putTemplate(db, 1490, "快递单(方向)", "方向", 12, -7, stored);
        PrintCalibration calibration(db);
        const TemplateOffsets shown = TemplateOffsets::of(*calibration.templateRow(1490));
        QCOMPARE(shown.sideways, sideways);
        QCOMPARE(shown.xMove, 12);
        QCOMPARE(shown.yMove, -7);
        QCOMPARE(calibration.storeOffsets(1490, shown), 1);
        // Traced: stored 2 or "x" is shown sideways and written back as 1; stored null or 0 is
        // shown upright and written back as 0.
        QCOMPARE(db.scalar("select HVPrint from CKTypeTable where CheckTypeID=1490").toInt(), sideways ? 1 : 0);
        // What the print engine reads: only "1" is landscape.
        QCOMPARE(TemplateStore(db).templateRow(1490)->landscape(), sideways);
    }

    void storingReportsRowsChanged()
    {
        // No template is put here, so ids 1401 and 1402 must already be in the database as created
        // in the temporary folder.
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "store");
        PrintCalibration calibration(db);
        TemplateOffsets o;
        o.xMove = 30;
        o.yMove = -20;
        o.tWidth = 900;
        o.tHeight = 500;
        o.sideways = true;
        QCOMPARE(calibration.storeOffsets(1402, o), 1);
        const TemplateRow row = *calibration.templateRow(1402);
        QCOMPARE(row.xMove, 30);
        QCOMPARE(row.yMove, -20);
        QCOMPARE(row.tWidth, 900);
        QCOMPARE(row.tHeight, 500);
        // The row keeps HVPrint as the text "1", although it was written from the bool sideways.
        QCOMPARE(row.hvPrint, QStringLiteral("1"));
        // Other templates keep theirs.
        QCOMPARE(calibration.templateRow(1401)->xMove, 0);
        // A template that has gone changes nothing: "没有变动".
        QCOMPARE(calibration.storeOffsets(999999, o), 0);
    }

    void arrowStepsStayInRange_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("delta");
        // The rows pin the clamp at ±3000: 2995+10 gives 3000 instead of 3005, -2995-10 gives
        // -3000, and 3000+10 stays at 3000.
        QTest::addColumn<int>("result");
        QTest::newRow("right") << 0 << 10 << 10;
        QTest::newRow("left") << 0 << -10 << -10;
        QTest::newRow("at top") << 2995 << 10 << 3000;
        QTest::newRow("at bottom") << -2995 << -10 << -3000;
        QTest::newRow("stays at top") << 3000 << 10 << 3000;
    }

    void arrowStepsStayInRange()
    {
        QFETCH(int, value);
        QFETCH(int, delta);
        QFETCH(int, result);
        QCOMPARE(TemplateOffsets::stepped(value, delta), result);
    }

    // Hidden templates and other bill kinds are listed apart, but a printer
    // adaptation reaches them all.
    void offsetListAndApplyToAll()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "all");
        test::putTemplate(db, 1480, "快递单(隐藏)", "隐藏", 5, 5, 0, {}, "停用隐藏");
        test::putTemplate(db, 101, "支票(工商银行)", "支票", 0, 0, 0);
        test::putTemplate(db, 1481, "  ", "空名", 0, 0, 0);
        PrintCalibration calibration(db);

        // The expected list leaves out 1480 and 1481, so the template put with the extra trailing
        // arguments and the one whose name is only spaces both stay off the offset list.
        QStringList listed;
        for (const OffsetTemplate &t : calibration.offsetTemplates())
            listed << QString::number(t.id);
        // By TypeName in the code page's pinyin order: EMS, 申通, 顺丰, 圆通, then 支票.
        QCOMPARE(listed, (QStringList{"1404", "1402", "1401", "1403", "101"}));

        // The total counts every row, the unlisted 1480 and 1481 included, so applyToAllTemplates
        // must report all of them as changed.
        const int total = db.scalar("select count(*) from CKTypeTable").toInt();
        QCOMPARE(calibration.applyToAllTemplates(-15, 25, 1), total);
        QCOMPARE(db.scalar("select count(*) from CKTypeTable where XMove=-15 and YMove=25 and HVPrint=1").toInt(),
                 total);

        db.execCommand("delete from CKTypeTable");
        // With the table emptied, applying changes nothing and reports 0 rather than failing.
        QCOMPARE(calibration.applyToAllTemplates(0, 0, 0), 0);
    }

    // The maker's page gets its keys in order, the values encoded.
    void recommendedOffsetsPage()
    {
        // The ampersand inside the type value must be percent-encoded, or the query would split
        // into an extra key; decoding back to exactly three items shows it was.
        const QString url = recommendedOffsetsUrl("https://example.cn", "type", "快递单(顺丰&速运)", "1.2.0");
        QVERIFY(url.startsWith("https://example.cn/customer/printerpos.asp?type="));
        const QUrlQuery query{QUrl(url)};
        QCOMPARE(query.queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>>{{"type", "快递单(顺丰&速运)"}, {"version", "1.2.0"},
                                                 {"productid", kProductId}}));
    }

    // shownFirst is the trimmed next-to-last piece of the raw comma split, blank pieces included:
    // a trailing comma makes it the last real model, while ",, ,LQ-630K" gives the blank " " and
    // so nothing. The models themselves are trimmed, cleared of blanks and sorted.
    void knownModelLists_data()
    {
        QTest::addColumn<QString>("printers");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QString>("shownFirst");
        QTest::newRow("next to last") << "LQ-730K, AR-3200,LQ-630K" << QStringList{"AR-3200", "LQ-630K", "LQ-730K"}
                                      << "AR-3200";
        QTest::newRow("trailing comma") << "LQ-730K,LQ-630K," << QStringList{"LQ-630K", "LQ-730K"} << "LQ-630K";
        QTest::newRow("one model") << "LQ-630K" << QStringList{"LQ-630K"} << "";
        QTest::newRow("blank pieces") << ",, ,LQ-630K" << QStringList{"LQ-630K"} << "";
        QTest::newRow("none") << "" << QStringList{} << "";
    }

    void knownModelLists()
    {
        QFETCH(QString, printers);
        QFETCH(QStringList, models);
        QFETCH(QString, shownFirst);
        test::TempProgramFolder tmp;
        // Writing only the [printerweknow] section replaces the shipped file at that path for this
        // test.
        writeIni(PrinterConfigFile::pathIn(tmp.folder()), "[printerweknow]\nprinters=" + printers + "\n");
        const KnownPrinterList list = PrinterConfigFile(tmp.folder()).knownModels();
        QCOMPARE(list.models, models);
        QCOMPARE(list.shownFirst, shownFirst);
    }

    // The shipped file: every model has its values, offsets 0, a guide
    // description that names the test page, and a feed direction.
    void shippedPrinterModels()
    {
        // No file is written here, so the shipped printer file that TempProgramFolder provides is
        // what gets read.
        test::TempProgramFolder tmp;
        const PrinterConfigFile config(tmp.folder());
        const KnownPrinterList list = config.knownModels();
        QVERIFY(list.models.size() >= 5);
        for (const char *model : {"EPSON LQ-630K", "EPSON LQ-730K", "EPSON LQ-615K", "OKI 5100F", "STAR AR-3200"})
            QVERIFY2(list.models.contains(model), model);
        QCOMPARE(list.shownFirst, QStringLiteral("EPSON LQ-630K"));
        for (const QString &name : list.models) {
            const KnownPrinterModel m = config.knownModel(name);
            QCOMPARE(m.x, QStringLiteral("0"));
            QCOMPARE(m.y, QStringLiteral("0"));
            QVERIFY2(m.board.contains("测试页"), qPrintable(name));
            QCOMPARE(directionFromText(m.direction).status, DirectionChoice::Status::Ok);
            QVERIFY(PrinterConfigFile::isUsableModelName(name));
        }
        // The shipped file carries no adapted printer.
        QVERIFY(!config.adaptedPrinter());
    }

    void adaptedPrinterIsWrittenAndReadBack()
    {
        test::TempProgramFolder tmp;
        const QString path = PrinterConfigFile::pathIn(tmp.folder());
        // The shipped text is kept so the last check can show that the write only adds to the
        // file.
        const QString shipped = iniText(path);
        AdaptedPrinter a;
        a.model = "EPSON LQ-630K";
        a.printerName = "KDDTEST";
        a.x = "-20";
        a.y = "35";
        a.direction = "横向";
        // The board holds a line break followed by a section header, which would start a new
        // section when read back if it were written unchanged.
        a.board = "靠左\n[printerweknow]";
        QVERIFY(PrinterConfigFile(tmp.folder()).writeAdaptedPrinter(a));

        const PrinterConfigFile again(tmp.folder());
        const std::optional<AdaptedPrinter> read = again.adaptedPrinter();
        QVERIFY(read);
        QCOMPARE(read->model, a.model);
        QCOMPARE(read->printerName, a.printerName);
        // x and y come back as std::optional<QString>, unlike the other fields.
        QCOMPARE(read->x, std::optional<QString>("-20"));
        QCOMPARE(read->y, std::optional<QString>("35"));
        QCOMPARE(read->direction, a.direction);
        // A line break in a value cannot start a section of its own.
        QCOMPARE(read->board, QStringLiteral("靠左 [printerweknow]"));
        // The model list is the same after the write, so the embedded header added no section.
        QCOMPARE(again.knownModels().models, PrinterConfigFile(tmp.folder()).knownModels().models);
        // The adapted printer goes after the shipped text, leaving the original bytes in place.
        QVERIFY(iniText(path).startsWith(shipped));
    }

    void modelNamesThatFitAnIniKey_data()
    {
        // Rejected names would break an INI key line: '=' splits key from value, a leading '[' or
        // ';' reads as a section or a comment, and a line break ends the line. Spaces, Chinese and
        // parentheses are accepted.
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("usable");
        QTest::newRow("plain") << "EPSON LQ-630K" << true;
        QTest::newRow("chinese") << "映美 FP-312K(新)" << true;
        QTest::newRow("equals") << "LQ=630K" << false;
        QTest::newRow("bracket") << "[LQ]" << false;
        QTest::newRow("comment") << ";LQ" << false;
        QTest::newRow("line break") << "LQ\n630" << false;
        QTest::newRow("empty") << "" << false;
    }

    void modelNamesThatFitAnIniKey()
    {
        QFETCH(QString, model);
        QFETCH(bool, usable);
        QCOMPARE(PrinterConfigFile::isUsableModelName(model), usable);
    }

    // XMove +50 and YMove +50 stored for a template: every item of its
    // waybill lands 5 mm further right and down (254 dpi: 10 pixels a mm).
    void storedOffsetMovesEveryItem()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "print");
        const int id = 1401;
        WaybillDraft draft;
        draft.setTemplateId(id);
        draft.setTemplateTitle(TemplateStore(db).templateRow(id)->typeDescribe);
        // The tick captions come from the template's own check boxes, and the first is ticked so a
        // tick mark is among the printed items.
        draft.setTickCaptions(tickOptionCaptions(*TemplateStore(db).checkBoxs(id)));
        draft.setTicked(0, true);
        draft.setText("zdHKR", "砚舟文具");
        draft.setText("zdHkrDZ", "文三路9号\n创业大厦");
        draft.setText("zdSKR", "东方书店");
        draft.setText("zdSKRYB", "310000");
        draft.setText("edtWeight", "2.5");
        draft.setText("zdWPNR", "书籍");

        // Each call builds a fresh device, job state and job, so nothing built for the first print
        // carries over to the second, which reads the newly stored offsets.
        const auto print = [&] {
            RecordingPrintDevice::Setup setup;
            // At 254 dpi one device unit is 0.1 mm, so a stored offset of 50 shows up as exactly
            // 50 device units.
            setup.dpiX = setup.dpiY = 254;
            RecordingPrintDevice device(setup);
            PrintJobState state;
            DevicePrinters printers(device);
            QStringList messages;
            ItemPrinter items(db, device, [&](const QString &t, const QString &) { messages << t; });
            DraftPrintSource source(draft, VisibleControls::ofTemplate(db, tmp.folder(), id));
            PrintJob job(state, db, items, printers, source, [&](const JobMessage &m) { messages << m.text; });
            // The four job phases run in this order: prepare, begin, send, end.
            job.PrintPrepare();
            job.PrinterTransBegin();
            job.SendCheckToPrinter();
            job.PrinterTransEnd();
            // QVERIFY needs a void function to return from, so it runs inside an immediately
            // invoked lambda while the outer lambda still returns the texts.
            [&] { QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n'))); }();
            return device.texts();
        };

        const auto before = print();
        // The 50 is added to whatever the template already holds, so the test does not depend on
        // its starting offsets.
        TemplateOffsets offsets = TemplateOffsets::of(*PrintCalibration(db).templateRow(id));
        offsets.xMove += 50;
        offsets.yMove += 50;
        QCOMPARE(PrintCalibration(db).storeOffsets(id, offsets), 1);
        const auto after = print();

        // At least eight texts are required so the loop below cannot pass vacuously.
        QVERIFY(before.size() >= 8);
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            // Texts match one for one and in the same order, so only the positions move: each one
            // by exactly 50 units on both axes.
            QCOMPARE(after.at(i).text, before.at(i).text);
            QCOMPARE(after.at(i).x - before.at(i).x, 50);
            QCOMPARE(after.at(i).y - before.at(i).y, 50);
        }
    }
};

QTEST_GUILESS_MAIN(TestCalibration)
#include "tst_calibration.moc"
