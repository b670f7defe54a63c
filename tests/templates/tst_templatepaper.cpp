#include "TestSupport.h"
#include "core/storage/Database.h"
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
        QVERIFY(IniFile(path).eraseSection("paper"));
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

        // Cleared: no size, and the empty section marks it as cleared.
        QVERIFY(paper.clear());
        QVERIFY(!paper.size());
        QVERIFY(paper.hasSection());
        const IniFile cleared(path);
        QVERIFY(cleared.text().startsWith(before.trimmed()));
        QCOMPARE(cleared.values("paper"), (QList<QPair<QString, QString>>{{"width", ""}, {"height", ""}}));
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

    // Layouts of delivered forms from before the paper size take the
    // delivered size, found by the form's name and picture, not its number:
    // a form an import numbered as a delivered one had stays without a
    // size, a delivered form under another number gets its own, a size of
    // the seller's stays. A size the seller cleared is never filled again,
    // and a filled one only once.
    void deliveredFormsTakeTheirSizeOnce()
    {
        test::TempProgramFolder delivered;
        test::TempProgramFolder tmp;
        const ProgramFolder &own = tmp.folder();
        Database db(own, QStringLiteral("paper"));
        // 顺丰 (1401) and 申通 (1402): layouts of an older version.
        for (const int id : {1401, 1402})
            QVERIFY(IniFile(layoutIniPath(own, id)).eraseSection("paper"));
        // 圆通 (1403) was deleted and came back from a package as 1410.
        db.execCommand(QStringLiteral("update CKTypeTable set CheckTypeID=1410 where CheckTypeID=1403"));
        QVERIFY(QFile::rename(layoutIniPath(own, 1403), layoutIniPath(own, 1410)));
        QVERIFY(IniFile(layoutIniPath(own, 1410)).eraseSection("paper"));
        // EMS (1404) was deleted; an imported form got its number.
        db.execCommand(QStringLiteral("update CKTypeTable set TypeName='快递单(新快递)', ImgFile='kdd_new.jpg'"
                                      " where CheckTypeID=1404"));
        writeFile(own.imageFile(QStringLiteral("kdd_new.jpg")), "another picture");
        writeFile(layoutIniPath(own, 1404), "[view]\nzdHKR.x=1\n");
        // 申通's picture was replaced by another form's: not the delivered one.
        writeFile(own.imageFile(QStringLiteral("kdd_sto.jpg")), "another picture");

        QCOMPARE(TemplatePaper::fillMissingSizes(own, delivered.folder().runPath()), 2);
        QVERIFY(TemplatePaper(own, 1401).size() && TemplatePaper(own, 1410).size());
        QCOMPARE(*TemplatePaper(own, 1401).size(), *TemplatePaper(delivered.folder(), 1401).size());
        QCOMPARE(*TemplatePaper(own, 1410).size(), *TemplatePaper(delivered.folder(), 1403).size());
        QVERIFY(!TemplatePaper(own, 1402).size());
        QVERIFY(!TemplatePaper(own, 1404).size());
        QVERIFY(!TemplatePaper(own, 1404).hasSection());

        // Cleared in the preview: stays cleared at every later start.
        QVERIFY(TemplatePaper(own, 1401).clear());
        QCOMPARE(TemplatePaper::fillMissingSizes(own, delivered.folder().runPath()), 0);
        QVERIFY(!TemplatePaper(own, 1401).size());
        QCOMPARE(*TemplatePaper(own, 1410).size(), *TemplatePaper(delivered.folder(), 1403).size());
    }
};

QTEST_GUILESS_MAIN(TestTemplatePaper)
#include "tst_templatepaper.moc"
