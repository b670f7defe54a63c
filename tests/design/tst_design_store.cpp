/*
 * Tests design-mode storage: how panel values become ckControl rows, how InputLayoutStore writes
 * and shifts the [view] keys of a template's layout ini, and how DesignUndo and DesignVisit detect
 * and restore changes to rows, offsets and layout files, plus the maintenance command and the test
 * page walk plan. Each test builds its own Bench, so each gets a fresh temporary program folder, a
 * Database named design in it and template 9401, and no state is shared between tests. Row checks
 * read ckControl through plain SQL, and layout checks read the ini through IniFile.
 */
#include "../printing/PrintFixture.h"
#include "TestSupport.h"
#include "core/entry/WaybillControls.h"
#include "core/printing/WalkPlan.h"
#include "core/storage/Database.h"
#include "core/templates/MaintenanceCommand.h"
#include "core/templates/BillKinds.h"
#include "core/templates/DesignUndo.h"
#include "core/templates/DesignVisit.h"
#include "core/templates/PrintCalibration.h"
#include "core/templates/InputLayoutStore.h"
#include "core/templates/PrintItemSettings.h"
#include "core/util/IniFile.h"
#include "core/util/TextUtils.h"

#include <QFile>
#include <QTest>

using namespace kdd;

// Lets PrintPanelValues be a QTest data column; addColumn<PrintPanelValues> and QFETCH need it.
Q_DECLARE_METATYPE(kdd::PrintPanelValues)

namespace {

// Fields are built in declaration order: the folder exists before the database opens in it, and
// the database exists before the settings that use it.
struct Bench
{
    test::TempProgramFolder tmp;
    Database db{tmp.folder(), QStringLiteral("design")};
    PrintItemSettings settings{db};

    // Every test works on template 9401; tests that need 9402 add it themselves.
    Bench() { test::putTemplate(db, 9401, QStringLiteral("快递单(测试)"), QStringLiteral("测试")); }

    // Returns the first match's eleven columns in the select's order, so at(0) is CtlCName, at(1)
    // CtlX, at(2) CtlY, at(3) CtlFontName, at(4) CtlFontSize and at(5) Bold. An item without a row
    // gives an empty list.
    QVariantList row(const QString &item)
    {
        const RowSet r = db.openQuery(QStringLiteral("select CtlCName, CtlX, CtlY, CtlFontName, CtlFontSize, Bold, "
                                                     "Italic, UnderLine, FitParam, BreakFontSize, BreakNum "
                                                     "from ckControl where CheckTypeID=9401 and CtlName=?"),
                                      {item});
        if (r.eof())
            return {};
        QVariantList out;
        for (int c = 0; c < r.columns().size(); ++c)
            out << r.at(0, c);
        return out;
    }
    // Counts the item's rows, to show that repeated stores under different letter cases leave one
    // row.
    int rows(const QString &item)
    {
        return db.scalar(QStringLiteral("select count(*) from ckControl where CheckTypeID=9401 and CtlName=?"), {item})
            .toInt();
    }
    QString layoutPath() const { return layoutIniPath(tmp.folder(), 9401); }
    // "<missing>" as the default makes an absent key fail a comparison visibly instead of reading
    // as an empty value.
    QString view(const QString &key) const { return IniFile(layoutPath()).readString("view", key, "<missing>"); }
};

} // namespace

class TestDesignStore : public QObject
{
    Q_OBJECT

private slots:
    // The panel's boxes become the row's columns by the storing rules.
    void panelToRow_data()
    {
        QTest::addColumn<PrintPanelValues>("panel");
        QTest::addColumn<QString>("fontName");
        QTest::addColumn<QString>("breakNum");
        QTest::addColumn<int>("breakFontSize");
        QTest::addColumn<QString>("fitParam");

        // A panel whose face is only spaces, with nothing ticked: the face falls back to 宋体, the
        // break number and fit parameter are stored empty, and the break size is stored as 0.
        PrintPanelValues plain;
        plain.fontName = QStringLiteral("  ");
        QTest::newRow("blank face, nothing ticked") << plain << "宋体" << "" << 0 << "";
        PrintPanelValues wrapped;
        wrapped.fontName = QStringLiteral("黑体");
        wrapped.wordBreak = true;
        wrapped.wrapNum = 12;
        wrapped.breakFontSize = 8;
        QTest::newRow("wrapping ticked") << wrapped << "黑体" << "12" << 8 << "";
        // Copies plain, so its blank face also becomes 宋体.
        PrintPanelValues cells = plain;
        cells.fitPrint = true;
        cells.fitParam = 50;
        cells.wrapNum = 99;        // not ticked: not stored
        // The expected breakNum is empty although wrapNum is 99, because wrapping is not ticked.
        QTest::newRow("cells ticked") << cells << "宋体" << "" << 0 << "50";
    }
    void panelToRow()
    {
        QFETCH(PrintPanelValues, panel);
        const PrintItemValues v = PrintItemSettings::fromPanel(panel);
        QTEST(v.fontName, "fontName");
        QTEST(v.breakNum, "breakNum");
        QTEST(v.breakFontSize, "breakFontSize");
        QTEST(v.fitParam, "fitParam");
    }

