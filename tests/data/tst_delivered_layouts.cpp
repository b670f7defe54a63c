// The delivered templates in the entry window: every input box over the
// form picture is big enough to show what it holds.

#include "AppFixture.h"
#include "core/printing/PrintFonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTest>

using namespace kdd;

namespace {

// A Chinese character of the window's font, the width most boxes hold.
int ideograph(const QWidget *w)
{
    // Measures one ideograph in the widget's own font, so a box whose font is larger than the
    // application's needs proportionally more room to pass the width check.
    return QFontMetrics(w->font()).horizontalAdvance(QChar(0x5BBD));
}

} // namespace

class TestDeliveredLayouts : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any data row, so every entry window built below inherits these fonts.
    void initTestCase()
    {
        // As the program does before its first window.
        installFontSubstitutions();
        // The application-wide font that the controls take by default, so the sizes checked below
        // are those a user sees.
        QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
    }

    void inputsShowWhatTheyHold_data()
    {
        QTest::addColumn<QString>("describe");
        // One data row per delivered courier description; each row builds its own fixture, program
        // folder and main window.
        for (const char *d : {"顺丰速运", "申通快递", "圆通速递", "EMS"})
            QTest::newRow(d) << QString::fromUtf8(d);
    }

    void inputsShowWhatTheyHold()
    {
        QFETCH(QString, describe);
        // No default sender, and the entry window is opened through the main window's command; the
        // constructor's QVERIFY ends the row if opening fails.
        test::AppFixture f(false, true);
        ui::TfmCheckKDD *entry = f.entry();
        QVERIFY(entry);
        entry->findChild<QComboBox *>(QStringLiteral("zdZYYYQC"))->setCurrentText(describe);
        // Fails when the chooser did not take the description.
        QCOMPARE(entry->templateChooserText(), describe);
        // Lets the template switch lay out the controls over the picture before their sizes are
        // read.
        QApplication::processEvents();

        QStringList faults;
        const QWidget *panel = entry->findChild<QWidget *>(QStringLiteral("panelImgBg"));
        QVERIFY(panel);
        // Only the panel's direct children are the form's input boxes; hidden or unnamed children
        // are skipped.
        for (QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (w->isHidden() || w->objectName().isEmpty())
                continue;
            const QString name = w->objectName();
            const QString size = QStringLiteral(" %1x%2").arg(w->width()).arg(w->height());
            if (auto *d = qobject_cast<QDateEdit *>(w)) {
                if (d->width() < d->sizeHint().width())
                    faults << name + size + QStringLiteral(": the date is cut");
            } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
                if (c->width() < c->sizeHint().width())
                    faults << name + size + QStringLiteral(": the caption is cut");
            } else if (auto *c = qobject_cast<QComboBox *>(w)) {
                // For an editable combo box only its line edit holds text, so the drop-down
                // button's width is left out; with a 12-pixel ideograph the text needs 48 pixels.
                const int text = c->isEditable() ? c->lineEdit()->width() : c->width();
                if (text < 4 * ideograph(c))
                    faults << name + size + QStringLiteral(": less than four characters wide");
            } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
                // Two text lines plus the document margin above and below: a 14-pixel line spacing
                // with a 4-pixel margin needs a viewport of at least 36 pixels.
                const int twoLines = 2 * QFontMetrics(m->font()).lineSpacing() + 2 * int(m->document()->documentMargin());
                if (m->verticalScrollBar()->isVisible() || m->viewport()->height() < twoLines)
                    faults << name + size + QStringLiteral(": no room for two lines");
            } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
                if (e->height() < e->minimumSizeHint().height())
                    faults << name + size + QStringLiteral(": too low for a line");
            }
        }
        // Faults are collected first so one run reports every undersized box of the template at
        // once.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        // Loading the template must not have shown any message or question.
        QVERIFY(f.messages.messages.isEmpty());
    }
};

QTEST_MAIN(TestDeliveredLayouts)
#include "tst_delivered_layouts.moc"
