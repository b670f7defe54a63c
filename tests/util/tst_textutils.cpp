/*
 * Data-driven Qt tests for the text helpers: amounts in capital digits, number and digit checks,
 * splitting, GBK byte length, lone-surrogate cleanup, blank trimming and the GBK round trip. Each
 * _data slot fills a table of named rows, and its partner slot fetches the columns by name and
 * compares one helper's result per row. A new case is therefore one more newRow, with its values
 * in the order addColumn declared the columns.
 */
#include "core/util/TextUtils.h"

#include <QTest>

using namespace kdd;

class TestTextUtils : public QObject
{
    Q_OBJECT

private slots:
    void amountToCapitals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // places is the number of whole digits, and the whole part is padded with 零 on the left to
        // that many; the format decides how many decimal digits follow. For example, 116.5 with
        // "0.00" becomes 116.50, then 00116 and 50, giving 零零壹壹陆伍零.
        QTest::newRow("two decimals") << "116.5" << 5 << "0.00" << QStringLiteral("零零壹壹陆伍零");
        QTest::newRow("whole, rounded up") << "12.6" << 3 << "0" << QStringLiteral("零壹叁");
        QTest::newRow("one decimal") << "3.14" << 4 << "0.0" << QStringLiteral("零零零叁壹");
        // A leading-point format counts like "0.0": 3.15 rounds to 3.2, which is padded to 03 and
        // 2.
        QTest::newRow(".0 is one decimal") << "3.15" << 2 << ".0" << QStringLiteral("零叁贰");
        QTest::newRow(".00 is two decimals") << "7" << 1 << ".00" << QStringLiteral("柒零零");
        // An unrecognised format gets two decimals: 8 with six places becomes 000008 and 00.
        QTest::newRow("unknown format") << "8" << 6 << "x" << QStringLiteral("零零零零零捌零零");
        // A zero amount gives a single 零 however many places are asked for. But 0.001 is not zero:
        // it rounds to 0.00 and prints the full seven 零.
        QTest::newRow("zero") << "0" << 5 << "0.00" << QStringLiteral("零");
        QTest::newRow("zero with point") << "0.0" << 3 << "0" << QStringLiteral("零");
        QTest::newRow("double zero") << "00" << 3 << "0" << QStringLiteral("零");
        QTest::newRow("tiny amount") << "0.001" << 5 << "0.00" << QStringLiteral("零零零零零零零");
        // An amount with more whole digits than places gives kAmountLimitMessage instead of a
        // cut-down text. So does one that rounding pushes over, as 99999.999 becomes 100000.00.
        QTest::newRow("too many digits") << "123456.78" << 5 << "0.00" << kAmountLimitMessage;
        QTest::newRow("rounding overflows") << "99999.999" << 5 << "0.00" << kAmountLimitMessage;
        // Halves round away from zero: 0.125 becomes 0.13, and 2.5 becomes 3.
        QTest::newRow("half away from zero") << "0.125" << 1 << "0.00" << QStringLiteral("零壹叁");
        QTest::newRow("half on whole") << "2.5" << 1 << "0" << QStringLiteral("叁");
        QTest::newRow("exact fit") << "99999" << 5 << "0" << QStringLiteral("玖玖玖玖玖");
        QTest::newRow("commas removed") << "1,234.5" << 5 << "0.0" << QStringLiteral("零壹贰叁肆伍");
        QTest::newRow("leading point") << ".5" << 2 << "0.0" << QStringLiteral("零零伍");
        QTest::newRow("leading zeros") << "0012" << 3 << "0" << QStringLiteral("零壹贰");
        // Text that does not parse as one amount gives an empty result.
        QTest::newRow("two points") << "1.2.3" << 3 << "0" << QString();
    }

    void amountToCapitals()
    {
        QFETCH(QString, amount);
        QFETCH(int, places);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(kdd::amountToCapitals(amount, places, format), expected);
    }

    void textTests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("digits");
        // isDigitsOnly holds only for ASCII 0–9, with no sign, blank, point or full-width digit.
        // isNumberText also lets points through, but not blanks, signs or letters.
        QTest::newRow("two points") << "1.2.3" << true << false;
        QTest::newRow("zero") << "0" << true << true;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("blanks") << "   " << false << false;
        QTest::newRow("leading blank") << " 12" << false << false;
        QTest::newRow("minus") << "-5" << false << false;
        QTest::newRow("leading zeros") << "007" << true << true;
        QTest::newRow("decimal") << "7.5" << true << false;
        QTest::newRow("letters") << "12a" << false << false;
        QTest::newRow("full-width digits") << QStringLiteral("１２") << false << false;
    }

    void textTests()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(bool, digits);
        QCOMPARE(isNumberText(text), number);
        QCOMPARE(isDigitsOnly(text), digits);
    }

    void splitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("pieces");
        // There is always one more piece than there are separators. Empty pieces are kept at
        // either end and between doubled separators, so an empty text gives one empty piece.
        QTest::newRow("trailing separator") << "a,b," << "," << QStringList{"a", "b", ""};
        QTest::newRow("no separator") << "abc" << "," << QStringList{"abc"};
        QTest::newRow("empty text") << "" << "," << QStringList{""};
        QTest::newRow("line marker") << QStringLiteral("北京##朝阳##") << "##"
                                     << QStringList{QStringLiteral("北京"), QStringLiteral("朝阳"), ""};
        QTest::newRow("leading and doubled") << ",,x" << "," << QStringList{"", "", "x"};
    }

    void splitText()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, pieces);
        QCOMPARE(kdd::splitText(text, separator), pieces);
    }

    void gbkLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        // Chinese and full-width characters count two bytes and ASCII counts one: 测试ABC is 2×2 + 3
        // = 7.
        QTest::newRow("mixed") << QStringLiteral("测试ABC") << 7;
        QTest::newRow("parentheses") << QStringLiteral("总费用(元)") << 10;
        QTest::newRow("full-width") << QStringLiteral("ａ，。") << 6;
        QTest::newRow("empty") << QString() << 0;
        // A character GBK cannot encode counts one, even an emoji held as two UTF-16 units, so a😀
        // is 2.
        QTest::newRow("not in GBK counts one") << QStringLiteral("a😀") << 2;
        // Latin-1 signs are two bytes in GBK even without Chinese around them.
        QTest::newRow("times sign") << QStringLiteral("×2") << 3;
        QTest::newRow("middle dot") << QStringLiteral("·") << 2;
    }

    void gbkLength()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(kdd::gbkLength(text), bytes);
    }

    void loneSurrogatesBecomeReplacementCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        // high and low are surrogate code units that together form the pair used in the first row.
        const QChar high(0xD83D), low(0xDE00), bad(QChar::ReplacementCharacter);
        QTest::newRow("whole pair kept") << QStringLiteral("a😀b") << QStringLiteral("a😀b");
        QTest::newRow("high alone") << QStringLiteral("张") + high + QStringLiteral("三")
                                    << QStringLiteral("张") + bad + QStringLiteral("三");
        QTest::newRow("low alone") << QString(low) + QLatin1Char('x') << QString(bad) + QLatin1Char('x');
        QTest::newRow("high at the end") << QStringLiteral("x") + high << QStringLiteral("x") + bad;
        // Only the first high is lone, because the second one pairs with the low that follows it.
        QTest::newRow("two highs, then a low") << QString(high) + high + low << QString(bad) + high + low;
    }

    void loneSurrogatesBecomeReplacementCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(withoutLoneSurrogates(text), cleaned);
    }

    void trimBlanksRemovesControlCharacters()
    {
        // Whitespace and control characters go at both ends, but the full-width ideographic space
        // stays.
        QCOMPARE(trimBlanks(QStringLiteral("\r\n\t 张三 \r\n")), QStringLiteral("张三"));
        QCOMPARE(trimBlanks(QStringLiteral("　全角　")), QStringLiteral("　全角　"));
    }

    void gbkRoundTrip()
    {
        const QString text = QStringLiteral("快递单(申通快递)");
        // Seven Chinese characters at two bytes each plus two ASCII parentheses at one byte each
        // make 16.
        QCOMPARE(toGbk(text).size(), 16);
        QCOMPARE(fromGbk(toGbk(text)), text);
    }
};

QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_textutils.moc"
