// The reference rows of the delivered database: province and city pairs,
// address replacements, currencies and common code lists.
#include "TestSupport.h"
#include "core/storage/Database.h"

#include <QSet>
#include <QTest>

#include <memory>

using namespace kdd;

namespace {
// The provinces as address recognition names them (short forms); the city
// list is looked up by exactly this text.
const QStringList kProvinces = {
    "北京", "天津", "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "上海", "江苏", "浙江", "安徽",
    "福建", "江西", "山东", "河南", "湖北", "湖南", "广东", "广西", "海南", "重庆", "四川", "贵州",
    "云南", "西藏", "陕西", "甘肃", "青海", "宁夏", "新疆", "台湾", "香港", "澳门"};

QStringList column(const RowSet &rows, int col = 0)
{
    QStringList out;
    for (int r = 0; r < rows.recordCount(); ++r)
        out << rows.at(r, col).toString();
    return out;
}
} // namespace

class TestRefdataRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempProgramFolder> m_tmp;
    std::unique_ptr<Database> m_db;

private slots:
    void initTestCase()
    {
        m_tmp = std::make_unique<test::TempProgramFolder>();
        m_db = std::make_unique<Database>(m_tmp->folder(), "refdata");
    }

    void cleanupTestCase()
    {
        m_db.reset();
        m_tmp.reset();
    }

    void provincesAreTheThirtyFourShortNames()
    {
        const QStringList found = column(m_db->openQuery(
            "Select distinct 一级代码 from DMTable2 where 类型='省市' order by 一级代码"));
        QCOMPARE(found.size(), 34);
        QCOMPARE(QSet<QString>(found.begin(), found.end()),
                 QSet<QString>(kProvinces.begin(), kProvinces.end()));
    }

    void cityPairsAreCleanAndUnique()
    {
        QCOMPARE(m_db->scalar("select count(*) from DMTable2 where 类型='省市' and ("
                              "一级代码 is null or 二级代码 is null or trim(一级代码)='' or trim(二级代码)='' "
                              "or trim(一级代码)<>一级代码 or trim(二级代码)<>二级代码)").toInt(), 0);

        const RowSet dupPairs = m_db->openQuery(
            "select 一级代码, 二级代码 from DMTable2 where 类型='省市' "
            "group by 一级代码, 二级代码 having count(*)>1");
        QVERIFY2(dupPairs.isEmpty(), qPrintable(column(dupPairs, 1).join(' ')));

        // A city filed under two provinces is a copy-and-paste slip.
        const RowSet twice = m_db->openQuery(
            "select 二级代码 from DMTable2 where 类型='省市' group by 二级代码 having count(distinct 一级代码)>1");
        QVERIFY2(twice.isEmpty(), qPrintable(column(twice).join(' ')));

        // Recognition keeps a city by its ending; a province name or a typo
        // in the city column would never match.
        const QString endings = QStringLiteral("市区县盟州");
        const RowSet cities = m_db->openQuery("select 一级代码, 二级代码 from DMTable2 where 类型='省市'");
        QVERIFY(cities.recordCount() > 400);
        for (int r = 0; r < cities.recordCount(); ++r) {
            const QString city = cities.at(r, 1).toString();
            QVERIFY2(endings.contains(city.back()), qPrintable(cities.at(r, 0).toString() + "/" + city));
        }
    }

    void municipalitiesListTheirDistricts_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("district");
        QTest::newRow("北京") << "北京" << "海淀区";
        QTest::newRow("上海") << "上海" << "浦东新区";
        QTest::newRow("天津") << "天津" << "滨海新区";
        QTest::newRow("重庆") << "重庆" << "渝中区";
    }

    void municipalitiesListTheirDistricts()
    {
        QFETCH(QString, city);
        QFETCH(QString, district);
        const QStringList parts = column(m_db->openQuery(
            "Select  二级代码 from DMTable2 where 类型='省市' and rtrim(ltrim(一级代码))=? order by 一级代码", {city}));
        QVERIFY2(parts.size() >= 16, qPrintable(QString::number(parts.size())));
        QVERIFY(parts.contains(district));
        for (const QString &p : parts)
            QVERIFY2(p.endsWith(u'区') || p.endsWith(u'县'), qPrintable(p));
    }

    void renminbiListsFirstAndCodesFitTheWindow()
    {
        const RowSet coins = m_db->openQuery("Select 币种,缩写 From coins order by 顺序 desc");
        QVERIFY(coins.recordCount() >= 6);
        QCOMPARE(coins.text("币种"), QStringLiteral("人民币"));
        QCOMPARE(m_db->scalar("select count(*) from coins where 币种='人民币'").toInt(), 1);
        // Ties in 顺序 would make the list order depend on the engine.
        QCOMPARE(m_db->scalar("select count(distinct 顺序) from coins").toInt(), coins.recordCount());

        QSet<QString> names, codes;
        for (int r = 0; r < coins.recordCount(); ++r) {
            const QString name = coins.at(r, 0).toString();
            const QString code = coins.at(r, 1).toString();
            QVERIFY2(!name.isEmpty() && name.size() <= 8, qPrintable(name));
            QVERIFY2(code.size() >= 2 && code.size() <= 3, qPrintable(name));
            names << name;
            codes << code.toUpper();
        }
        QCOMPARE(names.size(), coins.recordCount());
        QCOMPARE(codes.size(), coins.recordCount());
    }

    void replacementsAreSafeToApplyInOrder()
    {
        const RowSet pairs = m_db->openQuery("select 一级代码,二级代码 from DMTable2 where 类型='其他字符'");
        QVERIFY(pairs.recordCount() >= 8);
        QList<QPair<QString, QString>> list;
        for (int r = 0; r < pairs.recordCount(); ++r) {
            const QString find = pairs.at(r, 0).toString();
            const QString repl = pairs.at(r, 1).toString();
            // An empty find text would insert the replacement between every character.
            QVERIFY2(!find.trimmed().isEmpty(), qPrintable(QString::number(r)));
            QVERIFY2(find != repl, qPrintable(find));
            // Town and district labels would turn into false town candidates.
            QVERIFY2(!repl.contains(QStringLiteral("区:")) && !repl.contains(QStringLiteral("镇:")),
                     qPrintable(repl));
            list.append({find, repl});
        }

        const auto apply = [&](QString t) {
            for (const auto &p : list)
                t.replace(p.first, p.second);
            return t;
        };
        // A replacement whose output a later row rewrites again would make the
        // result depend on row order; once applied, the text must be stable.
        const QString pasted = QStringLiteral(
            "收货地址:张三,（０７５５）８８８８８８８８,１３８００１３８０００,所在区域:广东省 深圳市 南山区；"
            "详细地址:科技园路１号３栋＃５０２（５１８０００）\r\n收件人:李四 联系电话:010-66668888");
        const QString once = apply(pasted);
        QCOMPARE(apply(once), once);
        QCOMPARE(once, QStringLiteral(
            "地址:张三,(0755)88888888,13800138000, 广东省 深圳市 南山区,"
            "地址:科技园路1号3栋#502(518000)\r\n收货人:李四 电话:010-66668888"));
    }

    void codeListsOfTheEntryWindow_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("value");
        QTest::newRow("目的站") << "目的站" << "广州市";
        QTest::newRow("始发站") << "始发站" << "深圳市";
        QTest::newRow("物品内容") << "物品内容" << "文件";
        QTest::newRow("备注") << "备注" << "请勿倒置";
        QTest::newRow("国家") << "国家" << "中国";
        QTest::newRow("发件人签名") << "发件人签名" << "店主";
    }

    void codeListsOfTheEntryWindow()
    {
        QFETCH(QString, list);
        QFETCH(QString, value);
        // The entry window's own statement, for a template that has no values of its own.
        const QStringList values = column(m_db->openQuery(
            "Select distinct DMvalue From DMTable Where DMname=? and (CheckTypeID=0 or CheckTypeID=?) order by DMvalue",
            {list, 987654}));
        QVERIFY(values.contains(value));
        QCOMPARE(m_db->scalar("select count(*) from DMTable where DMname=?", {list}).toInt(), values.size());
        for (const QString &v : values)
            QVERIFY2(!v.trimmed().isEmpty() && v.trimmed() == v && v.size() <= 200, qPrintable(v));
    }
};

QTEST_GUILESS_MAIN(TestRefdataRows)
#include "tst_refdata_rows.moc"
