// Address recognition: the normalisation pass, the extraction pass and the
// address province rule. The expected fields of the pasted orders below were
// worked out by hand, step by step, from the pipeline's rules.

#include "core/recognition/AddressRecognizer.h"
#include "core/recognition/ReplacementPairs.h"
#include "core/storage/Database.h"

#include "TestSupport.h"

#include <QTest>

using namespace kdd;
using F = RecognizedFieldId;

namespace {

// Tests AddressRecognizer in two passes. normalize rewrites pasted text using built-in clean-up
// and then the caller's replacement pairs. Extraction fills ten fields, each with a list of
// candidates and one chosen text. It also tests the static helpers applyAddressProvinceRule and
// withMemoLineBreaks, and loadReplacementPairs, which reads pairs from a Database. Every slot
// shares one recognizer, either directly or through recognize(), which reorders the arguments so
// that the pairs come before the options. Any text that is not blank comes back framed by "\n\r"
// at both ends. These brackets map full-width parentheses to ASCII.
const QList<ReplacementPair> kFullWidthBrackets = {{QStringLiteral("（"), QStringLiteral("(")},
                                                   {QStringLiteral("）"), QStringLiteral(")")}};

// The ten texts in field order: unit, contact, telephone, mobile, country,
// province, city, town, address, postcode.
QStringList texts(const RecognitionResult &r)
{
    QStringList list;
    // Depends on RecognizedFieldId values 0 to count−1 following the field order above, so that
    // the lists line up with the column note on the pastedOrders rows.
    for (int i = 0; i < kRecognizedFieldCount; ++i)
        list << r.text(RecognizedFieldId(i));
    return list;
}

} // namespace

class TestAddressRecognizer : public QObject
{
    Q_OBJECT

private:
    AddressRecognizer m_recognizer;