    // An item without a row gets one on its first store; later stores
    // update it. A store of unchanged values still counts the matched row.
    void firstStoreInsertsThenUpdates()
    {
        Bench b;
        PrintItemValues v;
        v.ctlX = 120;
        v.ctlY = 45;
        v.fontName = QStringLiteral("宋体");
        v.fontSize = 9;
        v.bold = 1;
        v.breakNum = QStringLiteral("10");
        v.breakFontSize = 8;
        // The name is given in mixed case; the row is then found as ZDSKRDZ, and later stores as
        // ZDSKRDZ and zdskrdz reach that same row.
        PrintItemStoreResult r = b.settings.store(9401, "zdSkrDZ", QStringLiteral("收件方地址"), v);
        QVERIFY(r.inserted);
        QCOMPARE(r.rowsChanged, 1);
        // Fields left unset come out as their defaults: Italic and UnderLine 0 and FitParam an
        // empty text.
        QCOMPARE(b.row("ZDSKRDZ"), QVariantList({"收件方地址", 120, 45, "宋体", 9, 1, 0, 0, "", 8, "10"}));

        r = b.settings.store(9401, "ZDSKRDZ", QStringLiteral("另一个名字"), v);
        QVERIFY(!r.inserted);
        QCOMPARE(r.rowsChanged, 1);    // nothing changed, the row still matched
        v.ctlY = 55;
        r = b.settings.store(9401, "zdskrdz", QString(), v);
        QCOMPARE(r.rowsChanged, 1);
        QCOMPARE(b.rows("ZDSKRDZ"), 1);
        // The third store passes an empty label and the second passed another one, yet CtlCName
        // keeps the first label, so updates leave it as it is.
        QCOMPARE(b.row("ZDSKRDZ").at(0).toString(), QStringLiteral("收件方地址"));   // label of the first store
        QCOMPARE(b.row("ZDSKRDZ").at(2).toInt(), 55);
    }

    // A value with a quote is a value, not a statement.
    void valuesAreBound()
    {
        Bench b;
        PrintItemValues v;
        // The face holds a quote and SQL text. Spliced into the statement, it would set Bold to 9;
        // the test checks that it comes back verbatim and that Bold stays 0.
        v.fontName = QStringLiteral("x',Bold=9 where 1=1 --");
        b.settings.store(9401, "ZDHKR", QStringLiteral("寄方'单位"), v);
        QCOMPARE(b.row("ZDHKR").at(3).toString(), v.fontName);
        QCOMPARE(b.row("ZDHKR").at(5).toInt(), 0);
    }

    // A fraction read from elsewhere stays exact; whole tenths stay integers.
    void positionsKeepTheirFraction()
    {
        Bench b;
        PrintItemValues v;
        v.ctlX = 123.4;
        v.ctlY = 56;
        b.settings.store(9401, "ZDHKR", QString(), v);
        QCOMPARE(b.row("ZDHKR").at(1).toDouble(), 123.4);
        // CtlY given as 56 is stored with SQLite type integer, not real, while CtlX keeps 123.4.
        QCOMPARE(b.db.scalar("select typeof(CtlY) from ckControl where CtlName='ZDHKR'").toString(), "integer");
        // load finds the row from the lower-case name and returns the same fraction.
        QCOMPARE(b.settings.load(9401, "zdhkr")->ctlX, 123.4);
    }

