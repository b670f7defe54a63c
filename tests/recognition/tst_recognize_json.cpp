// The command line's JSON lines are written directly; they must be the bytes
// QJsonDocument writes for the same object.
#include "../../src/cli/RecognizeCommand.h"

#include <QJsonDocument>
#include <QTest>

using namespace kdd;
using kdd::cli::RecognizeCommand;

// Each row fills a whole result with awkward text. The hand-written line must equal, byte for
// byte, Qt's compact serialization of resultToJson for the same result.
class TestRecognizeJson : public QObject
{
    Q_OBJECT

private slots:
    void linesAreWhatQtWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("张三 13812345678 浙江省杭州市西湖区文三路100号");
        QTest::newRow("quotes and backslash") << QStringLiteral("\"引号\" C:\\路径\\ 'x'");
        // Covers the control range with its short escapes, such as \b and \f, together with DEL
        // just above it.
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc\rd\be\ff") + QChar(0x01) + QChar(0x1f)
                + QChar(0x7f);
        QTest::newRow("outside the plane") << QStringLiteral("𠀀记 𪚥 😀");
        // A high half and a low half with a normal character between them, so neither forms a
        // pair.
        QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("中") + QChar(0xDC00);
        QTest::newRow("line separators") << QStringLiteral("a") + QChar(0x2028) + QChar(0x2029) + QChar(0xFEFF);
        QTest::newRow("empty") << QString();
    }
    void linesAreWhatQtWrites()
    {
        QFETCH(QString, text);
        RecognitionResult r;
        r.normalizedText = text;
        // Odd fields carry the row text and even fields a numbered placeholder. Fields 0, 3, 6 and
        // so on also get three candidates, one of them empty, so one object mixes all these
        // shapes.
        for (int i = 0; i < kRecognizedFieldCount; ++i) {
            RecognizedField &f = r.field(RecognizedFieldId(i));
            f.text = i % 2 ? text : QStringLiteral("字段%1").arg(i);
            if (i % 3 == 0)
                f.candidates = {text, QStringLiteral("候选"), QString()};
        }
        QCOMPARE(RecognizeCommand::resultToJsonLine(r),
                 QJsonDocument(RecognizeCommand::resultToJson(r)).toJson(QJsonDocument::Compact));
    }

    // Whole runs: every line of the output is the object QJsonDocument
    // writes, a failed record still in Qt's own writing.
    void runsWriteWhatQtWrites()
    {
        // A command built from an empty argument list.
        const RecognizeCommand command({});
        const QStringList texts = {
            QStringLiteral("收货人: 张三\n手机号码: 13812345678\n所在地区: 浙江省 杭州市 西湖区\n详细地址: 文三路100号"),
            QStringLiteral("李四，0571-88886666，广东深圳市南山区科技园\"A\"座，518000")};
        QByteArray input;
        QByteArray expected;
        for (const QString &text : texts) {
            // Each input line is itself Qt's compact JSON, so newlines and quotes in the text
            // arrive escaped.
            const QByteArray line = QJsonDocument(QJsonObject{{QStringLiteral("text"), text}}).toJson(QJsonDocument::Compact);
            bool ok = false;
            // recognizeRecord yields the expected object for each line, followed by a newline. ok
            // must come back true for both sample texts.
            expected += QJsonDocument(command.recognizeRecord(line, &ok)).toJson(QJsonDocument::Compact) + '\n';
            QVERIFY(ok);
            input += line + '\n';
        }
        // The third line has no "text" key. Its error record quotes the key with escaped quotes
        // and gives the 1-based line number.
        input += "{\"no text\":1}\n";
        expected += "{\"error\":\"missing \\\"text\\\"\",\"line\":3}\n";
        QTextStream in(&input);
        QString written;
        QTextStream out(&written);
        // With one of the three lines failing, the run returns 1. The written text is compared as
        // UTF-8 bytes.
        QCOMPARE(command.runJsonLines(in, out), 1);
        QCOMPARE(written.toUtf8(), expected);
    }
};

QTEST_GUILESS_MAIN(TestRecognizeJson)
#include "tst_recognize_json.moc"
