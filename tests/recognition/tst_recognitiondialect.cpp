// The recognition patterns were written for a backtracking dialect with
// ASCII-only \w and \s, literal bars in brackets, case-sensitive global
// leftmost-greedy search. These cases pin that reading down, together with
// the one change made to every pattern (negated classes stop at line breaks)
// and the two search helpers every field goes through.

#include "core/recognition/AddressRecognizer.h"
#include "core/recognition/PatternSearch.h"

#include <QTest>

using namespace kdd;

// Each slot checks one part of the dialect. A slot ending in _data supplies the rows that QtTest
// feeds to the slot of the same name without that suffix.
class TestRecognitionDialect : public QObject
{
    Q_OBJECT

private slots:
    void everyPatternOfTheEngineCompiles()
    {
        // Any warning whose text contains "recognition pattern" fails the test. Building the
        // recognizer is therefore the whole check: a warning raised while it is constructed is a
        // failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("recognition pattern")));
        const AddressRecognizer recognizer;
        Q_UNUSED(recognizer);
    }

    void dialect_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("matches");

        // In "ab张三_9" the Chinese pair is not \w, so the run breaks into "ab" and "_9".
        QTest::newRow("\\w is ASCII only") << "\\w+" << QStringLiteral("ab张三_9") << QStringList{"ab", "_9"};
        QTest::newRow("Chinese is \\W") << "[\\W]{1,3}" << QStringLiteral("张三a") << QStringList{QStringLiteral("张三")};
        // U+3000 and U+00A0 count as white space in Unicode but not here. Only the tab, CR and LF
        // match.
        QTest::newRow("\\s is ASCII white space") << "\\s" << QStringLiteral("a\tb\u3000c\u00a0d\re\nf")
                                                  << QStringList{"\t", "\r", "\n"};
        QTest::newRow("bar in brackets is literal") << "[:|,]" << QStringLiteral("a|b:c,d") << QStringList{"|", ":", ","};
        QTest::newRow("bracket in brackets is literal") << "[:|[\\(]" << QStringLiteral("x[y(z:") << QStringList{"[", "(", ":"};
        QTest::newRow("case-sensitive") << "[a]" << QStringLiteral("aAa") << QStringList{"a", "a"};
        // Four digits are taken first, giving "1234". The rest gives "567" as a three-digit match.
        // "89" is too short to match.
        QTest::newRow("global, greedy, non-overlapping") << "[0-9]{3,4}" << QStringLiteral("1234567 89")
                                                         << QStringList{"1234", "567"};
        // The short first alternative wins at position 0, although the longer one would match the
        // whole text. The remainder, 壮族自治区, holds no further 广西.
        QTest::newRow("leftmost alternative first") << "([广][西]|[广][西][壮][族][自][治][区])"
                                                    << QStringLiteral("广西壮族自治区") << QStringList{QStringLiteral("广西")};
        // Without the rewrite, one match would run across the line break as "ab\r\ncd". With CR
        // and LF excluded, the match stops on each side of the break.
        QTest::newRow("negated class stops at CR and LF") << "[^,]{2,}" << QStringLiteral("ab\r\ncd,ef")
                                                          << QStringList{"ab", "cd", "ef"};
        // [\W] is not negated, so it is left alone. It takes the CR and LF after 张, giving three
        // characters in one match.
        QTest::newRow("plain class still spans lines") << "[\\W]{1,3}" << QStringLiteral("张\r\n") << QStringList{QStringLiteral("张\r\n")};
    }

    void dialect()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QStringList, matches);
        // compileRecognitionPattern applies the line-break rewrite, so every row is tested after
        // it. globalMatch then lists the non-overlapping matches from left to right.
        const QRegularExpression re = compileRecognitionPattern(pattern);
        QVERIFY2(re.isValid(), qPrintable(re.errorString()));
        QStringList found;
        for (auto it = re.globalMatch(text); it.hasNext();)
            found << it.next().captured(0);
        QCOMPARE(found, matches);
    }

    void lineBreaksExcludedOnlyFromNegatedClasses_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("compiled");
        // The rewrite is textual. \r\n is inserted right after [^, and the class keeps its own \n
        // as well.
        QTest::newRow("negated") << "[^ \\n]{2,15}" << "[^\\r\\n \\n]{2,15}";
        QTest::newRow("several") << "[^,:]{5,30}x([^,:]{2,30})" << "[^\\r\\n,:]{5,30}x([^\\r\\n,:]{2,30})";
        // A caret that is not first in the class is a literal, so nothing changes.
        QTest::newRow("caret not first") << "[:^]" << "[:^]";
        QTest::newRow("escaped bracket") << "\\[^a]" << "\\[^a]";
        // The [ inside the first class does not open another class, so only the later [^x] is
        // rewritten.
        QTest::newRow("bracket inside class") << "[:|[\\(][^x]" << "[:|[\\(][^\\r\\nx]";
        // An escaped ] does not end the class. The first class gets the insertion, and the scan
        // still finds [^b] after it.
        QTest::newRow("escaped close inside class") << "[^\\]a][^b]" << "[^\\r\\n\\]a][^\\r\\nb]";
    }

    void lineBreaksExcludedOnlyFromNegatedClasses()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, compiled);
        QCOMPARE(withLineBreaksExcluded(pattern), compiled);
    }

    void expressionFindTrimsSplitsAtFirstColonAndSkipsEmpty()
    {
        // The matches are "ab:cd:ef", "  ", "x", " " and ":". Each keeps what follows its first
        // colon, or its whole text when it has no colon, and is then trimmed.
        const QRegularExpression re = compileRecognitionPattern(QStringLiteral("[a-z:]+|[ ]+"));
        // "  " trims to nothing and is skipped; ":" leaves nothing after it.
        QCOMPARE(expressionFind(QStringLiteral("ab:cd:ef  x :"), re),
                 (QStringList{"cd:ef", "x"}));
        // No match gives an empty list, not a list holding an empty string.
        QCOMPARE(expressionFind(QStringLiteral("123"), re), QStringList());
    }

    void expressionFindUsesLastMatchOfSubPattern()
    {
        // Each city match, such as " 浙江省杭州市", is searched again with sub. Its sub-matches are "
        // 浙江" and "杭州市", and the last one is kept.
        const QRegularExpression city = compileRecognitionPattern(QStringLiteral("[ ][^ ]{2,16}[市]"));
        const QRegularExpression sub = compileRecognitionPattern(QStringLiteral("[^省]{1,}"));
        QCOMPARE(expressionFind(QStringLiteral(" 浙江省杭州市 江苏省南京市"), city, &sub),
                 (QStringList{QStringLiteral("杭州市"), QStringLiteral("南京市")}));
        // A value whose sub-search finds nothing is dropped.
        QCOMPARE(expressionFind(QStringLiteral(" 省省市"), city, &sub), QStringList{QStringLiteral("市")});
        // In " 省省市" the sub-search finds " " and then "市", so "市" is kept. With digits the
        // sub-search finds nothing, and the value is dropped.
        const QRegularExpression digits = compileRecognitionPattern(QStringLiteral("[0-9]+"));
        QCOMPARE(expressionFind(QStringLiteral(" 省省市"), city, &digits), QStringList());
    }

    void expressionFindOneGivesTrimmedLastMatch()
    {
        const QRegularExpression re = compileRecognitionPattern(QStringLiteral("[^市]{1,5}"));
        // "州" and "西湖区" both match, and the last one is returned.
        QCOMPARE(expressionFindOne(QStringLiteral("州市西湖区"), re), QStringLiteral("西湖区"));
        // The rewritten class still admits the tab. The match is therefore " a \t", trimmed to
        // "a".
        QCOMPARE(expressionFindOne(QStringLiteral("市 a \t"), re), QStringLiteral("a"));
        // With no match the result is a null string.
        QCOMPARE(expressionFindOne(QStringLiteral("市市"), re), QString());
    }
};

QTEST_GUILESS_MAIN(TestRecognitionDialect)
#include "tst_recognitiondialect.moc"
