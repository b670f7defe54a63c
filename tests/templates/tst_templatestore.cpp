/*
 * Checks how template rows and their layout files are read. It covers the naming rules that turn a
 * template's type name and number into a bill kind and an INI name, the default and describe
 * lookups, the two chooser lists, the NameDict labels, reading one control's placement, and
 * judging a whole layout file. Each database test builds a Bench, which empties the delivered rows
 * and then adds its own through test::putTemplate and Bench::label. The layout tests need only a
 * temporary folder.
 */
#include "../printing/PrintFixture.h"
#include "TestSupport.h"
#include "core/templates/BillKinds.h"
#include "core/templates/LayoutIni.h"
#include "core/templates/TemplateStore.h"
#include "core/util/IniFile.h"
#include "core/util/TextUtils.h"

#include <QFile>
#include <QTest>

using namespace kdd;

namespace {

// Members are built in the order they are declared: the folder first, then a database inside it,
// then a store over that database. Reordering them would hand the database or the store an object
// that is not built yet.
struct Bench
{
    test::TempProgramFolder tmp;
    Database db{tmp.folder(), QStringLiteral("tpl")};
    TemplateStore store{db};

    // Clearing both tables means every lookup below sees only the rows its own test inserted.
    Bench()
    {
        // Own rows only: the delivered templates and labels are another's data.
        db.execCommand(QStringLiteral("delete from CKTypeTable"));
        db.execCommand(QStringLiteral("delete from NameDict"));
    }
    // The four values are bound to the ? placeholders in order: control name, shown label, bill
    // kind and ShowOrd.
    void label(const QString &name, const QString &label, const QString &kind, int ord)
    {
        db.execCommand(QStringLiteral("insert into NameDict (CtlName, CtlLabel, CheckTypeName, ShowOrd) values (?,?,?,?)"),
                       {name, label, kind, ord});
    }
};

} // namespace