    void itemsWithoutPrintSettings()
    {
        // hasPrintSettings is a static check on the name alone; each list mixes letter cases, for
        // example shpskr and SHPHKR are both expected to be false.
        for (const char *name : {"SelDate", "zdZYYYQC", "ZDPJBH", "shpskr", "SHPHKR"})
            QVERIFY2(!PrintItemSettings::hasPrintSettings(QString::fromLatin1(name)), name);
        for (const char *name : {"zdHKR", "defCheck0", "zdJEDX1", "zdDef5"})
            QVERIFY2(PrintItemSettings::hasPrintSettings(QString::fromLatin1(name)), name);
    }

    // ---- layout ------------------------------------------------------------------

    // One input: its five keys, and its name once in "configItems" whatever
    // the letter case it was listed in.
    void savingAnInput()
    {
        Bench b;
        InputLayoutStore layout(b.tmp.folder(), 9401);
        QVERIFY(layout.saveInput("zdHKR", {40, 25, 200, 20, true}));
        QVERIFY(layout.saveInput("zdSKR", {40, 60, 200, 20, false}));
        // A second save of zdHKR overwrites its keys, and the list still holds the name once.
        QVERIFY(layout.saveInput("zdHKR", {41, 25, 200, 20, true}));
        QCOMPARE(b.view("configItems"), QStringLiteral("zdHKR,zdSKR,"));
        QCOMPARE(b.view("zdHKR.x"), QStringLiteral("41"));
        QCOMPARE(b.view("zdHKR.y"), QStringLiteral("25"));   // below the boxes' minimum of 30, as moved
        QCOMPARE(b.view("zdSKR.v"), QStringLiteral("0"));
        QCOMPARE(b.view("zdHKR.v"), QStringLiteral("1"));

        // The section, the key and the name are now in upper case; the save must find that list
        // and keep ZDHKR rather than add zdHKR.
        QVERIFY(IniFile::writeText(b.layoutPath(), "[VIEW]\nCONFIGITEMS=ZDHKR,\n"));
        QVERIFY(layout.saveInput("zdHKR", {1, 2, 3, 4, true}));
        QCOMPARE(b.view("configItems"), QStringLiteral("ZDHKR,"));
        QCOMPARE(layout.configItems(), QStringList{"ZDHKR"});

        // A list without its closing comma keeps its last name whole.
        QVERIFY(IniFile::writeText(b.layoutPath(), "[view]\nconfigItems=zdHKR,zdSKR\n"));
        QVERIFY(layout.saveInput("zdWPNR", {1, 2, 3, 4, true}));
        QCOMPARE(layout.configItems(), (QStringList{"zdHKR", "zdSKR", "zdWPNR"}));
    }

    // Move-all moves what "configItems" lists, each name once, and nothing
    // else; a missing or unreadable value counts as 0.
    void movingEveryInput_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QStringList>("expected");   // key=value after the move

