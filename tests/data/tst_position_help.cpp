#include "HelpPictures.h"
#include "core/printing/PrintFonts.h"

#include <QTest>

using namespace kdd;

// positionExp.jpg tells the seller what 距左 measures. The engine starts an
// item's text two average character widths right of its position, so a
// seller who measures to the printed letters as the picture shows must find
// the same gap in the picture, or every item prints about 4 mm right.
class TestPositionHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void textStartsWhereTheEnginePrintsIt()
    {
        const formgen::PositionHelpLayout at = formgen::positionHelpLayout();
        const double rule = leftCompensation(PrintFont{QStringLiteral("宋体"), at.pointSize}, 600);
        QVERIFY2(rule > 30 && rule < 50, qPrintable(QString::number(rule)));   // about 4 mm at 10 points
        const double drawn = (at.textStart.x() - at.position.x()) / at.pixelsPerMm * 10;
        QVERIFY2(qAbs(drawn - rule) < 0.5, qPrintable(QStringLiteral("%1 / %2").arg(drawn).arg(rule)));

        // In the picture itself: no letter between the position's mark and
        // the gap's end, letters right after it.
        const QImage picture = formgen::drawPositionHelp();
        QCOMPARE(picture.size(), QSize(600, 360));
        const auto inkIn = [&](int fromX, int toX) {
            int dark = 0;
            for (int y = int(at.position.y()) + 2; y < int(at.position.y()) + 24; ++y)
                for (int x = fromX; x < toX; ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                        ++dark;
                }
            return dark;
        };
        QCOMPARE(inkIn(int(at.position.x()) + 8, int(at.textStart.x()) - 1), 0);
        QVERIFY(inkIn(int(at.textStart.x()), int(at.textStart.x()) + 26) > 20);
    }
};

QTEST_MAIN(TestPositionHelp)
#include "tst_position_help.moc"
