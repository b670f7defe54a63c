// Form numbers: checking and counting the numbers pre-printed on a pad.

#include "core/templates/FormNumbering.h"

#include <QTest>

using namespace kdd;

class FormNumberingTest : public QObject
{
    Q_OBJECT

private slots:
    void s10CheckDigits_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        // Serial 47312482 with weights 8,6,4,2,3,5,9,7 sums to 200; 200 mod 11 = 2, and 11 - 2 = 9
        // is the written check digit.
        QTest::newRow("known EMS number") << "RA473124829CN" << true;
        // Serial 47312483 sums to 207; 207 mod 11 = 9, so its check digit is 2.
        QTest::newRow("its successor") << "RA473124832CN" << true;
        QTest::newRow("check 10 written 0") << "EE000000080CN" << true;
        QTest::newRow("check 11 written 5") << "EE000000005CN" << true;
        QTest::newRow("wrong check digit") << "RA473124828CN" << false;
        // Prefix and country letters must be upper case.
        QTest::newRow("lower-case letters") << "ra473124829cn" << false;
        QTest::newRow("seven digits") << "RA47312482CN" << false;
        QTest::newRow("blank inside") << "RA473124829 CN" << false;
        QTest::newRow("empty") << "" << false;
    }
    void s10CheckDigits()
    {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        const FormNumberRule rule(FormNumbering::S10);
        QCOMPARE(rule.isValid(number), valid);
    }

    void s10CheckDigitEdges()
    {
        // 1 × 7 = 7, and 11 - 7 = 4.
        QCOMPARE(FormNumberRule::s10CheckDigit("00000001"), 4);
        QCOMPARE(FormNumberRule::s10CheckDigit("00000008"), 0);   // 11 - 1 = 10 is written 0
        QCOMPARE(FormNumberRule::s10CheckDigit("00000000"), 5);   // 11 - 0 = 11 is written 5
        // The weights sum to 44, so 9 × 44 = 396, which is 0 mod 11, and 11 is written 5.
        QCOMPARE(FormNumberRule::s10CheckDigit("99999999"), 5);
        // Only exactly eight digits are accepted; anything else gives -1.
        QCOMPARE(FormNumberRule::s10CheckDigit("0000008"), -1);
        QCOMPARE(FormNumberRule::s10CheckDigit("0000000A"), -1);
    }

    void advancesByTheRule_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("number");
        QTest::addColumn<qint64>("steps");
        QTest::addColumn<QString>("expected");   // "" = refused
        const int plain = int(FormNumbering::Plain);
        const int s10 = int(FormNumbering::S10);
        // The eight-digit serial goes up by one and its check digit is worked out again (9 becomes
        // 2).
        QTest::newRow("S10 next") << s10 << "RA473124829CN" << qint64(1) << "RA473124832CN";
        QTest::newRow("S10 five on") << s10 << "RA473124829CN" << qint64(5) << "RA473124877CN";
        QTest::newRow("S10 same") << s10 << "RA473124829CN" << qint64(0) << "RA473124829CN";
        // The next serial would need nine digits, so the step is refused.
        QTest::newRow("S10 past 99999999 refused") << s10 << "EE999999995CN" << qint64(1) << "";
        QTest::newRow("plain 12 digits") << plain << "000123456789" << qint64(1) << "000123456790";
        // The carry stays within the digit run's width, keeping its leading zeros.
        QTest::newRow("plain leading zeros kept") << plain << "0099" << qint64(1) << "0100";
        QTest::newRow("plain letters around") << plain << "SF0009X" << qint64(2) << "SF0011X";
        // Only the last run of digits changes; the earlier "1" stays as it is.
        QTest::newRow("plain last digit run counts") << plain << "A1-0042" << qint64(1) << "A1-0043";
        QTest::newRow("plain runs out of digits") << plain << "999" << qint64(1) << "";
        // 22 digits exceed qint64, so the step has to be made on the digit text itself.
        QTest::newRow("plain longer than a machine integer")
            << plain << "9999999999999999999998" << qint64(1) << "9999999999999999999999";
        QTest::newRow("plain without digits") << plain << "ABC" << qint64(1) << "";
    }
    void advancesByTheRule()
    {
        QFETCH(int, rule);
        QFETCH(QString, number);
        QFETCH(qint64, steps);
        QFETCH(QString, expected);
        QString why;
        // On refusal, why receives the reason, and the test requires it to be non-empty.
        const auto next = FormNumberRule(FormNumbering(rule)).advance(number, steps, &why);
        if (expected.isEmpty()) {
            QVERIFY(!next);
            QVERIFY(!why.isEmpty());
        } else {
            QVERIFY2(next, qPrintable(why));
            QCOMPARE(*next, expected);
        }
    }

    void sequencesAndSpans()
    {
        const FormNumberRule s10(FormNumbering::S10);
        const QStringList three = s10.sequence("RA473124829CN", 3);
        QCOMPARE(three, QStringList({"RA473124829CN", "RA473124832CN", "RA473124846CN"}));
        for (const QString &n : three)
            QVERIFY(s10.isValid(n));
        // The span counts both ends: serials 47312482 to 47312487 make 6 forms.
        QCOMPARE(s10.span("RA473124829CN", "RA473124877CN"), std::optional<qint64>(6));
        // A reversed order, or a different prefix, gives no span.
        QCOMPARE(s10.span("RA473124877CN", "RA473124829CN"), std::nullopt);
        QCOMPARE(s10.span("RA473124829CN", "RB473124829CN"), std::nullopt);

        // A pad that runs out refuses the whole sequence, not just its end.
        QString why;
        // 997, 998, 999 and then 1000 would need four digits, so nothing is returned.
        QVERIFY(FormNumberRule(FormNumbering::Plain).sequence("997", 4, &why).isEmpty());
        QVERIFY(!why.isEmpty());
        // 9, 10 and 11 make 3, counting both ends as S10 does.
        QCOMPARE(FormNumberRule(FormNumbering::Plain).span("SF0009X", "SF0011X"), std::optional<qint64>(3));
        // Digit runs of different widths give no span.
        QCOMPARE(FormNumberRule(FormNumbering::Plain).span("SF0009X", "SF011X"), std::nullopt);
    }

    void typedNumbersAgainstThePad()
    {
        const FormNumberRule plain(FormNumbering::Plain);
        // An empty text means no problem; a number of the same width and letters as the pad's
        // number passes.
        QVERIFY(plain.problem("000123456790", "000123456789").isEmpty());
        QVERIFY(!plain.problem("123456790", "000123456789").isEmpty());   // width differs
        QVERIFY(!plain.problem("SF12", "ZT12").isEmpty());                 // letters differ
        QVERIFY(FormNumberRule(FormNumbering::None).problem("anything").isEmpty());
        // A rule's key converts back to the same rule, and an unknown key gives None.
        QCOMPARE(formNumberingFromKey(formNumberingKey(FormNumbering::S10)), FormNumbering::S10);
        QCOMPARE(formNumberingFromKey("nonsense"), FormNumbering::None);
    }
};

QTEST_GUILESS_MAIN(FormNumberingTest)
#include "tst_form_numbering.moc"