        // Without a configItems key, nothing moves even though zdHKR has values.
        QTest::newRow("never laid out: nothing moves")
            << "[view]\nzdHKR.x=10\nzdHKR.y=20\n" << 1 << -5 << QStringList{"zdHKR.x=10", "zdHKR.y=20"};
        QTest::newRow("only listed inputs move")
            << "[view]\nconfigItems=zdHKR,\nzdHKR.y=20\nzdSKR.y=50\n" << 1 << 3
            << QStringList{"zdHKR.y=23", "zdSKR.y=50"};
        // Axis 0 is X. Names are trimmed and empty entries skipped: zdHKR 10-2=8, zdSKR has no x
        // and becomes 0-2=-2, and zdBz's abc reads as 0 and becomes -2.
        QTest::newRow("left, missing and unreadable count as 0")
            << "[view]\nconfigItems=zdHKR, zdSKR ,,zdBz,\nzdHKR.x=10\nzdBz.x=abc\n" << 0 << -2
            << QStringList{"zdHKR.x=8", "zdSKR.x=-2", "zdBz.x=-2"};
        // zdhkr is the same input as zdHKR whatever the case, so 20 becomes 25, not 35.
        QTest::newRow("a repeated name moves once")
            << "[view]\nconfigItems=zdHKR,zdhkr,zdHKR,\nzdHKR.y=20\n" << 1 << 5 << QStringList{"zdHKR.y=25"};
        // A hand-edited value at the edge of an int stops there, never
        // wrapping round to the other side.
        QTest::newRow("held within an int")
            << "[view]\nconfigItems=zdHKR,zdSKR,\nzdHKR.x=2147483640\nzdSKR.x=-2147483640\n" << 0 << 100
            << QStringList{"zdHKR.x=2147483647", "zdSKR.x=-2147483540"};
        // -2147483640 moved by -100 would be -2147483740, past the int minimum, so it stops at
        // -2147483648; upward, 2147483640+100 stops at 2147483647.
        QTest::newRow("held within an int, downwards")
            << "[view]\nconfigItems=zdHKR,\nzdHKR.y=-2147483640\n" << 1 << -100 << QStringList{"zdHKR.y=-2147483648"};
    }
    void movingEveryInput()
    {
        QFETCH(QString, ini);
        QFETCH(int, axis);
        QFETCH(int, delta);
        QFETCH(QStringList, expected);
        Bench b;
        QVERIFY(IniFile::writeText(b.layoutPath(), ini));
        InputLayoutStore layout(b.tmp.folder(), 9401);
        // Axis 0 maps to X and any other value to Y.
        QVERIFY(layout.moveAll(axis == 0 ? InputLayoutStore::Axis::X : InputLayoutStore::Axis::Y, delta));
        for (const QString &kv : expected) {
            const QString key = kv.section('=', 0, 0);
            // Each expected pair is rebuilt as key=value from the file, so an absent key shows as
            // key=<missing>.
            QCOMPARE(key + '=' + b.view(key), kv);
        }
    }

    // ---- undo --------------------------------------------------------------------

    // Rows and the layout file go back to exactly what they were: changed,
    // added and deleted rows, a file written in GBK by an older
    // installation, and a file that did not exist.
    void undoRestoresRowsAndLayout()
    {
        Bench b;
        test::putTemplate(b.db, 9402, QStringLiteral("快递单(二)"), QStringLiteral("二"));
        test::putItem(b.db, 9401, {"ZDHKR", 100.5, 50, 10, "", "12"});
        test::putItem(b.db, 9401, {"ZDSKR", 200, 80, 11, "35"});
        // A NULL colour in the snapshot, which the restore has to bring back as NULL.
        b.db.execCommand("update ckControl set CtlFontColor=NULL where CtlName='ZDSKR'");
        // CRLF line ends and a comment, encoded in GBK; after the restore the file is compared
        // byte for byte with these bytes.
        const QByteArray gbk = toGbk(QStringLiteral("[view]\r\nzdHKR.x=5\r\nzdHKR.y=7\r\n; 备注\r\n"));
        QFile f(b.layoutPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(gbk);
        f.close();
        const QString otherLayout = layoutIniPath(b.tmp.folder(), 9402);
        // 9402 starts without a layout file, so the restore has to delete the file written for it
        // during the test.
        QFile::remove(otherLayout);

        DesignUndo undo(b.db, b.tmp.folder());
        undo.remember(9401);
        undo.remember(9402);
        const TemplateSnapshot before = DesignUndo::capture(b.db, b.tmp.folder(), 9401);
        // Remembering templates is not yet a change.
        QVERIFY(!undo.hasChanges());

        PrintItemValues v;
        v.ctlX = 1;
        b.settings.store(9401, "ZDHKR", QString(), v);                  // changed
        b.settings.store(9401, "ZDBZ", QStringLiteral("备注说明"), v);  // added
        b.db.execCommand("delete from ckControl where CtlName='ZDSKR'");  // removed
        InputLayoutStore(b.tmp.folder(), 9401).saveInput("zdHKR", {9, 9, 9, 9, false});
        InputLayoutStore(b.tmp.folder(), 9402).saveInput("zdSKR", {1, 1, 1, 1, true});
        // Both templates count as changed: 9401 through its rows and layout, 9402 through its new
        // layout file.
        QCOMPARE(undo.changedTemplates(), QList<int>({9401, 9402}));

        QVERIFY(undo.restore());
        const TemplateSnapshot after = DesignUndo::capture(b.db, b.tmp.folder(), 9401);
        QCOMPARE(after.columns, before.columns);
        // Two rows again: the added ZDBZ is gone and the deleted ZDSKR is back, with every column
        // equal to the snapshot.
        QCOMPARE(after.rows.size(), 2);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < after.columns.size(); ++c)
                QCOMPARE(after.rows[r][c], before.rows[r][c]);
        QCOMPARE(after.layoutBytes, gbk);
        QVERIFY(!QFile::exists(otherLayout));
        QVERIFY(!undo.hasChanges());
    }

    // A layout written back with the same keys in UTF-8 is no change.
    void rewrittenLayoutIsNoChange()
    {
        Bench b;
        QFile f(b.layoutPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toGbk(QStringLiteral("[view]\r\nconfigItems=zdHKR,\r\nzdHKR.x=5\r\nzdHKR.y=7\r\nzdHKR.w=9\r\n"
                                     "zdHKR.h=9\r\nzdHKR.v=1\r\n; 备注\r\n")));
        f.close();
        DesignUndo undo(b.db, b.tmp.folder());
        undo.remember(9401);
        // The saved values equal the file's: x 5, y 7, w 9, h 9, and visible, which the file holds
        // as v=1.
        InputLayoutStore(b.tmp.folder(), 9401).saveInput("zdHKR", {5, 7, 9, 9, true});
        QVERIFY(!undo.hasChanges());
    }

    // ---- the visit ----------------------------------------------------------------

    // A store writes what the delivered rows hold: empty texts, never NULL.
    // Leaving a field of an untouched item writes nothing at all, even for a
    // row that holds NULLs or a blank face; the first change writes.
    void visitStoresWhatTheRowsHold()
    {
        Bench b;
        test::putItem(b.db, 9401, {"ZDHKR", 120, 45, 10});   // FitParam and BreakNum NULL
        // A blank face in the row, beside the NULLs.
        b.db.execCommand("update ckControl set CtlFontName='' where CtlName='ZDHKR'");
        const auto types = [&] {
            return b.db.scalar("select typeof(FitParam) || ',' || typeof(BreakNum) || ',' || CtlFontName "
                               "from ckControl where CheckTypeID=9401 and CtlName='ZDHKR'").toString();
        };
        DesignVisit visit(b.db, b.tmp.folder());
        // {780, 420} is the picture size that the later box and move tests keep inputs inside.
        visit.showTemplate(9401, {780, 420});
        const DesignVisit::Selection s = visit.select("zdHKR", QStringLiteral("寄方单位"), {});
        // Loaded::Row means the panel was filled from the existing row, which is why x reads 120.
        QCOMPARE(s.loaded, DesignVisit::Loaded::Row);
        QCOMPARE(s.panel.ctlX, 120.0);
        QVERIFY(!s.panel.wordBreak && !s.panel.fitPrint);

        // Leaving with the panel exactly as loaded writes nothing: both NULLs and the blank face
        // stay.
        QCOMPARE(visit.storeOnLeave(s.panel).status, DesignVisit::Stored::Status::Unchanged);
        QCOMPARE(types(), QStringLiteral("null,null,"));
        QVERIFY(!visit.hasChanges());

        PrintPanelValues moved = s.panel;
        moved.ctlX = 130;
        QCOMPARE(visit.storeOnLeave(moved).status, DesignVisit::Stored::Status::Written);
        // Once the panel differs, the write stores empty texts in place of the NULLs and 宋体 in
        // place of the blank face.
        QCOMPARE(types(), QStringLiteral("text,text,宋体"));
        // Leaving again with the values just written is Unchanged.
        QCOMPARE(visit.storeOnLeave(moved).status, DesignVisit::Stored::Status::Unchanged);
        // An explicit store always writes, and says the row matched.
        const DesignVisit::Stored again = visit.store(moved);
        QCOMPARE(again.status, DesignVisit::Stored::Status::Written);
        QCOMPARE(again.rowsChanged, 1);

        // A new row too.
        visit.select("zdBZ", QStringLiteral("备注说明"), moved);
        QCOMPARE(visit.store(moved).status, DesignVisit::Stored::Status::Written);
        QCOMPARE(b.db.scalar("select typeof(FitParam) || typeof(BreakNum) from ckControl where CheckTypeID=9401 and CtlName='ZDBZ'").toString(),
                 QStringLiteral("texttext"));
    }

    // A number outside its box's range is refused with a message naming the
    // range; nothing is stored. Unticked options do not count.
    void visitRefusesNumbersOutOfRange_data()
    {
        QTest::addColumn<PrintPanelValues>("panel");
        QTest::addColumn<QString>("message");
        PrintPanelValues base;
        base.ctlX = 100;
        base.ctlY = 100;
        base.fontSize = 10;
        PrintPanelValues p = base;
        p.ctlX = 5500;
        // Positions range from 0 to 5000 tenths of a millimetre, the size from 6 to 25, and the
        // wrap count from 0 to 120 when wrapping is ticked; each message names the box, the range
        // and the refused number.
        QTest::newRow("距左 5500") << p << "距左应在 0 到 5000 之间（单位 0.1 毫米），输入的 5500 没有保存。";
        p = base;
        p.ctlY = -1;
        QTest::newRow("距顶 -1") << p << "距顶应在 0 到 5000 之间（单位 0.1 毫米），输入的 -1 没有保存。";
        p = base;
        p.fontSize = 99;
        QTest::newRow("字号 99") << p << "字号应在 6 到 25 之间，输入的 99 没有保存。";
        p = base;
        p.wordBreak = true;
        p.wrapNum = 121;
        QTest::newRow("wrapping 121") << p << "折行前的字数应在 0 到 120 之间（单位 个汉字），输入的 121 没有保存。";
        p = base;
        p.fitParam = 5000;   // cells not ticked: not stored, not checked
        QTest::newRow("unticked cells") << p << "";
    }
    void visitRefusesNumbersOutOfRange()
    {
        QFETCH(PrintPanelValues, panel);
        QFETCH(QString, message);
        Bench b;
        test::putItem(b.db, 9401, {"ZDHKR", 120, 45, 10, "", ""});
        DesignVisit visit(b.db, b.tmp.folder());
        visit.showTemplate(9401, {780, 420});
        visit.select("zdHKR", QStringLiteral("寄方单位"), {});
        // Both paths, store on leave and explicit store, must refuse in the same way.
        for (bool onLeave : {true, false}) {
            const DesignVisit::Stored s = onLeave ? visit.storeOnLeave(panel) : visit.store(panel);
            if (message.isEmpty()) {
                QCOMPARE(s.status, DesignVisit::Stored::Status::Written);
                continue;
            }
            QCOMPARE(s.status, DesignVisit::Stored::Status::OutOfRange);
            QCOMPARE(s.refusal, message);
            // After a refusal the row keeps x 120 and size 10, and the visit records no change.
            QCOMPARE(b.row("ZDHKR").at(1).toInt(), 120);
            QCOMPARE(b.row("ZDHKR").at(4).toInt(), 10);
            QVERIFY(!visit.hasChanges());
        }
    }

    // The visit's undo covers what the offset window changes: offsets,
    // direction and the entry surface's size, of any template once the
    // visit opened that window.
    void visitUndoCoversOffsetsAndSize()
    {
        Bench b;
        // 9402 starts with XMove 5, YMove 6 and HVPrint 1, the values the undo has to restore.
        test::putTemplate(b.db, 9402, QStringLiteral("快递单(二)"), QStringLiteral("二"), 5, 6, 1);
        DesignVisit visit(b.db, b.tmp.folder());
        visit.showTemplate(9401, {780, 420});
        TemplateOffsets changed;
        changed.xMove = 30;
        changed.yMove = -20;
        changed.tWidth = 900;
        changed.tHeight = 500;
        changed.sideways = true;
        PrintCalibration calibration(b.db);
        // The offsets are stored through PrintCalibration rather than the visit, yet the visit
        // reports 9401 changed because it showed that template.
        calibration.storeOffsets(9401, changed);
        QCOMPARE(visit.changedTemplates(), QList<int>{9401});

        // 9402 was never shown; this call brings it under the undo before its offsets change.
        visit.rememberAllTemplates();
        calibration.storeOffsets(9402, changed);
        QCOMPARE(visit.changedTemplates(), (QList<int>{9401, 9402}));
        QVERIFY(visit.undo());
        QVERIFY(!visit.hasChanges());
        const auto whole = [&](int id) {
            return b.db.scalar("select XMove || ',' || YMove || ',' || HVPrint || ',' || TWidth || ',' || THeight "
                               "from CKTypeTable where CheckTypeID=?", {id}).toString();
        };
        // 9401 goes back to zero offsets, HVPrint 0 and 780 by 420; 9402 goes back to its own 5,
        // 6, 1 and the same size.
        QCOMPARE(whole(9401), QStringLiteral("0,0,0,780,420"));
        QCOMPARE(whole(9402), QStringLiteral("5,6,1,780,420"));
    }

    void visitMillimetreSteps()
    {
        Bench b;
        DesignVisit visit(b.db, b.tmp.folder());
        visit.showTemplate(9401, {780, 420});
        // With no item selected, a step is refused as NoItem.
        QCOMPARE(visit.millimetreStep(50, 10).status, DesignVisit::Step::Status::NoItem);
        visit.select("zdHKR", QStringLiteral("寄方单位"), {});
        // 9-10 would go below zero; 10-10 gives exactly 0. Upward, 3500+10=3510 is allowed but
        // 3501+10=3511 is AtLimit, and 123.4+10 keeps the fraction.
        QCOMPARE(visit.millimetreStep(9, -10).status, DesignVisit::Step::Status::BelowZero);
        QCOMPARE(visit.millimetreStep(10, -10).value, 0.0);
        QCOMPARE(visit.millimetreStep(3500, 10).value, 3510.0);
        QCOMPARE(visit.millimetreStep(3501, 10).status, DesignVisit::Step::Status::AtLimit);
        QCOMPARE(visit.millimetreStep(123.4, 10).value, 133.4);
    }

    // Input boxes stay on the picture, one by one and all together.
    void visitKeepsBoxesOnThePicture_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("inside") << QRect(40, 25, 200, 20) << QRect(40, 25, 200, 20);
        QTest::newRow("off the left") << QRect(-5, 25, 200, 20) << QRect(0, 25, 200, 20);
        // 700+100=800 passes 780, so x becomes 680; 410+20=430 passes 420, so y becomes 400.
        QTest::newRow("off the bottom right") << QRect(700, 410, 100, 20) << QRect(680, 400, 100, 20);
        // 900 is wider than 780, so the width is cut to 780 and x set to 0.
        QTest::newRow("wider than the picture") << QRect(10, 10, 900, 20) << QRect(0, 10, 780, 20);
    }
    void visitKeepsBoxesOnThePicture()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, kept);
        Bench b;
        DesignVisit visit(b.db, b.tmp.folder());
        visit.showTemplate(9401, {780, 420});
        QCOMPARE(visit.keptInside(wanted), kept);
    }
    void visitMovesEveryBoxAsFarAsThePicture()
    {
        Bench b;
        QVERIFY(IniFile::writeText(b.layoutPath(), "[view]\nconfigItems=zdHKR,zdSKR,\n"
                                                   "zdHKR.x=10\nzdHKR.y=30\nzdHKR.w=100\nzdHKR.h=20\n"
                                                   "zdSKR.x=600\nzdSKR.y=380\nzdSKR.w=150\nzdSKR.h=20\n"
                                                   "zdBZ.x=0\nzdBZ.y=0\n"));   // not listed: not moved, no limit
        DesignVisit visit(b.db, b.tmp.folder());
        visit.showTemplate(9401, {780, 420});
        // Each expectation is traced from the file as written, so moveAllDelta only computes.
        // Listed boxes span x 10 to 750 and y 30 to 400: X -20 stops at -10, X +40 at 780-750=30,
        // Y +40 at 420-400=20 and Y -40 at -30.
        QCOMPARE(visit.moveAllDelta(InputLayoutStore::Axis::X, -20), -10);
        QCOMPARE(visit.moveAllDelta(InputLayoutStore::Axis::X, 40), 30);
        QCOMPARE(visit.moveAllDelta(InputLayoutStore::Axis::Y, 5), 5);
        QCOMPARE(visit.moveAllDelta(InputLayoutStore::Axis::Y, 40), 20);
        QCOMPARE(visit.moveAllDelta(InputLayoutStore::Axis::Y, -40), -30);
    }

    // An item of an older GBK layout moved and moved back is no change to
    // undo, and neither is the same layout written out in UTF-8 (as a
    // file that gained a character GBK cannot hold is): the undo compares
    // the layout's text, not its bytes.
    void moveAndBackInAGbkLayoutIsNoChange()
    {
        Bench b;
        const QString text = QStringLiteral("[view]\r\nconfigItems=zdHKR,\r\nzdHKR.x=5\r\nzdHKR.y=7\r\n"
                                            "zdHKR.w=9\r\nzdHKR.h=9\r\nzdHKR.v=1\r\n; 寄件人备注\r\n");
        const auto writeLayout = [&](const QByteArray &bytes) {
            QFile f(b.layoutPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is closed when f goes out of scope at the lambda's end, so the next read
            // sees every byte.
            f.write(bytes);
        };
        writeLayout(toGbk(text));
        DesignUndo undo(b.db, b.tmp.folder());
        undo.remember(9401);
        // x goes from 5 to 6, a real change.
        InputLayoutStore(b.tmp.folder(), 9401).saveInput("zdHKR", {6, 7, 9, 9, true});
        QVERIFY(undo.hasChanges());
        InputLayoutStore(b.tmp.folder(), 9401).saveInput("zdHKR", {5, 7, 9, 9, true});
        QVERIFY(!undo.hasChanges());
        writeLayout(text.toUtf8());
        QVERIFY(!undo.hasChanges());
    }

    // ---- maintenance command ---------------------------------------------------------

    void maintenanceCommand()
    {
        Bench b;
        // The command returns the number of rows it changed, here the one row of 9401.
        QCOMPARE(runMaintenanceCommand(b.db, "update CKTypeTable set ShowOrd=7 where CheckTypeID=9401"), 1);
        QCOMPARE(b.db.scalar("select ShowOrd from CKTypeTable where CheckTypeID=9401").toInt(), 7);
        try {
            // A missing table throws DbError, and its message names the table.
            runMaintenanceCommand(b.db, "update nosuch set a=1");
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains("nosuch"), qPrintable(e.message()));
        }
        // No transaction is left open: the next one starts.
        QCOMPARE(runMaintenanceCommand(b.db, "update CKTypeTable set ShowOrd=8 where CheckTypeID=9401"), 1);
        // A second connection on the same folder sees 8, so the command's change is committed and
        // visible outside its own connection.
        Database other(b.tmp.folder(), "other");
        QCOMPARE(other.scalar("select ShowOrd from CKTypeTable where CheckTypeID=9401").toInt(), 8);
    }

    // ---- test page walk ------------------------------------------------------------

    // The test page's order and rules as design mode prints them.
    void testPagePlan()
    {
        // The expected walk; √ stands for the tick options step, which carries no item name.
        const QStringList order = {"ZDHKR", "ZDHKRDZ", "CBFROMSITE", "EDTCOUNTRYFROM", "ZDHKRS", "ZDHKRXS", "ZDHKRDH",
                                   "HKRHANDSET", "EDTFJRTOWN", "ZDHKRLXR", "ZDHKRYB", "ZDUSERCODE", "ZDSKR", "ZDSKRDZ",
                                   "CBDESTSITE", "EDTCOUNTRYDEST", "ZDSKRS", "ZDSKRXS", "ZDSKRDH", "SKRHANDSET",
                                   "EDTSJRTOWN", "ZDSKRLXR", "ZDSKRYB", "ZDSIGN", "EDTMONEY", "EDTAMOUNT", "EDTWEIGHT",
                                   "√", "ZDNIAN", "ZDYUE", "ZDRI", "ZDTIME", "ZDBZ", "ZDWPNR", "ZDDEF1", "ZDDEF2",
                                   "ZDDEF3", "ZDDEF4", "ZDDEF5"};
        const QStringList breaks = {"ZDHKRDZ", "ZDHKRDH", "ZDSKRDZ", "ZDSKRDH", "ZDBZ", "ZDWPNR",
                                    "ZDDEF1", "ZDDEF2", "ZDDEF3", "ZDDEF4", "ZDDEF5"};
        const QStringList always = {"ZDHKR", "ZDHKRDZ", "ZDSKR", "ZDSKRDZ"};
        const WalkPlan &plan = designTestPagePlan();
        QVERIFY(!plan.entryOptions);
        QStringList walked;
        // Every step's flags are checked against the lists: honourBreaks for the eleven in breaks,
        // multiLine only for ZDHKRDZ and ZDSKRDZ, requireVisible for all but the four in always,
        // and skipPrompt only for ZDSKR.
        for (const WalkStep &s : plan.steps) {
            if (s.kind == WalkStep::Kind::TickOptions) {
                walked << QStringLiteral("√");
                QVERIFY(!s.requireVisible);
                continue;
            }
            walked << s.itemName;
            QCOMPARE(s.honourBreaks, breaks.contains(s.itemName));
            QCOMPARE(s.multiLine, s.itemName == "ZDHKRDZ" || s.itemName == "ZDSKRDZ");
            QCOMPARE(s.requireVisible, !always.contains(s.itemName));
            QCOMPARE(s.skipPrompt, s.itemName == "ZDSKR");
        }
        // The order is compared last, so a missing, extra or misplaced step fails even when every
        // flag held.
        QCOMPARE(walked, order);
    }
};

QTEST_GUILESS_MAIN(TestDesignStore)
#include "tst_design_store.moc"