class TestTemplateStore : public QObject
{
    Q_OBJECT

private slots:
    // The kind is the text before the first parenthesis, ASCII or full-width, whichever comes
    // first. In "快递单（甲(乙)）" the full-width one comes first, so the kind is 快递单 and the INI name is
    // kdd1405.ini. A kind missing from the table, such as 发票, still comes back as a kind but gets
    // no INI name. No parenthesis, or nothing before it, gives neither.
    void iniNames_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ini");
        QTest::newRow("waybill") << "快递单(申通快递)" << 1401 << "快递单" << "kdd1401.ini";
        QTest::newRow("full-width") << "快递单（顺丰）" << 1402 << "快递单" << "kdd1402.ini";
        QTest::newRow("cheque") << "支票(中国银行)" << 150 << "支票" << "zp150.ini";
        QTest::newRow("customs") << "海关缴款单(x)" << 3001 << "海关缴款单" << "hgjkd3001.ini";
        QTest::newRow("full-width first") << "快递单（甲(乙)）" << 1405 << "快递单" << "kdd1405.ini";
        QTest::newRow("unknown kind") << "发票(x)" << 5 << "发票" << "";
        QTest::newRow("no parenthesis") << "快递单" << 5 << "" << "";
        QTest::newRow("nothing before it") << "(快递单)" << 5 << "" << "";
    }

    void iniNames()
    {
        QFETCH(QString, typeName);
        QFETCH(int, id);
        QFETCH(QString, kind);
        QFETCH(QString, ini);
        QCOMPARE(billKindOf(typeName), kind);
        QCOMPARE(templateIniName(typeName, id), ini);
    }

    // findBillKind returns nothing for a kind outside the table. layoutIniPath puts the kind's
    // code and the number under the folder's config directory.
    void billKindTable()
    {
        QCOMPARE(findBillKind(QStringLiteral("快递单"))->firstNumber, 1400);
        QCOMPARE(findBillKind(QStringLiteral("电汇单"))->code, QStringLiteral("dhd"));
        QVERIFY(!findBillKind(QStringLiteral("发票")));
        QCOMPARE(layoutIniPath(ProgramFolder(QStringLiteral("/p")), 1401), QStringLiteral("/p/config/kdd1401.ini"));
    }

    // An empty text still gives one empty caption, and a trailing comma adds an empty last one. In
    // " 寄付 , 到付 " only the ends of the whole text are trimmed, so the spaces next to the comma
    // stay.
    void tickOptions()
    {
        QCOMPARE(tickOptionCaptions(QString()), QStringList{QString()});
        QCOMPARE(tickOptionCaptions(QStringLiteral("a,b,")), QStringList({"a", "b", ""}));
        QCOMPARE(tickOptionCaptions(QStringLiteral(" 寄付 , 到付 ")), QStringList({"寄付 ", " 到付"}));
    }

    // Only a trimmed "默认" on a waybill template makes it the default.
    void defaultTemplate()
    {
        // Neither row counts yet. The 电汇单 row says 默认 but is not a waybill, and the waybill 1401
        // holds "1", not 默认. So the lookup reports NoneSet with id 0.
        Bench b;
        test::putTemplate(b.db, 1, QStringLiteral("电汇单(x)"), QStringLiteral("a"), 0, 0, 0, {}, QStringLiteral("启用"),
                          QStringLiteral("默认"));
        test::putTemplate(b.db, 1401, QStringLiteral("快递单(x)"), QStringLiteral("b"), 0, 0, 0, {},
                          QStringLiteral("启用"), QStringLiteral("1"));
        QCOMPARE(b.store.getDefaultDHDID().status, DefaultTemplateLookup::Status::NoneSet);
        QCOMPARE(b.store.getDefaultDHDID().id, 0);
        test::putTemplate(b.db, 1402, QStringLiteral("快递单(y)"), QStringLiteral("c"), 0, 0, 0, {},
                          QStringLiteral("启用"), QStringLiteral(" 默认 "));
        QCOMPARE(b.store.getDefaultDHDID().id, 1402);
        QCOMPARE(b.store.getDefaultDHDID().status, DefaultTemplateLookup::Status::Found);

        // Opening an absent file in ExistingFile mode gives a database that cannot be queried. The
        // default lookup then reports DatabaseError, the describe lookup returns the caller's
        // fallback 7, and getHXPaperIn returns an empty string.
        Database broken(b.tmp.path("Data/none.ini"), QStringLiteral("x"), Database::Mode::ExistingFile);
        QCOMPARE(TemplateStore(broken).getDefaultDHDID().status, DefaultTemplateLookup::Status::DatabaseError);
        QCOMPARE(TemplateStore(broken).getCheckTypeIDByDescribe(QStringLiteral("c"), 7), 7);
        QCOMPARE(TemplateStore(broken).getHXPaperIn(1402), QString());
    }

    void lookups()
    {
        Bench b;
        // The describe is stored with spaces around it. getDefaultNameById returns it exactly as
        // stored, while getCheckTypeIDByDescribe still finds it from the bare 顺丰. A describe that
        // belongs only to another kind, or one full of quotes that matches no row, yields the
        // fallback 5.
        test::putTemplate(b.db, 1401, QStringLiteral("快递单(x)"), QStringLiteral("  顺丰 "), 0, 0, 1, QStringLiteral("a,b,"));
        test::putTemplate(b.db, 300, QStringLiteral("汇票申请书(x)"), QStringLiteral("汇票"));
        QCOMPARE(b.store.getDefaultNameById(1401), QStringLiteral("  顺丰 "));
        QCOMPARE(b.store.getDefaultNameById(9), QString());
        QCOMPARE(b.store.getCheckTypeIDByDescribe(QStringLiteral("顺丰"), 5), 1401);
        QCOMPARE(b.store.getCheckTypeIDByDescribe(QStringLiteral("汇票"), 5), 5);   // not a waybill
        QCOMPARE(b.store.getCheckTypeIDByDescribe(QStringLiteral("x' or '1'='1"), 5), 5);
        QCOMPARE(b.store.getHXPaperIn(1401), QStringLiteral("1"));
        QCOMPARE(b.store.getHXPaperIn(9), QString());
        QCOMPARE(b.store.checkBoxs(1401), std::optional<QString>(QStringLiteral("a,b,")));
        QVERIFY(!b.store.checkBoxs(9));
        // templateRow is empty for an unknown number. For 1401 it reports landscape and the
        // picture name dhd_default.jpg.
        const auto row = b.store.templateRow(1401);
        QVERIFY(row && row->landscape());
        QCOMPARE(row->pictureFileName(), QStringLiteral("dhd_default.jpg"));
        QVERIFY(!b.store.templateRow(9));
    }

    // The entry chooser takes both parentheses, design mode's the ASCII one;
    // hidden templates and other kinds are in neither.
    void choosers()
    {
        // 1403 is hidden with 停用隐藏 and 300 is another kind, so neither list holds them. 1402 is
        // written with a full-width parenthesis.
        Bench b;
        test::putTemplate(b.db, 1401, QStringLiteral("快递单(申通)"), QStringLiteral("申通"));
        test::putTemplate(b.db, 1402, QStringLiteral("快递单（顺丰）"), QStringLiteral("顺丰"));
        test::putTemplate(b.db, 1403, QStringLiteral("快递单(EMS)"), QStringLiteral("EMS"), 0, 0, 0, {},
                          QStringLiteral("停用隐藏"));
        test::putTemplate(b.db, 1404, QStringLiteral("快递单(中通)"), QStringLiteral("中通"));
        test::putTemplate(b.db, 300, QStringLiteral("汇票申请书(x)"), QStringLiteral("汇票"));
        // In the code page's pinyin order: shēn, shùn, zhōng.
        QCOMPARE(b.store.loadTypeNameList(kWaybillKind), QStringList({"申通", "顺丰", "中通"}));
        // Without 顺丰: the design list takes only names written with the ASCII parenthesis.
        QCOMPARE(b.store.designTypeNameList(), QStringList({"申通", "中通"}));
    }

    void nameDict()
    {
        // Labels come back in ShowOrd order (1, then 2), not the order they were inserted. Only
        // waybill rows count, so the 支票 label 金额 maps to no control, and a label with spaces
        // around it is trimmed before matching. nameDictControlNames counts the rows of every
        // kind, three here.
        Bench b;
        b.label(QStringLiteral("zdSKR"), QStringLiteral("收方单位"), kWaybillKind, 2);
        b.label(QStringLiteral("zdHKR"), QStringLiteral("寄方单位"), kWaybillKind, 1);
        b.label(QStringLiteral("zdJE"), QStringLiteral("金额"), QStringLiteral("支票"), 0);
        QCOMPARE(b.store.ALoadCheckItems(), QStringList({"寄方单位", "收方单位"}));
        QCOMPARE(b.store.controlNameForLabel(QStringLiteral(" 收方单位 ")), QStringLiteral("zdSKR"));
        QCOMPARE(b.store.controlNameForLabel(QStringLiteral("金额")), QString());
        QCOMPARE(b.store.nameDictControlNames().size(), 3);
    }

    // A missing key gives 0,0,1,1, hidden and valid. Section and key names match in any letter
    // case, and only v=1 makes a control visible. A value that is not a whole number makes the
    // placement invalid. In the expected rows the bad field and every field after it are 0: bad x
    // zeroes all four, while a fractional h keeps 1,2,3. v is read on its own, so "x not whole"
    // stays visible.
    void placements_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QList<int>>("xywh");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("valid");
        QTest::newRow("missing") << "" << QList<int>{0, 0, 1, 1} << false << true;
        QTest::newRow("full, keys in other case")
            << "[VIEW]\nZDHKR.X=10\nzdhkr.y=20\nzdHKR.w=300\nzdHKR.h=21\nzdHKR.v=1\n" << QList<int>{10, 20, 300, 21}
            << true << true;
        QTest::newRow("v not 1") << "[view]\nzdHKR.v=yes\n" << QList<int>{0, 0, 1, 1} << false << true;
        QTest::newRow("x not whole") << "[view]\nzdHKR.x=abc\nzdHKR.y=5\nzdHKR.w=9\nzdHKR.h=9\nzdHKR.v=1\n"
                                     << QList<int>{0, 0, 0, 0} << true << false;
        QTest::newRow("h fraction") << "[view]\nzdHKR.x=1\nzdHKR.y=2\nzdHKR.w=3\nzdHKR.h=1.5\n"
                                    << QList<int>{1, 2, 3, 0} << false << false;
    }

    void placements()
    {
        QFETCH(QString, ini);
        QFETCH(QList<int>, xywh);
        QFETCH(bool, visible);
        QFETCH(bool, valid);
        test::TempProgramFolder tmp;
        const QString path = tmp.path("config/kdd9.ini");
        QVERIFY(IniFile::writeText(path, ini));
        // readPlacement reads through an IniFile opened on the written text. The error message is
        // fixed text followed by the control name.
        const ControlPlacement p = readPlacement(IniFile(path), QStringLiteral("zdHKR"));
        QCOMPARE((QList<int>{p.x, p.y, p.width, p.height}), xywh);
        QCOMPARE(p.visible, visible);
        QCOMPARE(p.valid, valid);
        QCOMPARE(placementErrorMessage(QStringLiteral("zdHKR")), QStringLiteral("控件位置初始化错误！zdHKR"));
    }

    // A layout file that would leave the entry window without input boxes
    // is reported with its name; one never written is not.
    void layoutFileCheck_data()
    {
        // A file counts as laid out when it has a known section with keys: view or config, in any
        // line ending, and also GBK text with a comment line. A missing or blank file is
        // NotLaidOut. Binary bytes, keys outside any section, only foreign sections, or sections
        // without keys are Damaged.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("problem");
        QTest::newRow("laid out") << QByteArray("[view]\nzdHKR.x=1\n") << int(LayoutFileCheck::Problem::None);
        QTest::newRow("options only") << QByteArray("[config]\r\nWantPrintRQ=1\r\n") << int(LayoutFileCheck::Problem::None);
        QTest::newRow("GBK") << toGbk("; 旧版\n[view]\nzdHKR.v=1\n") << int(LayoutFileCheck::Problem::None);
        QTest::newRow("missing") << QByteArray() << int(LayoutFileCheck::Problem::NotLaidOut);
        QTest::newRow("empty") << QByteArray(" \r\n") << int(LayoutFileCheck::Problem::NotLaidOut);
        // The length is given explicitly because the bytes contain a NUL, which would otherwise
        // end the literal after six bytes. 23 covers the whole text.
        QTest::newRow("binary") << QByteArray("PK\x03\x04\x00\x01[view]\nzdHKR.x=1\n", 23)
                                << int(LayoutFileCheck::Problem::Damaged);
        QTest::newRow("text, no sections") << QByteArray("zdHKR.x=1\nzdHKR.v=1\n") << int(LayoutFileCheck::Problem::Damaged);
        QTest::newRow("foreign sections") << QByteArray("[Desktop Entry]\nName=x\n") << int(LayoutFileCheck::Problem::Damaged);
        QTest::newRow("sections without keys") << QByteArray("[view]\n[config]\n") << int(LayoutFileCheck::Problem::Damaged);
    }
    void layoutFileCheck()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, problem);
        test::TempProgramFolder tmp;
        const QString path = tmp.path("config/kdd9.ini");
        // Only the null QByteArray of the "missing" row skips writing the file. The blank row is
        // not null, so it is written.
        if (!bytes.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const LayoutFileCheck check = checkLayoutFile(path);
        QCOMPARE(int(check.problem), problem);
        // Only a damaged file gets a message, naming its path and 已损坏. A file not laid out gets
        // none.
        if (problem == int(LayoutFileCheck::Problem::Damaged))
            QVERIFY(check.message().contains(path) && check.message().contains(QStringLiteral("已损坏")));
        else
            QCOMPARE(check.message(), QString());
    }
};

// The tests create no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestTemplateStore)
#include "tst_templatestore.moc"