    // Callers may leave out the options and pairs. The recognizer itself takes the pairs before
    // the options.
    RecognitionResult recognize(const QString &text, const ExtractionOptions &options = {},
                                const QList<ReplacementPair> &pairs = {}) const
    {
        return m_recognizer.recognize(text, pairs, options);
    }

private slots:
    void normalizeBlankTextIsLeftUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        // A null QString and a text made only of whitespace and line breaks.
        QTest::newRow("blanks and empty lines") << QStringLiteral(" \r\n\t\r\n  ");
    }

    void normalizeBlankTextIsLeftUnchanged()
    {
        QFETCH(QString, text);
        // Blank text gets no "\n\r" framing and is returned exactly as given.
        QCOMPARE(m_recognizer.normalize(text, kFullWidthBrackets), text);
        const RecognitionResult r = m_recognizer.recognize(text, {}, {});
        QCOMPARE(r.normalizedText, text);
        // Every field comes back empty and with no candidates.
        for (const RecognizedField &f : r.fields) {
            QVERIFY(f.text.isEmpty());
            QVERIFY(f.candidates.isEmpty());
        }
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        // Empty and blank lines between text are removed while CRLF is kept. The trailing " " line
        // stays, and the result is framed by "\n\r".
        QTest::newRow("blank lines go, the last line stays")
            << QStringLiteral("a\r\n \r\n\r\nb\r\n ") << QStringLiteral("\n\ra\r\nb\r\n \n\r");
        // Online-status markers become commas, and the ideographic space and runs of blanks shrink
        // to one blank. Full-width － and ： become ASCII, a full-width comma and blanks next to a
        // comma collapse to ",", and full-width digits are left as they are.
        QTest::newRow("online markers, full-width signs, blanks")
            << QStringLiteral("张三旺旺在线李四旺旺离线王五手机在线\u3000０５７１－８：   x ， y ,z")
            << QStringLiteral("\n\r张三,李四,王五,０５７１-８: x,y,z\n\r");
        // Bare labels gain ":". In this example 地址 also starts a new line with "\r\n" in front,
        // while 联系人 does not.
        QTest::newRow("labels get a colon once")
            << QStringLiteral("姓名张三 联系人李四 地址杭州") << QStringLiteral("\n\r姓名:张三 联系人:李四 \r\n地址:杭州\n\r");
        // Compound labels such as 收件姓名 and 发货地址 get no colon, but 地址: still starts a new line.
        QTest::newRow("labels with a colon are left alone")
            << QStringLiteral("姓名:张三 收件姓名 地址:杭州 发货地址") << QStringLiteral("\n\r姓名:张三 收件姓名 \r\n地址:杭州 发货地址\n\r");
        QTest::newRow("地区 label renamed")
            << QStringLiteral("所在地区：浙江") << QStringLiteral("\n\r所在区域:浙江\n\r");
        // The first 地址 already starts a line, so it gets no break, and neither does the second;
        // both 电话 labels do get one.
        QTest::newRow("no line break before labels already on their own line")
            << QStringLiteral("x\r\n地址:a 地址:b 电话:1 电话:2")
            << QStringLiteral("\n\rx\r\n地址:a 地址:b \r\n电话:1 \r\n电话:2\n\r");
    }

    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QCOMPARE(m_recognizer.normalize(text, {}), normalized);
    }

    // The full-width colon is already ":" when the pairs run, so "收货地址:" matches. The pairs run in
    // list order, so A becomes B and then C. The empty find and the self-replacement change
    // nothing.
    void replacementPairsApplyInOrderAfterBuiltInCleanUp()
    {
        // The pairs see ":" already (built-in step) and may chain; an empty
        // find text changes nothing.
        const QList<ReplacementPair> pairs = {{QStringLiteral("收货地址:"), QStringLiteral("地址:")},
                                              {QString(), QStringLiteral("x")},
                                              {QStringLiteral("地址:"), QStringLiteral("地址:")},
                                              {QStringLiteral("A"), QStringLiteral("B")},
                                              {QStringLiteral("B"), QStringLiteral("C")}};
        QCOMPARE(m_recognizer.normalize(QStringLiteral("收货地址：杭州A"), pairs),
                 QStringLiteral("\n\r\r\n地址:杭州C\n\r"));
    }

    void pastedOrders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        // contain sets containProvinceCity, previousName is the name from an earlier pass, and
        // brackets applies kFullWidthBrackets before extraction.
        QTest::addColumn<bool>("contain");
        QTest::addColumn<QString>("previousName");
        QTest::addColumn<bool>("brackets");
        QTest::addColumn<QStringList>("fields");

        const QString taobao = kSourceTaobao;
        //                                     unit contact telephone mobile country province city town address postcode
        QTest::newRow("one line, full-width punctuation")
            << QStringLiteral("收货地址：张三，0571-88886666，13812345678，浙江省 杭州市 西湖区 文三路100号，310000")
            << taobao << false << QString() << false
            << QStringList{"", "张三", "0571-88886666", "13812345678", "", "浙江省", "杭州市", "西湖区", "文三路100号", "310000"};
        // The address gets the province and city in front, and the town keeps its place after a
        // blank.
        QTest::newRow("one line, with 含省市")
            << QStringLiteral("收货地址：张三，0571-88886666，13812345678，浙江省 杭州市 西湖区 文三路100号，310000")
            << taobao << true << QString() << false
            << QStringList{"", "张三", "0571-88886666", "13812345678", "", "浙江省", "杭州市", "西湖区",
                           "浙江省杭州市 西湖区 文三路100号", "310000"};
        QTest::newRow("labelled lines")
            << QStringLiteral("公司:杭州明远贸易有限公司\r\n姓名:王小明\r\n电话:0571-87654321\r\n手机:13900001111\r\n"
                              "国家:中国\r\n省:浙江\r\n市:杭州市\r\n地址:滨江区江南大道588号\r\n邮编:310052")
            << taobao << false << QString() << false
            << QStringList{"杭州明远贸易有限公司", "王小明", "0571-87654321", "13900001111", "中国", "浙江", "杭州市",
                           "滨江区", "江南大道588号", "310052"};
        QTest::newRow("labelled lines, 含省市 puts the missing parts in front")
            << QStringLiteral("公司:杭州明远贸易有限公司\r\n姓名:王小明\r\n电话:0571-87654321\r\n手机:13900001111\r\n"
                              "国家:中国\r\n省:浙江\r\n市:杭州市\r\n地址:滨江区江南大道588号\r\n邮编:310052")
            << taobao << true << QString() << false
            << QStringList{"杭州明远贸易有限公司", "王小明", "0571-87654321", "13900001111", "中国", "浙江", "杭州市",
                           "滨江区", "浙江杭州市滨江区江南大道588号", "310052"};
        // The province text is the short 上海 while the city keeps 市. The address keeps the name and
        // is left with blanks where the mobile, city and town were taken out, and the postcode
        // stays in it.
        QTest::newRow("blank-separated, 上海市")
            << QStringLiteral("李娜 13612345678 上海市 浦东新区 张江路88弄5号 201203")
            << taobao << false << QString() << false
            << QStringList{"", "李娜", "", "13612345678", "", "上海", "上海市", "浦东新区",
                           "李娜    张江路88弄5号 201203", "201203"};
        // With previousName equal to the contact, the name no longer starts the address.
        QTest::newRow("blank-separated, name left from the previous pass")
            << QStringLiteral("李娜 13612345678 上海市 浦东新区 张江路88弄5号 201203")
            << taobao << false << QStringLiteral("李娜") << false
            << QStringList{"", "李娜", "", "13612345678", "", "上海", "上海市", "浦东新区", "张江路88弄5号 201203",
                           "201203"};
        // The long form of the province, 广西壮族自治区, is shortened to 广西 in the text.
        QTest::newRow("收货人 label, autonomous region")
            << QStringLiteral("收货人：陈建国，手机：13577889900，地址：广西壮族自治区 南宁市 青秀区 民族大道100号，530022")
            << taobao << false << QString() << false
            << QStringList{"", "陈建国", "", "13577889900", "", "广西", "南宁市", "青秀区", "民族大道100号", "530022"};
        // Thanks to the bracket pairs, （518057） reaches extraction as (518057), and the postcode
        // comes out without brackets. The heading line feeds no field.
        QTest::newRow("shop sample with heading line")
            << QStringLiteral("淘宝新格式（商城地址格式、发货管理地址格式也支持哦）:\r\n\r\n收货地址:赵磊，0755-26881234，"
                              "13688889999，广东省 深圳市 南山区 科技园科苑路15号讯美科技广场3栋12楼，（518057）")
            << taobao << false << QString() << true
            << QStringList{"", "赵磊", "0755-26881234", "13688889999", "", "广东省", "深圳市", "南山区",
                           "科技园科苑路15号讯美科技广场3栋12楼", "518057"};
        // The postcode is read from inside the brackets, yet the bracketed part stays in the
        // address.
        QTest::newRow("拍拍 line")
            << QStringLiteral("刘洋 北京 北京市 朝阳区 建国路88号SOHO现代城2号楼1501室 (100022) 13511112222 010-65661234")
            << kSourcePaipai << false << QString() << false
            << QStringList{"", "刘洋", "010-65661234", "13511112222", "", "北京", "北京市", "朝阳区",
                           "刘洋   建国路88号SOHO现代城2号楼1501室 (100022)", "100022"};
        QTest::newRow("电话: label only")
            << QStringLiteral("张伟 电话:0571-88886666 杭州市西湖区文三路100号")
            << taobao << false << QString() << false
            << QStringList{"", "张伟", "0571-88886666", "", "", "", "杭州市", "西湖区", "文三路100号", ""};
        QTest::newRow("two mobile numbers")
            << QStringLiteral("孙丽 13800001111 13900002222 江苏省南京市鼓楼区中山路1号")
            << taobao << false << QString() << false
            << QStringList{"", "孙丽", "13800001111", "13800001111", "", "江苏省", "南京市", "鼓楼区",
                           "380000111113900002222 中山路1号", ""};
        QTest::newRow("hospital with 联系人")
            << QStringLiteral("单位:南京市鼓楼医院\r\n联系人:周强\r\n电话:025-83106666\r\n地址:江苏省南京市鼓楼区中山路321号")
            << taobao << false << QString() << false
            << QStringList{"南京市鼓楼医院", "周强", "025-83106666", "", "", "江苏省", "南京市", "鼓楼区", "中山路321号", ""};
        // No labels here: the address is found by its shape, the city stays empty, and the last
        // ",430000" becomes the postcode.
        QTest::newRow("address by shape, final comma dropped")
            << QStringLiteral("韩梅 13612340000 湖北武汉江汉区新华下,430000")
            << taobao << false << QString() << false
            << QStringList{"", "韩梅", "", "13612340000", "", "湖北", "", "武汉江汉区", "新华下", "430000"};
    }

    void pastedOrders()
    {
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(bool, contain);
        QFETCH(QString, previousName);
        QFETCH(bool, brackets);
        QFETCH(QStringList, fields);
        ExtractionOptions options;
        options.source = source;
        options.containProvinceCity = contain;
        options.previousName = previousName;
        // Without brackets, no pairs are applied at all.
        const RecognitionResult r = recognize(text, options, brackets ? kFullWidthBrackets : QList<ReplacementPair>());
        QCOMPARE(texts(r), fields);
    }

    void candidatesBehindTheChosenTexts()
    {
        // 江省 (浙江省 followed by a blank) is not a name.
        const RecognitionResult one = recognize(
            QStringLiteral("收货地址：张三，0571-88886666，13812345678，浙江省 杭州市 西湖区 文三路100号，310000"));
        // Duplicate candidates are kept as found.
        QCOMPARE(one.field(F::Contact).candidates, (QStringList{QStringLiteral("张三"), QStringLiteral("张三")}));

        // The long form of the province stays a candidate; the text is short.
        const RecognitionResult guangxi = recognize(
            QStringLiteral("收货人：陈建国，手机：13577889900，地址：广西壮族自治区 南宁市 青秀区 民族大道100号，530022"));
        QCOMPARE(guangxi.field(F::Province).candidates, QStringList{QStringLiteral("广西壮族自治区")});
        // 壮族自治区 looked like a district and was dropped.
        QCOMPARE(guangxi.field(F::Town).candidates, QStringList{QStringLiteral("青秀区")});
        // The chosen text is not always the first candidate: the text is 陈建国, while the first
        // candidate still holds "手机:".
        QCOMPARE(guangxi.field(F::Contact).candidates,
                 (QStringList{QStringLiteral("陈建国手机:"), QStringLiteral("陈建国")}));

        // 上海 comes from the third province pattern, 上海市 from the third city pattern.
        const RecognitionResult shanghai = recognize(QStringLiteral("李娜 13612345678 上海市 浦东新区 张江路88弄5号 201203"));
        QCOMPARE(shanghai.field(F::Province).candidates, QStringList{QStringLiteral("上海")});
        QCOMPARE(shanghai.field(F::City).candidates, QStringList{QStringLiteral("上海市")});

        // Two mobile numbers: both offered, the first shown, neither blanked,
        // so the telephone patterns find them too.
        const RecognitionResult two = recognize(QStringLiteral("孙丽 13800001111 13900002222 江苏省南京市鼓楼区中山路1号"));
        const QStringList both{QStringLiteral("13800001111"), QStringLiteral("13900002222")};
        // The same two numbers appear, in the same order, as both mobile and telephone candidates.
        QCOMPARE(two.field(F::Mobile).candidates, both);
        QCOMPARE(two.field(F::Telephone).candidates, both);
    }

    void paipaiAddsAddressCandidatesBetweenBlanks()
    {
        const QString text = QStringLiteral("刘洋 北京 北京市 朝阳区 建国路88号SOHO现代城2号楼1501室 (100022) 13511112222 010-65661234");
        const QString whole = QStringLiteral("刘洋 北京 北京市 朝阳区 建国路88号SOHO现代城2号楼1501室 (100022)");
        ExtractionOptions paipai;
        paipai.source = kSourcePaipai;
        // Only the kSourcePaipai source adds a second candidate, the span between blanks without
        // the leading name and the bracketed postcode.
        QCOMPARE(recognize(text, paipai).field(F::Address).candidates,
                 (QStringList{whole, QStringLiteral("北京 北京市 朝阳区 建国路88号SOHO现代城2号楼1501室")}));
        for (const QString &other : {kSourceTaobao, kSourceEachNet, kSourceOther}) {
            ExtractionOptions options;
            options.source = other;
            const RecognitionResult r = recognize(text, options);
            QCOMPARE(r.field(F::Address).candidates, QStringList{whole});
            // The text is the same for every other source: the name, the gaps left behind and the
            // postcode in brackets.
            QCOMPARE(r.text(F::Address), QStringLiteral("刘洋   建国路88号SOHO现代城2号楼1501室 (100022)"));
        }
    }

    void telephoneLosesItsDelimiters()
    {
        // The fourth telephone pattern takes the commas around the number.
        const RecognitionResult r = recognize(QStringLiteral("吴军,87654321,13512345678"));
        // "吴军,87654321,13512345678": the candidate is just the digits, with neither comma.
        QCOMPARE(r.field(F::Telephone).candidates, QStringList{QStringLiteral("87654321")});
        QCOMPARE(r.text(F::Telephone), QStringLiteral("87654321"));
        QCOMPARE(r.text(F::Mobile), QStringLiteral("13512345678"));
    }

    void townDropsWhatOnlyLooksLikeADistrict_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("towns");
        // Names ending in 区 such as 工业园区, 风景区, 工业区, 小区 and 名胜区 are dropped; real districts such as
        // 南山区 remain.
        QTest::newRow("工业园区 dropped, 南山区 kept")
            << QStringLiteral("x 工业园区 南山区 y") << QStringList{QStringLiteral("南山区")};
        QTest::newRow("风景区, 工业区 and 小区 dropped")
            << QStringLiteral("x 风景区 工业区 阳光小区 宝安区 y") << QStringList{QStringLiteral("宝安区")};
        QTest::newRow("nothing left empties the town")
            << QStringLiteral("x 名胜区 y") << QStringList();
    }

    void townDropsWhatOnlyLooksLikeADistrict()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, towns);
        const RecognitionResult r = recognize(text);
        QCOMPARE(r.field(F::Town).candidates, towns);
        // value(0) on an empty list gives an empty QString, so the town text is then empty.
        QCOMPARE(r.text(F::Town), towns.value(0));
    }

    void addressProvinceRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("town");
        QTest::addColumn<bool>("contain");
        QTest::addColumn<QString>("result");
        // 上海市 and 浦东新区 are both taken out, and no single 市 is left behind.
        QTest::newRow("municipality: no stray 市")
            << QStringLiteral("上海市浦东新区张江路88号") << QStringLiteral("上海") << QStringLiteral("上海市")
            << QStringLiteral("浦东新区") << false << QStringLiteral("张江路88号");
        QTest::newRow("leading commas go")
            << QStringLiteral("杭州市,,文三路100号") << QStringLiteral("浙江") << QStringLiteral("杭州市") << QString()
            << false << QStringLiteral("文三路100号");
        // Only the first 西湖区 is removed, so "西湖区西湖区路1号" becomes "西湖区路1号".
        QTest::newRow("only the first occurrence")
            << QStringLiteral("西湖区西湖区路1号") << QString() << QString() << QStringLiteral("西湖区") << false
            << QStringLiteral("西湖区路1号");
        // The province and town, which are absent, are put in front; the city, which is already
        // there, stays in place with its blanks.
        QTest::newRow("含省市 adds what is missing")
            << QStringLiteral(" 杭州市 文三路") << QStringLiteral("浙江省") << QStringLiteral("杭州市")
            << QStringLiteral("西湖区") << true << QStringLiteral("浙江省西湖区 杭州市 文三路");
        // With all three already present, the address is left unchanged.
        QTest::newRow("含省市 with everything there")
            << QStringLiteral("浙江省杭州市西湖区文三路") << QStringLiteral("浙江省") << QStringLiteral("杭州市")
            << QStringLiteral("西湖区") << true << QStringLiteral("浙江省杭州市西湖区文三路");
    }

    void addressProvinceRule()
    {
        QFETCH(QString, address);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, town);
        QFETCH(bool, contain);
        QFETCH(QString, result);
        QCOMPARE(AddressRecognizer::applyAddressProvinceRule(address, province, city, town, contain), result);
    }

    void brokenEmojiReadsAsReplacementCharacter()
    {
        // Half of a surrogate pair would make every pattern search fail.
        const QString order = QStringLiteral("收货地址：张三，0571-88886666，13812345678，浙江省 杭州市 西湖区 文三路100号，310000");
        // 0xD83D is a lone high surrogate with no low half after it.
        const QString broken = order + QChar(0xD83D) + QStringLiteral(" 谢谢");
        const QString replaced = order + QChar(QChar::ReplacementCharacter) + QStringLiteral(" 谢谢");
        const RecognitionResult r = recognize(broken);
        // The broken text must give the same ten fields as the same text with U+FFFD in place of
        // the surrogate.
        QCOMPARE(texts(r), texts(recognize(replaced)));
        QCOMPARE(r.text(F::Contact), QStringLiteral("张三"));
        QVERIFY(!r.normalizedText.contains(QChar(0xD83D)));
        // extract on the raw broken text, without normalize, must still find the mobile number.
        QVERIFY(!m_recognizer.extract(broken, {}).text(F::Mobile).isEmpty());
    }

    void memoLineBreaks()
    {
        // LF, CRLF and lone CR all become CRLF, and an existing CRLF is not doubled.
        QCOMPARE(AddressRecognizer::withMemoLineBreaks(QStringLiteral("a\nb\r\nc\rd")),
                 QStringLiteral("a\r\nb\r\nc\r\nd"));
    }

    void replacementPairsComeFromTheDatabaseInStoredOrder()
    {
        test::TempProgramFolder folder;
        Database db(folder.folder(), QStringLiteral("tst_addressrecognizer"));
        const QString sql = QStringLiteral("insert into DMTable2 (类型,一级代码,二级代码) values(?,?,?)");
        // Clears the 其他字符 rows first so that rows left in the table cannot change the count.
        db.execCommand(QStringLiteral("delete from DMTable2 where 类型=?"), {QStringLiteral("其他字符")});
        // Only 其他字符 rows become pairs, in the order they were inserted: 一级代码 is the find text and
        // 二级代码 the replacement. The 省市 row is skipped.
        db.execCommand(sql, {QStringLiteral("其他字符"), QStringLiteral("b"), QStringLiteral("2")});
        db.execCommand(sql, {QStringLiteral("省市"), QStringLiteral("浙江"), QStringLiteral("杭州市")});
        // The quote reaches the table unchanged because the values are bound as parameters.
        db.execCommand(sql, {QStringLiteral("其他字符"), QStringLiteral("a'"), QStringLiteral("1")});
        const QList<ReplacementPair> pairs = loadReplacementPairs(db);
        QCOMPARE(pairs.size(), 2);
        QCOMPARE(pairs.at(0).find, QStringLiteral("b"));
        QCOMPARE(pairs.at(0).replacement, QStringLiteral("2"));
        QCOMPARE(pairs.at(1).find, QStringLiteral("a'"));
        // The loaded pairs turn a' into 1 and b into 2, giving "12" inside the usual framing.
        QCOMPARE(m_recognizer.normalize(QStringLiteral("a'b"), pairs), QStringLiteral("\n\r12\n\r"));
    }
};

QTEST_GUILESS_MAIN(TestAddressRecognizer)
#include "tst_addressrecognizer.moc"
