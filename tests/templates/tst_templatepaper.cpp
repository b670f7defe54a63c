#include "TestSupport.h"
#include "core/templates/BillKinds.h"
#include "core/templates/TemplatePaper.h"
#include "core/util/IniFile.h"

#include <QFile>
#include <QTest>

using namespace kdd;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestTemplatePaper : public QObject
{
    Q_OBJECT

private slots:
    void readsTheSizeFromTheLayoutFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QSize>("size");   // invalid: unknown
        QTest::newRow("both") << QByteArray("[view]\nzdHKR.v=1\n[paper]\nwidth=2300\nheight=1270\n") << QSize(2300, 1270);
        QTest::newRow("any letter case, blanks") << QByteArray("[Paper]\r\nWIDTH= 2410 \r\nHeight=1270\r\n")
                                                 << QSize(2410, 1270);
        QTest::newRow("fed sideways") << QByteArray("[paper]\nwidth=1320\nheight=2400\n") << QSize(1320, 2400);
        QTest::newRow("no section") << QByteArray("[view]\nzdHKR.v=1\n") << QSize();
        QTest::newRow("height missing") << QByteArray("[paper]\nwidth=2300\n") << QSize();
        QTest::newRow("not a number") << QByteArray("[paper]\nwidth=23cm\nheight=1270\n") << QSize();
        QTest::newRow("too small") << QByteArray("[paper]\nwidth=199\nheight=1270\n") << QSize();
        QTest::newRow("too large") << QByteArray("[paper]\nwidth=2300\nheight=6001\n") << QSize();
        QTest::newRow("limits") << QByteArray("[paper]\nwidth=200\nheight=6000\n") << QSize(200, 6000);
    }

    void readsTheSizeFromTheLayoutFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QSize, size);
        test::TempProgramFolder tmp;
        writeFile(layoutIniPath(tmp.folder(), 1401), ini);
        const std::optional<QSize> read = TemplatePaper(tmp.folder(), 1401).size();
        QCOMPARE(read.has_value(), size.isValid());
        if (read)
            QCOMPARE(*read, size);
    }

    void storesTheSizeBesideTheLayout()
    {
        test::TempProgramFolder tmp;
        const QString path = layoutIniPath(tmp.folder(), 1402);
        // A layout without a paper size, as older ones are.
        QVERIFY(TemplatePaper(tmp.folder(), 1402).clear());
        QVERIFY(!TemplatePaper(tmp.folder(), 1402).size());
        const QString before = IniFile(path).text();
        QVERIFY(before.contains(QStringLiteral("zdHKR.x=")));

        TemplatePaper paper(tmp.folder(), 1402);
        QVERIFY(paper.setSize({2410, 1270}));
        QCOMPARE(*TemplatePaper(tmp.folder(), 1402).size(), QSize(2410, 1270));
        IniFile written(path);
        QCOMPARE(written.readString("paper", "width"), QStringLiteral("2410"));
        QCOMPARE(written.readString("paper", "height"), QStringLiteral("1270"));
        // The layout and the remembered options stay as they were.
        QVERIFY(written.text().startsWith(before.trimmed()));

        // Out of the limits: refused, nothing written.
        QVERIFY(!paper.setSize({100, 1270}));
        QVERIFY(!paper.setSize({2410, 0}));
        QCOMPARE(*paper.size(), QSize(2410, 1270));

        QVERIFY(paper.clear());
        QVERIFY(!paper.size());
        QCOMPARE(IniFile(path).text().trimmed(), before.trimmed());
    }

    void aTemplateWithoutLayoutGetsOne()
    {
        test::TempProgramFolder tmp;
        TemplatePaper paper(tmp.folder(), 1499);
        QVERIFY(!QFile::exists(paper.layoutFile()));
        QVERIFY(!paper.size());
        QVERIFY(paper.clear());
        QVERIFY(!QFile::exists(paper.layoutFile()));
        QVERIFY(paper.setSize({1000, 1500}));
        QCOMPARE(*TemplatePaper(tmp.folder(), 1499).size(), QSize(1000, 1500));
    }

    // Layouts from before the paper size take the delivered template's
    // size; a layout with a size of its own, and a template this folder
    // has no layout for, stay as they are.
    void olderLayoutsTakeTheDeliveredSize()
    {
        test::TempProgramFolder delivered;
        test::TempProgramFolder tmp;
        QVERIFY(TemplatePaper(delivered.folder(), 1402).setSize({2410, 1270}));
        QVERIFY(TemplatePaper(delivered.folder(), 1403).setSize({2300, 1300}));
        QVERIFY(TemplatePaper(delivered.folder(), 1404).setSize({2400, 1320}));
        QVERIFY(TemplatePaper(tmp.folder(), 1402).clear());
        const QString before1402 = IniFile(layoutIniPath(tmp.folder(), 1402)).text();
        QVERIFY(TemplatePaper(tmp.folder(), 1403).setSize({1000, 1000}));
        QFile::remove(layoutIniPath(tmp.folder(), 1404));

        QCOMPARE(TemplatePaper::fillMissingSizes(tmp.folder(), delivered.folder().runPath()), 1);
        QCOMPARE(*TemplatePaper(tmp.folder(), 1402).size(), QSize(2410, 1270));
        QVERIFY(IniFile(layoutIniPath(tmp.folder(), 1402)).text().startsWith(before1402.trimmed()));
        QCOMPARE(*TemplatePaper(tmp.folder(), 1403).size(), QSize(1000, 1000));
        QVERIFY(!QFile::exists(layoutIniPath(tmp.folder(), 1404)));
        // Once filled, nothing more to do.
        QCOMPARE(TemplatePaper::fillMissingSizes(tmp.folder(), delivered.folder().runPath()), 0);
    }
};

QTEST_GUILESS_MAIN(TestTemplatePaper)
#include "tst_templatepaper.moc"
