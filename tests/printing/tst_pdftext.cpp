// Text copied out of a PDF the program printed is the text it printed: the
// faces behind the form fonts give every character a glyph of its own, so
// the PDF's text map cannot name a look-alike radical instead (舟 → ⾈).

#include "core/printing/PrintFonts.h"
#include "printer/QPrinterDevice.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kdd;

class TestPdfText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void copiedTextIsThePrintedText_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("bold");
        QTest::newRow("宋体") << QStringLiteral("宋体") << false;
        QTest::newRow("宋体, bold") << QStringLiteral("宋体") << true;
        QTest::newRow("黑体") << QStringLiteral("黑体") << false;
    }

    void copiedTextIsThePrintedText()
    {
        QFETCH(QString, face);
        QFETCH(bool, bold);
        // Characters that share their glyph with a radical in the Noto CJK
        // faces, and some that do not.
        const QStringList lines = {
            QStringLiteral("砚舟快递打印 小马车门长见"),
            QStringLiteral("鱼鸟人大口山一方食龙齐黄飞言走足身"),
            QStringLiteral("浙江省杭州市西湖区文三路100号 Tel:0571-88886666"),
        };
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("copy.pdf"));
        {
            QPrinterDevice device;
            device.setOutputPdfFile(pdf);
            device.beginDocument(QStringLiteral("copy"));
            PrintFont font{face, 12};
            font.bold = bold;
            device.selectFont(font);
            for (int i = 0; i < lines.size(); ++i)
                device.drawText(200, 200 + i * 200, lines.at(i));
            device.endDocument();
        }
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                      QStringLiteral("-")});
        QVERIFY2(pdftotext.waitForFinished(60000), "pdftotext did not run (poppler-utils)");
        QCOMPARE(pdftotext.exitCode(), 0);
        // Where pdftotext breaks lines and puts blanks is its own affair.
        const QRegularExpression space(QStringLiteral("\\s+"));
        const QString copied = QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(space);
        QCOMPARE(copied, lines.join(QString()).remove(space));
    }
};

QTEST_MAIN(TestPdfText)
#include "tst_pdftext.moc"
