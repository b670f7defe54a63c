// The reference data rules without windows: code lists per template and in
// common, province and city pairs, currencies and their order.

#include "TestSupport.h"
#include "core/refdata/CodeLists.h"
#include "core/refdata/Currencies.h"
#include "core/refdata/Regions.h"
#include "core/storage/Database.h"

#include <QTest>

using namespace kdd;

namespace {

// The 目的站 code list, one that CodeLists::isOffered accepts.
const QString Dest = QStringLiteral("目的站");
const int Sf = 1401;    // 快递单(顺丰速运)
const int Sto = 1402;   // 快递单(申通快递)

// Counts the rows that match template, list and value exactly. They are passed as bound
// parameters, so quotes in values need no escaping.
int rowsOf(Database &db, int templateId, const QString &list, const QString &value)
{
    return db.scalar("select count(*) from DMTable where CheckTypeID=? and DMname=? and DMvalue=?",
                     {templateId, list, value})
        .toInt();
}

} // namespace

class TestRefdataStore : public QObject
{
    Q_OBJECT

private slots:
    void templateChooser()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // Template 1403 is switched off and a blank-named template is switched on; neither may be
        // offered. The checks below rely on 1403 being 快递单(圆通速递).
        db.execCommand("update CKTypeTable set Visiable='停用' where CheckTypeID=1403");
        db.execCommand("insert into CKTypeTable (CheckTypeID, TypeName, Visiable) values (1499, '  ', '启用')");
        CodeLists lists(db);
        QStringList names;
        for (const TemplateChoice &t : lists.enabledTemplates())
            names << t.name;
        QVERIFY(names.contains(QStringLiteral("快递单(EMS)")));
        QVERIFY(!names.contains(QStringLiteral("快递单(圆通速递)")));   // not enabled
        QVERIFY(!names.contains(QStringLiteral("  ")));                // blank name
        // Names are trimmed before the lookup. The all-templates entry, a disabled template and an
        // unknown name each give 0.
        QCOMPARE(lists.templateIdByName(QStringLiteral(" 快递单(EMS) ")), 1404);
        QCOMPARE(lists.templateIdByName(CodeLists::AllTemplates), 0);
        QCOMPARE(lists.templateIdByName(QStringLiteral("快递单(圆通速递)")), 0);
        QVERIFY(!CodeLists::isOffered(QStringLiteral("主要银行全称")));
        QVERIFY(CodeLists::isOffered(Dest));
    }

    // A template sees its own values and the common ones, each once; only
    // its own values count as duplicates.
    void addOwnAndCommon_data()
    {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("rowsAfter");
        // 北京市 is in the delivered common list. A template still gets its own row for it, while
        // adding it to common again is refused.
        QTest::newRow("common text for a template") << Sf << "北京市" << int(CodeLists::AddResult::Added) << 1;
        QTest::newRow("common text again in common") << 0 << "北京市" << int(CodeLists::AddResult::AlreadyThere) << 1;
        QTest::newRow("new for a template") << Sf << "拉萨市" << int(CodeLists::AddResult::Added) << 1;
        QTest::newRow("new in common") << 0 << "拉萨市" << int(CodeLists::AddResult::Added) << 1;
        // Apostrophes must be stored and found as typed.
        QTest::newRow("apostrophe") << Sf << "O'Hare 'T3'" << int(CodeLists::AddResult::Added) << 1;
    }

    void addOwnAndCommon()
    {
        QFETCH(int, templateId);
        QFETCH(QString, value);
        QFETCH(int, expected);
        QFETCH(int, rowsAfter);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        CodeLists lists(db);
        QCOMPARE(int(lists.add(templateId, Dest, value)), expected);
        // Every row leaves exactly one matching row under the adding template.
        QCOMPARE(rowsOf(db, templateId, Dest, value), rowsAfter);
        // The template's list shows the value once, even when common holds it too.
        QCOMPARE(lists.values(templateId, Dest).count(value), 1);
        // Adding the same again is refused for that template.
        QCOMPARE(lists.add(templateId, Dest, value), CodeLists::AddResult::AlreadyThere);
        // Another template sees it only when it is common.
        QCOMPARE(lists.values(Sto, Dest).contains(value), templateId == 0 || value == QStringLiteral("北京市"));
    }

    // Changing a common value from a template copies it instead; the other
    // templates keep the common value.
    void changeOwnAndCommon_data()
    {
        QTest::addColumn<int>("ownerId");     // where the old value lives
        QTest::addColumn<int>("templateId");  // who changes it
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("oldStaysForTemplate");
        QTest::addColumn<bool>("otherSeesNew");
        // A template changing a common value gets the new value as its own row and still sees the
        // old common value. Sto keeps seeing only the old one.
        QTest::newRow("common from a template")
            << 0 << Sf << int(CodeLists::ChangeResult::CopiedForTemplate) << true << false;
        // Changing its own value replaces it, and Sto sees neither value.
        QTest::newRow("own value") << Sf << Sf << int(CodeLists::ChangeResult::Changed) << false << false;
        // Changing a value in common replaces it for other templates too, as Sto shows.
        QTest::newRow("common in common") << 0 << 0 << int(CodeLists::ChangeResult::Changed) << false << true;
    }

    void changeOwnAndCommon()
    {
        QFETCH(int, ownerId);
        QFETCH(int, templateId);
        QFETCH(int, expected);
        QFETCH(bool, oldStaysForTemplate);
        QFETCH(bool, otherSeesNew);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        CodeLists lists(db);
        // Both values carry apostrophes, so storage and lookup must keep them as typed.
        const QString oldValue = QStringLiteral("旧'站");
        const QString newValue = QStringLiteral("新'站");
        QCOMPARE(lists.add(ownerId, Dest, oldValue), CodeLists::AddResult::Added);
        QCOMPARE(int(lists.change(templateId, Dest, oldValue, newValue)), expected);
        const QStringList seen = lists.values(templateId, Dest);
        QVERIFY(seen.contains(newValue));
        QCOMPARE(seen.contains(oldValue), oldStaysForTemplate);
        // The new value always lands under the template that changed it.
        QCOMPARE(rowsOf(db, templateId, Dest, newValue), 1);
        QCOMPARE(lists.values(Sto, Dest).contains(newValue), otherSeesNew);
        // Sto sees the old value only while it remains common.
        QCOMPARE(lists.values(Sto, Dest).contains(oldValue), ownerId == 0 && !otherSeesNew);
    }

    // A common value seen from a template is not deleted, yet the delete
    // reports success: the template does not own it.
    void removeOwnAndCommon_data()
    {
        QTest::addColumn<int>("ownerId");
        QTest::addColumn<int>("templateId");
        QTest::addColumn<bool>("stillShown");
        // remove reports success, but the common row stays and the template still sees it.
        QTest::newRow("common from a template") << 0 << Sf << true;
        QTest::newRow("own value") << Sf << Sf << false;
        QTest::newRow("common in common") << 0 << 0 << false;
    }

    void removeOwnAndCommon()
    {
        QFETCH(int, ownerId);
        QFETCH(int, templateId);
        QFETCH(bool, stillShown);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        CodeLists lists(db);
        const QString value = QStringLiteral("It's 站");
        QCOMPARE(lists.add(ownerId, Dest, value), CodeLists::AddResult::Added);
        // remove returns true in every row, including the one where nothing is deleted.
        QVERIFY(lists.remove(templateId, Dest, value));
        QCOMPARE(lists.values(templateId, Dest).contains(value), stillShown);
        // The owner's row is gone, except where a template tried to remove a common value.
        QCOMPARE(rowsOf(db, ownerId, Dest, value), stillShown ? 1 : 0);
    }

    void listNamesOfATemplate()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        CodeLists lists(db);
        // A list name with an apostrophe, added under Sf only.
        QCOMPARE(lists.add(Sf, QStringLiteral("快递'帐号"), QStringLiteral("A'1")), CodeLists::AddResult::Added);
        QVERIFY(lists.listNames(Sf).contains(QStringLiteral("快递'帐号")));
        // Common list names are listed for Sf too, though Sf added nothing to 目的站.
        QVERIFY(lists.listNames(Sf).contains(Dest));                     // common
        QVERIFY(!lists.listNames(Sto).contains(QStringLiteral("快递'帐号")));
        // List names are compared trimmed, as stored names may carry blanks.
        db.execCommand("insert into DMTable (CheckTypeID, DMname, DMvalue) values (0, ' 国家 ', '日本')");
        QVERIFY(lists.values(0, QStringLiteral("国家")).contains(QStringLiteral("日本")));
    }

    void provinceCreatedByAddingACity()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        Regions regions(db);
        const QStringList before = regions.provinces();
        // 北京 is delivered. The new province appears only once a city is added to it.
        QVERIFY(before.contains(QStringLiteral("北京")));
        QVERIFY(!before.contains(QStringLiteral("新'省")));
        QCOMPARE(regions.addCity(QStringLiteral("新'省"), QStringLiteral("新'市")), Regions::AddResult::Added);
        QVERIFY(regions.provinces().contains(QStringLiteral("新'省")));
        QCOMPARE(regions.provinces().size(), before.size() + 1);
        // The province argument is trimmed, so " 新'省 " finds the new city.
        QCOMPARE(regions.cities(QStringLiteral(" 新'省 ")), QStringList{QStringLiteral("新'市")});
        // Adding the same pair again is refused.
        QCOMPARE(regions.addCity(QStringLiteral("新'省"), QStringLiteral("新'市")), Regions::AddResult::AlreadyThere);

        // Deleting its last city removes the province.
        QVERIFY(regions.deleteCity(QStringLiteral("新'省"), QStringLiteral("新'市")));
        // Deleting the only city returns the province list to what it was.
        QCOMPARE(regions.provinces(), before);
        // Nothing to delete still reports success.
        QVERIFY(regions.deleteCity(QStringLiteral("新'省"), QStringLiteral("新'市")));
        // An empty city name under a delivered province also reports success.
        QVERIFY(regions.deleteCity(QStringLiteral("广东"), QString()));
    }

    void renameCity_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("oldCity");
        QTest::addColumn<QString>("newCity");
        QTest::addColumn<bool>("renamed");
        // The rename needs the city's own province, and 韶关市 sits under 广东. Naming 广西, or naming an
        // unknown city, changes nothing and returns false.
        QTest::newRow("same province") << "广东" << "韶关市" << "韶'关" << true;
        QTest::newRow("other province typed") << "广西" << "韶关市" << "韶'关" << false;
        QTest::newRow("unknown city") << "广东" << "无此市" << "韶'关" << false;
    }

    void renameCity()
    {
        QFETCH(QString, province);
        QFETCH(QString, oldCity);
        QFETCH(QString, newCity);
        QFETCH(bool, renamed);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        Regions regions(db);
        QVERIFY(regions.cities(QStringLiteral("广东")).contains(QStringLiteral("韶关市")));
        QCOMPARE(regions.renameCity(province, oldCity, newCity), renamed);
        // Checked under 广东 whatever province was typed, so a failed rename leaves 韶关市 there.
        QCOMPARE(regions.cities(QStringLiteral("广东")).contains(newCity), renamed);
        QCOMPARE(regions.cities(QStringLiteral("广东")).contains(QStringLiteral("韶关市")), !renamed);
    }

    void citiesAreOnlyProvinceAndCityPairs()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // A replacement pair whose find text is a province name.
        db.execCommand("insert into DMTable2 (类型, 一级代码, 二级代码) values ('其他字符', '广东', '粤')");
        Regions regions(db);
        // cities reads only province and city pairs. 粤 from the '其他字符' row is absent, while 广州市 is
        // still listed.
        QVERIFY(!regions.cities(QStringLiteral("广东")).contains(QStringLiteral("粤")));
        QVERIFY(regions.cities(QStringLiteral("广东")).contains(QStringLiteral("广州市")));
    }

    void currencyLookups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // 人民币 and CNY are delivered. The apostrophe row is added first when it is missing.
        QTest::newRow("delivered") << "人民币" << "CNY";
        QTest::newRow("apostrophe") << "Côte d'Ivoire'franc" << "X'F";
    }

    void currencyLookups()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        Currencies currencies(db);
        // Adds only when the name is not yet known, so the delivered row is used as it stands.
        if (currencies.codeByName(name).isEmpty())
            QVERIFY(currencies.add(name, code));
        QCOMPARE(currencies.codeByName(name), code);
        QCOMPARE(currencies.nameByCode(code), name);
        // Lookups are exact. An extra letter finds nothing, and a code made of quotes matches no
        // row.
        QCOMPARE(currencies.codeByName(name + "x"), QString());
        QCOMPARE(currencies.nameByCode("' or ''='"), QString());
    }

    void currencyOrder()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        Currencies currencies(db);
        auto names = [&] {
            QStringList out;
            for (const Currency &c : currencies.list())
                out << c.name;
            return out;
        };
        const QStringList delivered = names();
        // 人民币 heads the delivered list.
        QCOMPARE(delivered.first(), QStringLiteral("人民币"));
        // Each add returns true and places the currency at the end.
        QVERIFY(currencies.add("A'1", "A1"));
        QVERIFY(currencies.add("B'2", "B2"));
        QCOMPARE(names(), (delivered + QStringList{"A'1", "B'2"}));   // new ones last, in added order

        // One step up puts B above the currencies still at weight 0.
        QVERIFY(currencies.moveUp("B'2"));
        // The last two are now B'2, then A'1.
        QCOMPARE(names().mid(delivered.size()), (QStringList{"B'2", "A'1"}));
        QVERIFY(currencies.moveDown("B'2"));
        // Two steps down take B'2 back past A'1 to the very end.
        QVERIFY(currencies.moveDown("B'2"));
        QCOMPARE(names().last(), QStringLiteral("B'2"));
        // A name that is not listed cannot move.
        QVERIFY(!currencies.moveUp("无此币种"));

        // Reset: every weight 0, so the order is the order of adding.
        QVERIFY(currencies.moveUp("A'1"));
        // resetOrder returns true after clearing the weight A'1 was just given. The query then
        // checks that no weight is left.
        QVERIFY(currencies.resetOrder());
        QCOMPARE(db.scalar("select count(*) from coins where 顺序<>0").toInt(), 0);
        QCOMPARE(names(), (delivered + QStringList{"A'1", "B'2"}));

        // changeCode finds the currency by name, and the new code keeps its apostrophe.
        QVERIFY(currencies.changeCode("A'1", "Z'9"));
        QCOMPARE(currencies.codeByName("A'1"), QStringLiteral("Z'9"));
        QVERIFY(!currencies.changeCode("无此币种", "N"));
        // A second remove of the same name returns false, as does changing the code of an unknown
        // name.
        QVERIFY(currencies.remove("A'1"));
        QVERIFY(!currencies.remove("A'1"));
        db.execCommand("delete from coins");
        // On an empty table resetOrder returns false.
        QVERIFY(!currencies.resetOrder());
    }

    void newCurrencyCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("expected");
        using C = Currencies::NewCheck;
        QTest::newRow("fine") << "Peso" << "MXN" << int(C::Ok);
        // Name and code are trimmed. Blanks alone count as empty, and " Dollar " or " USD" match
        // listed entries.
        QTest::newRow("empty name") << "  " << "MXN" << int(C::EmptyName);
        QTest::newRow("empty code") << "Peso" << " " << int(C::EmptyCode);
        QTest::newRow("name with blanks") << " Dollar " << "XXX" << int(C::NameExists);
        // Comparison is case-sensitive, so dollar and usd count as new.
        QTest::newRow("name in other case") << "dollar" << "XXX" << int(C::Ok);
        QTest::newRow("code exists") << "Peso" << " USD" << int(C::CodeExists);
        QTest::newRow("code in other case") << "Peso" << "usd" << int(C::Ok);
        // Apostrophes in both name and code are accepted.
        QTest::newRow("apostrophe") << "D'or" << "D'O" << int(C::Ok);
    }

    void newCurrencyCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(int, expected);
        const QList<Currency> listed{{"Dollar", "USD"}, {"Euro", "EUR"}};
        // A static check against two listed currencies, needing no database.
        QCOMPARE(int(Currencies::checkNew(listed, name, code)), expected);
    }
};

QTEST_GUILESS_MAIN(TestRefdataStore)
#include "tst_refdata_store.moc"
