// The three calibration windows driven as a user drives them: the offset
// window's arrows, boxes and buttons, the bill printer lock and the printer
// adaptation, with their messages, captions and what reached the database
// and config/PrinterConfig.ini; and the main window's two commands.

#include "../printing/PrintFixture.h"
#include "AppFixture.h"
#include "FakeContext.h"
#include "MessageRecorder.h"
#include "WidgetLookup.h"
#include "ui/app/MainMDI.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/storage/Settings.h"
#include "core/templates/FormNumberStore.h"
#include "ui/templates/CheckDesign.h"
#include "ui/templates/ImageShow.h"
#include "ui/templates/LockPrinter.h"
#include "ui/templates/PrintOffset.h"
#include "core/templates/PrinterConfig.h"
#include "ui/templates/PrinterParam.h"
#include "core/util/IniFile.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

using namespace kdd;
using namespace kdd::ui;
using test::child;

namespace {

// Reads the whole file as UTF-8 text; a file that cannot be opened gives an empty string, so a
// missing file and an empty file compare the same.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Reads one integer column of one template row. The column name is spliced into the query text
// while the id is bound as a parameter, so column must be a plain column name of CKTypeTable.
int intField(Database &db, const char *column, int id)
{
    return db.scalar(QStringLiteral("select %1 from CKTypeTable where CheckTypeID=?").arg(QLatin1String(column)), {id})
        .toInt();
}

// Presses a named child with a real left mouse click through QTest, so the button's clicked signal
// and its slot run as they would for a user.
void click(QWidget &w, const char *name)
{
    QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton);
}

// Picks up the web addresses the windows open instead of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Registers this object for the https scheme, so a QDesktopServices::openUrl call on an https
    // address lands in open() instead of starting a browser; the slot is named by string, so it
    // has to stay a slot called open.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // Unregisters the handler so an https address opened after the catcher is gone is not sent to
    // a destroyed object.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    // Every caught address, in the order the windows opened them.
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// Runs work on the next modal window that opens (the first one of type T),
// closing any other that comes first.
template<typename T, typename Work>
void onModal(Work work)
{
    // The zero-delay timer runs the check once the event loop turns, which happens inside the
    // exec() of the modal window opened right after; onModal therefore has to be called before the
    // action that opens the window, and whatever work captures by reference must outlive that
    // call.
    QTimer::singleShot(0, [work] {
        // Looked up at the moment the timer fires, not when onModal was called.
        QWidget *w = QApplication::activeModalWidget();
        // Checked a single time: a modal window of another type is closed and work is dropped, and
        // with no modal window nothing runs, so flags the work would set keep their starting
        // values.
        if (auto *t = qobject_cast<T *>(w))
            work(*t);
        else if (w)
            w->close();
    });
}

} // namespace

// Each slot is one test; a slot ending in _data feeds rows to the slot of the same name. Every
// test builds its own FakeContext and, where messages matter, a MessageRecorder that collects the
// message boxes the windows would show and answers their questions.
class TestCalibrationWindows : public QObject
{
    Q_OBJECT

private slots:
    // ---- whole-print offset window ----------------------------------------

    // Each arrow click moves the print one millimetre and stores at once,
    // telling the result in the caption, never in a box.
    void arrowsStoreSilently_data()
    {
        // One letter per arrow click: R and L press the horizontal arrows, U and D the vertical
        // ones.
        QTest::addColumn<QString>("clicks");   // R L U D
        // Expected offsets in the boxes' unit; one click moves 10 units, one millimetre, since the
        // range message below gives the unit as 0.1 mm.
        QTest::addColumn<int>("xMove");
        QTest::addColumn<int>("yMove");
        QTest::newRow("right three times") << "RRR" << 30 << 0;
        // Three right clicks give 3 × 10 = 30, two up clicks give 2 × -10 = -20, up being
        // negative.
        QTest::newRow("3 mm right, 2 mm up") << "RRRUU" << 30 << -20;
        QTest::newRow("left and down") << "LDD" << -10 << 20;
        // Two stores that cancel out, ending back at 0.
        QTest::newRow("there and back") << "RL" << 0 << 0;
    }

    void arrowsStoreSilently()
    {
        QFETCH(QString, clicks);
        QFETCH(int, xMove);
        QFETCH(int, yMove);
        test::FakeContext main;
        test::MessageRecorder messages;
        // The window opens on template 1402.
        TfrmPrintOffset w(main, 1402);
        w.show();
        QCOMPARE(w.checkTypeId(), 1402);
        // Maps each letter to the object name of its arrow button.
        const QHash<QChar, const char *> arrows = {
            {'R', "UpDown1Right"}, {'L', "UpDown1Left"}, {'U', "UpDown2Up"}, {'D', "UpDown2Down"}};
        for (const QChar c : clicks)
            click(w, arrows.value(c));
        // On failure, prints whatever message texts were recorded.
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('\n')));
        // The arrows report success in the window caption rather than in a message box.
        QCOMPARE(w.windowTitle(), QStringLiteral("票据整体属性修改成功！"));
        QCOMPARE(child<QSpinBox>(w, "XMove")->value(), xMove);
        QCOMPARE(child<QSpinBox>(w, "YMove")->value(), yMove);
        // A second connection on the same data folder, so the reads below see what the window
        // stored, not what it merely shows.
        Database db(main.folder().folder(), "check");
        QCOMPARE(intField(db, "XMove", 1402), xMove);
        QCOMPARE(intField(db, "YMove", 1402), yMove);
        // A neighbouring template stays at 0, so an arrow writes only the row of the window's
        // template.
        QCOMPARE(intField(db, "XMove", 1401), 0);
    }

    void arrowsStopAtTheLimits()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        // Written through the context's connection before the window is built, so the window loads
        // these starting values.
        main.connection().execCommand("update CKTypeTable set XMove=2995, YMove=-2995 where CheckTypeID=1401");
        TfrmPrintOffset w(main, 1401);
        w.show();
        click(w, "UpDown1Right");
        click(w, "UpDown1Right");
        click(w, "UpDown2Up");
        Database db(main.folder().folder(), "check");
        // 2995 + 10 + 10 would be 3015; the stored value stops at the 3000 limit.
        QCOMPARE(intField(db, "XMove", 1401), 3000);
        // -2995 - 10 would be -3005; the up arrow stops at -3000.
        QCOMPARE(intField(db, "YMove", 1401), -3000);
    }

    // The handed-over template is selected and loaded; HVPrint 2 shows as
    // sideways and the button stores it as 1, with its message.
    void loadsAndStoresWithTheButton()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        // HVPrint is set to 2, outside the 0 and 1 the radio buttons store, to show how such a
        // value is read.
        main.connection().execCommand(
            "update CKTypeTable set HVPrint=2, XMove=-15, YMove=25, TWidth=900, THeight=500 where CheckTypeID=1403");
        TfrmPrintOffset w(main, 1403);
        w.show();
        auto *list = child<QListWidget>(w, "listCheckTypeName");
        // The list holds the four visible templates.
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->currentItem()->text(), QStringLiteral("快递单(圆通速递)"));
        // Before anything is stored the caption reads as the template name and its id joined by a
        // dash.
        QCOMPARE(w.windowTitle(), QStringLiteral("快递单(圆通速递)-1403"));
        QCOMPARE(child<QLabel>(w, "lbTypeName")->text(), QStringLiteral("当前调整：快递单(圆通速递)"));
        // The stored 2 shows as sideways.
        QVERIFY(child<QRadioButton>(w, "rdHX")->isChecked());
        QCOMPARE(child<QSpinBox>(w, "XMove")->value(), -15);
        QCOMPARE(child<QSpinBox>(w, "YMove")->value(), 25);
        QCOMPARE(child<QSpinBox>(w, "edtTWidth")->value(), 900);
        QCOMPARE(child<QSpinBox>(w, "edtTHeight")->value(), 500);

        // The save button reports through a message box, and the caption then switches to the text
        // of lbTypeName.
        click(w, "btSaveMove");
        QCOMPARE(messages.texts(), QStringList{"票据整体属性修改成功！"});
        QCOMPARE(messages.messages.first().caption, QStringLiteral("提示"));
        QCOMPARE(w.windowTitle(), QStringLiteral("当前调整：快递单(圆通速递)"));
        Database db(main.folder().folder(), "check");
        // The stored direction is written back as 1, not 2.
        QCOMPARE(intField(db, "HVPrint", 1403), 1);
        QCOMPARE(intField(db, "TWidth", 1403), 900);

        // Another template from the list, fed upright.
        list->setCurrentRow(0);
        QCOMPARE(w.checkTypeId(), 1404);
        // 1404 also loads as sideways before the radio is changed.
        QVERIFY(child<QRadioButton>(w, "rdHX")->isChecked());
        child<QRadioButton>(w, "rdZX")->setChecked(true);
        click(w, "btSaveMove");
        // The upright radio stores 0 for the newly selected template while the earlier one keeps
        // its 1.
        QCOMPARE(intField(db, "HVPrint", 1404), 0);
        QCOMPARE(intField(db, "HVPrint", 1403), 1);

        // A template deleted meanwhile: nothing stored, the user is told.
        db.execCommand("delete from CKTypeTable where CheckTypeID=1404");
        click(w, "btSaveMove");
        // With no row left to update, the save reports that nothing changed instead of success.
        QCOMPARE(messages.last(), QStringLiteral("票据整体属性没有变动！"));
    }

    // An id that is not in the list, here -1, falls back to the first row without a message.
    void unknownTemplateSelectsTheFirst()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        TfrmPrintOffset w(main, -1);
        w.show();
        QCOMPARE(child<QListWidget>(w, "listCheckTypeName")->currentRow(), 0);
        QCOMPARE(w.checkTypeId(), 1404);
        QVERIFY(messages.messages.isEmpty());
    }

    // With every template hidden there is nothing to select: the id is 0 and the label asks for a
    // choice.
    void withoutTemplatesNothingIsStored()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        // This value of Visiable keeps a template out of the list.
        main.connection().execCommand("update CKTypeTable set Visiable='停用隐藏'");
        TfrmPrintOffset w(main, 1401);
        w.show();
        QCOMPARE(w.checkTypeId(), 0);
        QCOMPARE(child<QLabel>(w, "lbTypeName")->text(), QStringLiteral("请左侧选择要设定单据种类"));
        click(w, "UpDown1Right");
        click(w, "btSaveMove");
        // One message from the arrow and one from the save button, in that order.
        QCOMPARE(messages.texts(), (QStringList{"请在左侧选择要设置的快递单据！", "请选择要设置的票据类型！"}));
        // The arrow leaves the box at 0 when no template is selected.
        QCOMPARE(child<QSpinBox>(w, "XMove")->value(), 0);
    }

    // Leaving an offset box for another control stores what was typed;
    // another window taking the focus (a message box) does not.
    void leavingAnOffsetBoxStores()
    {
        // The focus events are sent straight to the spin box, so focus does not really move; only
        // the reason carried by the event decides whether the value is stored.
        test::FakeContext main;
        test::MessageRecorder messages;
        TfrmPrintOffset w(main, 1401);
        w.show();
        auto *x = child<QSpinBox>(w, "XMove");
        x->setValue(-40);
        // ActiveWindowFocusReason is what the box gets when another window, such as a message box,
        // takes the focus; that loss must not store.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(x, &away);
        Database db(main.folder().folder(), "check");
        QCOMPARE(intField(db, "XMove", 1401), 0);

        // Tab focus loss stores the typed value, with success in the caption and no message box.
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(x, &tab);
        QCOMPARE(intField(db, "XMove", 1401), -40);
        QCOMPARE(w.windowTitle(), QStringLiteral("票据整体属性修改成功！"));
        QVERIFY(messages.messages.isEmpty());
    }

    // The screen size boxes start disabled; a double click on a box's label toggles only that box.
    void screenSizeBoxesUnlockOnDoubleClick()
    {
        test::FakeContext main;
        TfrmPrintOffset w(main, 1401);
        w.show();
        auto *width = child<QSpinBox>(w, "edtTWidth");
        auto *height = child<QSpinBox>(w, "edtTHeight");
        QVERIFY(!width->isEnabled());
        QVERIFY(!height->isEnabled());
        QTest::mouseDClick(child<QLabel>(w, "lbTWidth"), Qt::LeftButton);
        QVERIFY(width->isEnabled());
        QVERIFY(!height->isEnabled());
        QTest::mouseDClick(child<QLabel>(w, "lbTHeight"), Qt::LeftButton);
        QVERIFY(height->isEnabled());
        // A second double click on the width label disables its box again.
        QTest::mouseDClick(child<QLabel>(w, "lbTWidth"), Qt::LeftButton);
        QVERIFY(!width->isEnabled());
        // Width accepts 300 to 1000, height 200 to 750.
        QCOMPARE(width->minimum(), 300);
        QCOMPARE(width->maximum(), 1000);
        QCOMPARE(height->minimum(), 200);
        QCOMPARE(height->maximum(), 750);
    }

    // The whole window by keyboard: Tab reaches every control in reading
    // order, the arrows and the links included; Space presses them.
    // 快递单单号设置: a number that breaks the template's rule is refused
    // with its reason and nothing is stored; a good one is stored.
    void formNumbersAreSetFromTheOffsetWindow()
    {
        test::FakeContext main;
        // Brings the test database's schema up to date first and checks that the upgrade reported
        // success.
        QVERIFY(SchemaUpgrade::run(main.folder().folder().dataFile()).ok());
        test::MessageRecorder messages;
        TfrmPrintOffset w(main, 1404);
        w.show();
        QStringList seen;
        // Queues the dialog handling, then clicks the button whose slot opens the number dialog
        // modally; the queued lambda runs inside that dialog's event loop, while the click is
        // still under way.
        const auto fillAndSave = [&](const QString &next, const QString &last) {
            // next and last are copied because the queued lambda runs after this call has been set
            // up; seen is captured by reference to collect results.
            QTimer::singleShot(0, [&, next, last] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                auto *rule = dialog->findChild<QComboBox *>("cbNumberRule");
                // Records the numbering rule the dialog preselects for the template.
                seen << rule->currentText();
                dialog->findChild<QLineEdit *>("edtNextNumber")->setText(next);
                dialog->findChild<QLineEdit *>("edtLastNumber")->setText(last);
                auto *buttons = dialog->findChild<QDialogButtonBox *>();
                buttons->button(QDialogButtonBox::Ok)->click();
                // A refused number leaves the dialog open; rejecting it lets the button click
                // return so the test can continue.
                if (dialog->isVisible())
                    dialog->reject();   // refused: still open
            });
            child<QPushButton>(w, "btFormNumbers")->click();
        };
        // The refused number differs from the accepted one below only in its last digit.
        fillAndSave("ra473124828cn", "");
        // For 1404 the dialog preselects the S10 rule.
        QCOMPARE(seen, QStringList{formNumberingCaption(FormNumbering::S10)});   // EMS numbers the postal way
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(messages.last().contains(QStringLiteral("校验位")));
        Database db(main.folder().folder(), "check");
        // After the refusal nothing is stored for 1404.
        QVERIFY(FormNumberStore(db).setting(1404).next.isEmpty());

        // Small letters are accepted and stored in capitals, and the message count stays at one,
        // so a good number is stored without a message.
        fillAndSave("ra473124829cn", "RA473124877CN");   // typed in small letters
        QCOMPARE(messages.messages.size(), 1);
        const FormNumberSetting stored = FormNumberStore(db).setting(1404);
        QCOMPARE(stored.next, QStringLiteral("RA473124829CN"));
        QCOMPARE(stored.last, QStringLiteral("RA473124877CN"));
    }

    void keyboardWalksTheWindow()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        TfrmPrintOffset w(main, 1401);
        w.show();
        // The window has to be the active one before Tab moves focus between its controls.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The template list holds the focus when the window opens.
        QCOMPARE(QApplication::focusWidget(), child<QListWidget>(w, "listCheckTypeName"));
        // Reports the spin box's name when the focus sits in the line edit inside it, and
        // otherwise the focused widget's own name.
        const auto focused = [] {
            QWidget *f = QApplication::focusWidget();
            // A spin box's focus sits in its line edit.
            return f && qobject_cast<QSpinBox *>(f->parentWidget()) ? f->parentWidget()->objectName() : f->objectName();
        };
        QStringList chain;
        // Fifteen Tab presses: fourteen controls, then the chain comes back round to the list.
        for (int i = 0; i < 15; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << focused();
        }
        // rdHX is absent because an exclusive radio group takes Tab focus only on its checked
        // button, and 1401 loads upright, so rdZX is the one reached.
        QCOMPARE(chain, (QStringList{"XMove", "UpDown1Left", "UpDown1Right", "YMove", "UpDown2Up", "UpDown2Down", "rdZX",
                                     "lbHaveALook1", "lbHaveALook2", "btSaveMove", "Button1", "btPrintItemSet",
                                     "btFormNumbers", "Label25", "listCheckTypeName"}));
        QVERIFY(messages.messages.isEmpty());

        child<QWidget>(w, "UpDown1Right")->setFocus();
        // Space on a focused arrow acts like one click: 0 + 10 = 10.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(child<QSpinBox>(w, "XMove")->value(), 10);

        // A value typed into a box and Enter: stored with the button's message.
        auto *y = child<QSpinBox>(w, "YMove");
        y->setFocus();
        y->selectAll();
        // The typed text replaces the selected value.
        QTest::keyClicks(QApplication::focusWidget(), "-25");
        // Return inside the box stores through the same path as the save button, with its message
        // box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(messages.texts(), QStringList{"票据整体属性修改成功！"});
        Database db(main.folder().folder(), "check");
        QCOMPARE(intField(db, "YMove", 1401), -25);
        // The earlier arrow store of 10 remains alongside the new -25.
        QCOMPARE(intField(db, "XMove", 1401), 10);

        child<QWidget>(w, "lbHaveALook1")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Space on the focused picture label opens the picture window.
        QVERIFY(w.pictureWindow() && w.pictureWindow()->isVisible());
    }

    void itemButtonOpensDesignModeOnThisTemplate()
    {
        test::FakeContext main;
        // 1401 is made the current template before the window opens.
        main.current.select(1401);
        TfrmPrintOffset w(main, 1401);
        w.show();
        // Row 3 is template 1403, which differs from the current one.
        child<QListWidget>(w, "listCheckTypeName")->setCurrentRow(3);   // EMS, 申通, 顺丰, 圆通
        QCOMPARE(w.checkTypeId(), 1403);
        click(w, "btPrintItemSet");
        // Design mode opens on the calibrated template; the current one stays.
        QCOMPARE(main.current.id(), 1401);
        // The context hands out 1403 first and then 1401.
        QCOMPARE(main.current.takeOpening(), 1403);
        QCOMPARE(main.current.takeOpening(), 1401);
        // Exactly one command goes to the main window: open design mode.
        QCOMPARE(main.commands, QStringList{"nDesign"});
        // The offset window hides once it has handed over.
        QVERIFY(!w.isVisible());

        // Opened from design mode: the button goes back there instead of
        // opening a second design window.
        test::MessageRecorder messages;
        TfmCheckDesign design(main);
        // FormCreate runs before show, so the design window is set up before it is displayed.
        design.FormCreate();
        design.show();
        main.commands.clear();
        // The design window is passed as the third argument, marking the offset window as opened
        // from design mode.
        TfrmPrintOffset fromDesign(main, 1401, &design);
        fromDesign.show();
        child<QListWidget>(fromDesign, "listCheckTypeName")->setCurrentRow(3);
        click(fromDesign, "btPrintItemSet");
        // No command reaches the main window this time.
        QVERIFY(main.commands.isEmpty());
        // Taking the opening gives back the current 1401, so no request for 1403 was queued.
        QCOMPARE(main.current.takeOpening(), 1401);   // no request left behind
        QVERIFY(!fromDesign.isVisible());
        QVERIFY(design.isVisible());
    }

    // The feed-direction labels show their picture at 400 × 400; a picture
    // that is not there leaves the window empty, without a message.
    void feedPicturesAndWebPage()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        QImage sideways(200, 100, QImage::Format_RGB32);
        sideways.fill(Qt::blue);
        // Both pictures are removed and only the sideways one is written, a blue 200 × 100 image.
        QFile::remove(main.folder().path("Image/exHX.jpg"));
        QFile::remove(main.folder().path("Image/exZX.jpg"));
        QVERIFY(sideways.save(main.folder().path("Image/exHX.jpg")));
        TfrmPrintOffset w(main, 1401);
        w.show();
        // lbHaveALook2 shows the sideways picture.
        click(w, "lbHaveALook2");
        TfrmImageShow *picture = w.pictureWindow();
        QVERIFY(picture);
        QVERIFY(picture->isVisible());
        // The window is 400 × 400 while the picture keeps its own 200 × 100 size.
        QCOMPARE(picture->size(), QSize(400, 400));
        QCOMPARE(picture->picture().size(), QSize(200, 100));
        // lbHaveALook1 wants the picture that was removed.
        click(w, "lbHaveALook1");
        // The same picture window is reused rather than a second one opened.
        QCOMPARE(w.pictureWindow(), picture);
        QVERIFY(picture->picture().isNull());
        QVERIFY(messages.messages.isEmpty());

        // The catcher goes in only now, so no earlier address reaches it.
        UrlCatcher catcher;
        click(w, "Label25");
        QCOMPARE(catcher.urls.size(), 1);
        const QUrl url = catcher.urls.first();
        QCOMPARE(url.path(), QStringLiteral("/customer/printerpos.asp"));
        // Decoded fully so the template name compares as text; it is the name of 1401, the
        // window's template.
        QVERIFY(url.query(QUrl::FullyDecoded).startsWith(QStringLiteral("type=快递单(顺丰速运)&version=")));
    }

    // The main window hands over the entry window's template; afterwards
    // the entry window lays its template out anew and keeps what was typed.
    void offsetCommandKeepsTheEntryWindow()
    {
        test::AppFixture app(false, true);
        QVERIFY(app.main->entryWindow());
        // Text typed here must survive the entry window laying its template out again.
        app.entry()->setControlText("zdSKR", QStringLiteral("东方书店"));
        const int width = app.entry()->width();
        const int shown = app.main->currentTemplate().id();
        QVERIFY(shown > 0);
        app.messages.clear();
        int handed = 0;
        // The handler is queued before the command that opens the window modally.
        onModal<TfrmPrintOffset>([&](TfrmPrintOffset &w) {
            handed = w.checkTypeId();
            // Widens the handed-over template by 40 through a separate connection while the window
            // is open, then leaves through Button1Click.
            Database db(app.main->programFolder(), "wider");
            db.execCommand("update CKTypeTable set TWidth=TWidth+40 where CheckTypeID=?", {handed});
            w.Button1Click();
        });
        app.main->action("JZDconfig")->trigger();
        QCOMPARE(handed, shown);
        // The entry window grows by the same 40 added to TWidth, so it was laid out again from the
        // stored template.
        QCOMPARE(app.entry()->width(), width + 40);
        QVERIFY(app.messages.messages.isEmpty());
        QVERIFY(app.main->entryWindow());
        // The typed text is still there after the new layout.
        QCOMPARE(app.entry()->controlText("zdSKR"), QStringLiteral("东方书店"));

        // The tool button does the same; without an entry window nothing
        // more is said.
        app.messages.clear();
        bool opened = false;
        onModal<TfrmPrintOffset>([&](TfrmPrintOffset &w) {
            opened = true;
            w.reject();
        });
        // The tool button opens the same window; opened becomes true only if a TfrmPrintOffset was
        // the modal window.
        app.main->findChild<QToolButton *>("ToolButton3")->click();
        QVERIFY(opened);
        QVERIFY(app.messages.messages.isEmpty());
    }

    // Calibrating another form from the offset window and adjusting its
    // items in design mode leaves the entry window's template current: the
    // entry window, design mode and the offset window still agree on it.
    void calibratingAnotherFormKeepsTheCurrentTemplate()
    {
        test::AppFixture app(false, true);
        QCOMPARE(app.entry()->currentTemplate(), 1401);   // 顺丰速运
        int designedOn = 0;
        // Handlers are nested: the design handler is queued from inside the offset window, just
        // before the click that opens design mode modally on top of it.
        onModal<TfrmPrintOffset>([&](TfrmPrintOffset &w) {
            child<QListWidget>(w, "listCheckTypeName")->setCurrentRow(3);   // EMS, 申通, 顺丰, 圆通
            QCOMPARE(w.checkTypeId(), 1403);
            // Records which template design mode opened on.
            onModal<TfmCheckDesign>([&](TfmCheckDesign &design) {
                designedOn = design.currentTemplate();
                design.reject();
            });
            click(w, "btPrintItemSet");
        });
        app.main->action("JZDconfig")->trigger();
        QCOMPARE(designedOn, 1403);
        // After design mode and the offset window close, the entry window still has 1401 and its
        // chooser still names it.
        QCOMPARE(app.entry()->currentTemplate(), 1401);
        QCOMPARE(app.entry()->templateChooserText(), QStringLiteral("顺丰速运"));

        int designAgain = 0, offsetAgain = 0;
        onModal<TfmCheckDesign>([&](TfmCheckDesign &design) {
            designAgain = design.currentTemplate();
            design.reject();
        });
        // The entry window's design button opens design mode on 1401, not on the 1403 calibrated
        // before.
        app.entry()->findChild<QPushButton *>("btDesign")->click();
        onModal<TfrmPrintOffset>([&](TfrmPrintOffset &w) {
            offsetAgain = w.checkTypeId();
            w.reject();
        });
        // The tool button likewise opens the offset window on 1401.
        app.main->findChild<QToolButton *>("ToolButton3")->click();
        QCOMPARE(designAgain, 1401);
        QCOMPARE(offsetAgain, 1401);
    }

    // Opening and closing the offset window or design mode lays the
    // template out anew; what the seller set stays: typed texts, ticks and
    // the options bar, also an option the template remembers otherwise.
    void layingOutAnewKeepsWhatTheSellerSet()
    {
        test::AppFixture app(false, false);
        // The per-template INI asks for the date ticked and the sign unticked before the entry
        // window opens.
        IniFile(app.tmp.path("config/kdd1401.ini"))
            .writeValues("config", {{"WantPrintRQ", "1"}, {"ckPrintSign", "0"}});
        // Opens a new entry window and checks that it reports success.
        QVERIFY(app.main->m_new_kddClick());
        auto *entry = app.entry();
        auto *printDate = entry->findChild<QCheckBox *>("WantPrintRQ");
        auto *printSign = entry->findChild<QCheckBox *>("ckPrintSign");
        // The INI setting was read into the checkbox.
        QVERIFY(printDate->isChecked());
        // The seller's choices below contradict the INI, so a layout that went back to the INI
        // would show up.
        printDate->setChecked(false);
        printSign->setChecked(true);
        entry->findChild<QCheckBox *>("defCheck2")->setChecked(true);
        entry->setControlText("zdSKRLXR", QStringLiteral("赵六"));
        entry->setControlText("zdWPNR", QStringLiteral("书籍"));

        // after names the step in a failure message.
        const auto unchanged = [&](const char *after) {
            QVERIFY2(!printDate->isChecked(), after);
            QVERIFY2(printSign->isChecked(), after);
            // The draft's option must agree with the unticked box, not only the box itself.
            QVERIFY2(!entry->draft().options.printDate, after);
            QVERIFY2(entry->findChild<QCheckBox *>("defCheck2")->isChecked(), after);
            QCOMPARE(entry->controlText("zdSKRLXR"), QStringLiteral("赵六"));
            QCOMPARE(entry->controlText("zdWPNR"), QStringLiteral("书籍"));
        };
        // Closing the offset window without storing still lays the template out again.
        onModal<TfrmPrintOffset>([](TfrmPrintOffset &w) { w.reject(); });
        app.main->action("JZDconfig")->trigger();
        unchanged("offset window");
        onModal<TfmCheckDesign>([](TfmCheckDesign &w) { w.reject(); });
        app.main->action("nDesign")->trigger();
        unchanged("design mode");
        // A stored offset lays the form out anew at once.
        onModal<TfrmPrintOffset>([](TfrmPrintOffset &w) {
            // A moved offset stored by the button lays the form out again at once, which is the
            // harder case for keeping the seller's choices.
            child<QSpinBox>(w, "XMove")->setValue(7);
            click(w, "btSaveMove");
            w.reject();
        });
        app.main->action("JZDconfig")->trigger();
        unchanged("stored offset");
    }

    // ---- bill printer lock -----------------------------------------------

    // Only a stored printer that is installed under exactly that name shows.
    void lockShowsTheLockedPrinter_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The stored name matches an installed printer and is shown.
        QTest::newRow("installed") << "KDDTESTM" << "KDDTESTM";
        QTest::newRow("no longer installed") << "LQ-630K" << "";
        // Matching is case-sensitive: the lowercase form of an installed name is not shown.
        QTest::newRow("other letter case") << "kddtestm" << "";
        // An empty stored name shows nothing.
        QTest::newRow("none") << "" << "";
    }

    void lockShowsTheLockedPrinter()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        test::FakeContext main;
        test::MessageRecorder messages;
        // The fake printer list the window reads.
        main.printers = {"KDDTEST", "KDDTESTM"};
        // The bill printer setting the window reads at construction.
        main.setConfigByname(SettingName::DefaultPrinter, stored);
        TfmLockPrinter w(main);
        QCOMPARE(w.windowTitle(), QStringLiteral("固定票据打印机"));
        // The window has a fixed size of 381 × 241.
        QCOMPARE(w.size(), QSize(381, 241));
        auto *box = child<QComboBox>(w, "cbPrinters");
        // Both installed printers are listed whatever is stored.
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentText(), shown);
        // The lock button is enabled only when a printer name is shown.
        QCOMPARE(child<QPushButton>(w, "btLock")->isEnabled(), !shown.isEmpty());
        // The adaptation button is enabled whenever printers exist, even with no name shown.
        QVERIFY(child<QPushButton>(w, "btShiPei")->isEnabled());
        QVERIFY(messages.messages.isEmpty());
    }

    void lockWithoutPrinters()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        main.printers = {};
        // The message comes from the constructor; the window does not have to be shown.
        TfmLockPrinter w(main);
        QCOMPARE(messages.texts(), QStringList{"没有检测到打印机！请安装打印机并重启动本软件！"});
        QVERIFY(!child<QPushButton>(w, "btShiPei")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "btLock")->isEnabled());
    }

    void lockStoresAndSelectsThePrinter()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        main.printers = {"KDDTEST", "KDDTESTM"};
        TfmLockPrinter w(main);
        auto *box = child<QComboBox>(w, "cbPrinters");
        auto *lock = child<QPushButton>(w, "btLock");

        // Whitespace enables the lock button, but it is trimmed when clicked and treated as no
        // choice.
        box->setEditText("  ");
        QVERIFY(lock->isEnabled());
        click(w, "btLock");
        QCOMPARE(messages.texts(), QStringList{"请选择票据打印机！"});
        // defaultPrinterCalls counts the context's calls to set the default printer; none has
        // happened yet.
        QCOMPARE(main.defaultPrinterCalls, 0);

        // A typed name no printer has is not stored.
        box->setEditText("LQ-630K");
        click(w, "btLock");
        QCOMPARE(messages.last(), QStringLiteral("没有名为“LQ-630K”的打印机，请从列表中选择已安装的票据打印机！"));
        // Nothing is stored and no default printer is set.
        QCOMPARE(main.getConfigByname(SettingName::DefaultPrinter), QString());
        QCOMPARE(main.defaultPrinterCalls, 0);

        // Choosing the second printer from the list stores it and sets it as the default once.
        box->setCurrentIndex(1);
        click(w, "btLock");
        QCOMPARE(messages.last(), QStringLiteral("默认票据打印机设置成功！"));
        QCOMPARE(main.getConfigByname(SettingName::DefaultPrinter), QStringLiteral("KDDTESTM"));
        QCOMPARE(main.defaultPrinterCalls, 1);

        // Empty text disables the lock button, while the adaptation button stays clickable and
        // answers with its own message.
        box->setEditText(QString());
        QVERIFY(!lock->isEnabled());
        click(w, "btShiPei");
        QCOMPARE(messages.last(), QStringLiteral("请选择要固定的票据打印机！"));
    }

    // The adaptation window opens for the printer in the box, which it
    // keeps fixed; the lock window closes after it.
    void lockOpensTheAdaptation()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        main.printers = {"KDDTEST", "KDDTESTM"};
        TfmLockPrinter w(main);
        w.show();
        child<QComboBox>(w, "cbPrinters")->setCurrentIndex(1);
        QString printer;
        bool fixed = true;
        onModal<TfrmPrinterParam>([&](TfrmPrinterParam &p) {
            // The adaptation window receives the printer chosen in the lock window and disables
            // its box, so the printer cannot be changed there.
            auto *box = child<QComboBox>(p, "cb_YouPrinters");
            printer = box->currentText();
            fixed = !box->isEnabled();
            // Button1Click ends the adaptation window.
            p.Button1Click();
        });
        click(w, "btShiPei");
        QCOMPARE(printer, QStringLiteral("KDDTESTM"));
        QVERIFY(fixed);
        // The lock window hides after the adaptation window closes.
        QVERIFY(!w.isVisible());
    }

    void lockCommandOpensTheLockWindow()
    {
        test::AppFixture app;
        // The delivered database has the (empty) bill printer setting: no
        // "参数未找到！defaultprinter" in the status bar at start.
        app.main->FormShow();
        QCOMPARE(app.main->statusText(0), QStringLiteral("系统已就绪"));
        QString title;
        onModal<TfmLockPrinter>([&](TfmLockPrinter &w) {
            title = w.windowTitle();
            w.reject();
        });
        app.main->action("mLockPrinter")->trigger();
        QCOMPARE(title, QStringLiteral("固定票据打印机"));
    }

    // ---- printer adaptation ----------------------------------------------

    void adaptationShowsTheShippedModels()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        TfrmPrinterParam w(main);
        // The adaptation window has a fixed size of 720 × 540.
        QCOMPARE(w.size(), QSize(720, 540));
        auto *models = child<QComboBox>(w, "cb_OurPrinters");
        // The models come from the shipped config/PrinterConfig.ini; at least five are listed.
        QVERIFY(models->count() >= 5);
        // The first listed model is selected, with offsets 0 and the upright direction.
        QCOMPARE(models->currentText(), QStringLiteral("EPSON LQ-630K"));
        QCOMPARE(child<QLineEdit>(w, "edtOX")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(w, "edtOY")->text(), QStringLiteral("0"));
        QCOMPARE(child<QComboBox>(w, "cbODirection")->currentText(), QStringLiteral("纵向"));
        QVERIFY(child<QPlainTextEdit>(w, "edtOBoardPosition")->toPlainText().contains("测试页"));
        // With the context's printers left as they are, the box shows Recorder.
        QCOMPARE(child<QComboBox>(w, "cb_YouPrinters")->currentText(), QStringLiteral("Recorder"));
        QVERIFY(child<QLineEdit>(w, "edtUPrinter")->text().isEmpty());
        // The board description on the right stays disabled.
        QVERIFY(!child<QPlainTextEdit>(w, "edtUBoardPosition")->isEnabled());
        // The right-hand offsets accept -3000 to 3000, the same limits as the offset window.
        QCOMPARE(child<QSpinBox>(w, "edtUX")->minimum(), -3000);
        QCOMPARE(child<QSpinBox>(w, "edtUY")->maximum(), 3000);

        // Choosing another model by text replaces the description on the left.
        models->setCurrentText("OKI 5100F");
        QVERIFY(child<QPlainTextEdit>(w, "edtOBoardPosition")->toPlainText().contains("吸纸"));
        // btSend copies the selected model's name, direction and board description to the
        // right-hand side.
        click(w, "btSend");
        QCOMPARE(child<QLineEdit>(w, "edtUPrinter")->text(), QStringLiteral("OKI 5100F"));
        QCOMPARE(child<QComboBox>(w, "cbUDirection")->currentText(), QStringLiteral("纵向"));
        QVERIFY(child<QPlainTextEdit>(w, "edtUBoardPosition")->toPlainText().contains("吸纸"));
        QVERIFY(messages.messages.isEmpty());
    }

    void adaptationWithoutKnownModelsStaysEmpty()
    {
        test::FakeContext main;
        // An INI that lists one model with only an x value: no model is listed, and no printer is
        // listed either.
        QVERIFY(IniFile::writeText(PrinterConfigFile::pathIn(main.programFolder()),
                                   "[printeruse]\nprinters=LQ\nLQ.x=5\n"));
        TfrmPrinterParam w(main);
        QCOMPARE(child<QComboBox>(w, "cb_OurPrinters")->count(), 0);
        QCOMPARE(child<QComboBox>(w, "cb_YouPrinters")->count(), 0);
        QVERIFY(child<QLineEdit>(w, "edtUPrinter")->text().isEmpty());
    }

    // "应用到所有单据": the question, the direction checks, every template
    // updated, then the model and printer checks, the INI and the printer.
    void applyToAllTemplates_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<bool>("updateFails");
        QTest::addColumn<QStringList>("after");          // messages after the question
        QTest::addColumn<bool>("templatesChanged");
        QTest::addColumn<bool>("iniWritten");

        const QStringList printers{"KDDTEST", "KDDTESTM"};
        // The full success path: both success messages, every template changed, the INI written.
        QTest::newRow("sideways everywhere")
            << true << "横向" << "EPSON LQ-630K" << printers << false
            << QStringList{"应用单据成功！", "配置修改成功！"} << true << true;
        // Answering no stops everything before any change.
        QTest::newRow("answered no") << false << "横向" << "EPSON LQ-630K" << printers << false << QStringList{}
                                     << false << false;
        // The direction is checked before any template is touched.
        QTest::newRow("no direction") << true << "" << "EPSON LQ-630K" << printers << false
                                      << QStringList{"请选择打印方向！"} << false << false;
        QTest::newRow("illegal direction") << true << "斜向" << "EPSON LQ-630K" << printers << false
                                           << QStringList{"非法的打印方向参数！"} << false << false;
        // A blank model is rejected only after the templates were updated, so templates change
        // while the INI stays as it was.
        QTest::newRow("empty model") << true << "横向" << "  " << printers << false
                                     << QStringList{"应用单据成功！", "请输入适配打印机类型名！"} << true << false;
        QTest::newRow("no printer") << true << "横向" << "EPSON LQ-630K" << QStringList{} << false
                                    << QStringList{"应用单据成功！", "请选择你的票据打印机！"} << true << false;
        // An equals sign in the model is refused with the message on characters the INI cannot
        // hold, again after the templates were updated.
        QTest::newRow("model breaking the file") << true << "横向" << "LQ=630K" << printers << false
                                                 << QStringList{"应用单据成功！",
                                                                "适配的型号不能含有“=”、“[”、“]”等字符，也不能以“;”或“#”开头！"}
                                                 << true << false;
        // The model is still remembered, but success is not claimed.
        QTest::newRow("update fails") << true << "横向" << "EPSON LQ-630K" << printers << true
                                      << QStringList{"应用单据失败！！"} << false << true;
    }

    void applyToAllTemplates()
    {
        QFETCH(bool, yes);
        QFETCH(QString, direction);
        QFETCH(QString, model);
        QFETCH(QStringList, printers);
        QFETCH(bool, updateFails);
        QFETCH(QStringList, after);
        QFETCH(bool, templatesChanged);
        QFETCH(bool, iniWritten);

        test::FakeContext main;
        test::MessageRecorder messages;
        main.printers = printers;
        Database db(main.folder().folder(), "check");
        // A hidden template and a cheque template are added, so the count of moved rows has to
        // include rows outside the visible list.
        test::putTemplate(db, 1480, "快递单(隐藏)", "隐藏", 0, 0, 0, {}, "停用隐藏");
        test::putTemplate(db, 101, "支票(工商银行)", "支票", 0, 0, 0);
        // Every update on CKTypeTable aborts while this trigger exists.
        if (updateFails)
            db.execCommand("create trigger keep before update on CKTypeTable begin select raise(abort, 'kept'); end");
        const QString iniPath = PrinterConfigFile::pathIn(main.programFolder());
        // The INI text as shipped, to check later that the new settings are appended after it.
        const QString shipped = fileText(iniPath);

        TfrmPrinterParam w(main);
        // Without printers there is nothing to choose on the right.
        if (!printers.isEmpty())
            w.setYourPrinter("KDDTESTM");
        child<QLineEdit>(w, "edtUPrinter")->setText(model);
        child<QSpinBox>(w, "edtUX")->setValue(-25);
        child<QSpinBox>(w, "edtUY")->setValue(40);
        child<QComboBox>(w, "cbUDirection")->setEditText(direction);
        child<QPlainTextEdit>(w, "edtUBoardPosition")->setPlainText("挡板靠左");
        // The recorder answers the first question with this row's yes.
        messages.answers << yes;
        click(w, "BitBtn1");

        QVERIFY(!messages.messages.isEmpty());
        const auto question = messages.messages.takeFirst();
        QVERIFY(question.question);
        QCOMPARE(question.caption, QStringLiteral("确认"));
        // The confirmation ends with the board description after a dash.
        QCOMPARE(question.text, QStringLiteral("你确认对所有单据应用该设置吗？\n请在打印测试前调整好挡板！-挡板靠左"));
        // The upright forms are asked about (and the recorder says Yes).
        if (!messages.messages.isEmpty() && messages.messages.first().question) {
            QVERIFY(messages.messages.first().text.contains(QStringLiteral("快递单(顺丰速运)")));
            messages.messages.removeFirst();
        }
        // Compares every remaining message with the row's expected list.
        QCOMPARE(messages.texts(), after);

        const int total = db.scalar("select count(*) from CKTypeTable").toInt();
        // Rows that took the new offsets and the sideways value 1.
        const int moved = db.scalar("select count(*) from CKTypeTable where XMove=-25 and YMove=40 and HVPrint=1").toInt();
        // All rows or none: a partial update would fail either way.
        QCOMPARE(moved, templatesChanged ? total : 0);

        const QString ini = fileText(iniPath);
        if (!iniWritten) {
            // A refused run leaves the file byte for byte as shipped and does not set the default
            // printer.
            QCOMPARE(ini, shipped);
            QCOMPARE(main.defaultPrinterCalls, 0);
            return;
        }
        QCOMPARE(main.defaultPrinterCalls, 1);
        // The shipped text stays untouched at the front; the adapted settings follow it.
        QVERIFY(ini.startsWith(shipped));
        const std::optional<AdaptedPrinter> adapted = PrinterConfigFile(main.programFolder()).adaptedPrinter();
        QVERIFY(adapted);
        QCOMPARE(adapted->model, model);
        QCOMPARE(adapted->printerName, QStringLiteral("KDDTESTM"));
        // The offsets are read back from the INI as strings.
        QCOMPARE(adapted->x, std::optional<QString>("-25"));
        QCOMPARE(adapted->y, std::optional<QString>("40"));
        QCOMPARE(adapted->direction, QStringLiteral("横向"));
        QCOMPARE(adapted->board, QStringLiteral("挡板靠左"));

        // Opened again, the window shows the adapted model on the right.
        TfrmPrinterParam again(main);
        QCOMPARE(child<QLineEdit>(again, "edtUPrinter")->text(), model);
        QCOMPARE(child<QSpinBox>(again, "edtUX")->value(), -25);
        QCOMPARE(child<QSpinBox>(again, "edtUY")->value(), 40);
        QCOMPARE(child<QComboBox>(again, "cbUDirection")->currentText(), QStringLiteral("横向"));
        QCOMPARE(child<QPlainTextEdit>(again, "edtUBoardPosition")->toPlainText(), QStringLiteral("挡板靠左"));
    }

    // "纵向" for every template would turn the sideways-fed EMS form
    // upright: the seller is asked, and "否" keeps its direction while the
    // offsets still go to every template.
    void applyingADirectionAsksAboutFormsFedOtherwise()
    {
        test::FakeContext main;
        test::MessageRecorder messages;
        // A single printer is enough here.
        main.printers = {"KDDTEST"};
        Database db(main.folder().folder(), "check");
        TfrmPrinterParam w(main);
        w.setYourPrinter("KDDTEST");
        child<QLineEdit>(w, "edtUPrinter")->setText("EPSON LQ-630K");
        child<QSpinBox>(w, "edtUX")->setValue(15);
        child<QComboBox>(w, "cbUDirection")->setEditText(QStringLiteral("纵向"));
        // Yes to the confirmation, then no to the question about forms fed sideways.
        messages.answers << true << false;
        click(w, "BitBtn1");
        // Confirmation, direction question, and the two success messages.
        QCOMPARE(messages.messages.size(), 4);
        const auto direction = messages.messages.at(1);
        QVERIFY(direction.question);
        // The question names the form that is fed sideways, and not the upright 1401.
        QVERIFY2(direction.text.contains(QStringLiteral("快递单(EMS)")), qPrintable(direction.text));
        QVERIFY(!direction.text.contains(QStringLiteral("顺丰")));
        QCOMPARE(messages.texts().mid(2), (QStringList{"应用单据成功！", "配置修改成功！"}));
        // Answering no keeps 1404 sideways; 1401 was already upright.
        QCOMPARE(intField(db, "HVPrint", 1404), 1);
        QCOMPARE(intField(db, "HVPrint", 1401), 0);
        // The offset still reached every row, including the one whose direction was kept.
        QCOMPARE(db.scalar("select count(*) from CKTypeTable where XMove<>15").toInt(), 0);
    }

    // A whole-print offset outside -3000..3000 is refused, not cut: the box
    // shows the stored value again and nothing changes.
    void offsetsOutsideTheRangeAreRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("4000 right") << "XMove" << "4000"
                                    << "整体打印右移应在 -3000 到 3000 之间（单位 0.1 毫米），输入的 4000 没有保存。";
        QTest::newRow("-5000 down") << "YMove" << "-5000"
                                    << "整体打印下移应在 -3000 到 3000 之间（单位 0.1 毫米），输入的 -5000 没有保存。";
    }
    void offsetsOutsideTheRangeAreRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        test::FakeContext main;
        test::MessageRecorder messages;
        Database db(main.folder().folder(), "check");
        // Stored values differ from zero so that a reset to zero would also fail the test.
        db.execCommand("update CKTypeTable set XMove=12, YMove=-7 where CheckTypeID=1401");
        TfrmPrintOffset w(main, 1401);
        w.show();
        // The box named by the row, XMove or YMove.
        auto *field = child<QSpinBox>(w, box.toLatin1().constData());
        // The text before typing, to compare after the refusal.
        const QString shown = field->text();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        // The box accepts the typed characters beyond its limit; the check comes later, when focus
        // leaves the box.
        QCOMPARE(field->text(), typed);
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        // Tab focus loss is the path that stores, so it is also the one that refuses.
        QApplication::sendEvent(field, &tab);
        QCOMPARE(messages.texts(), QStringList{message});
        // The box goes back to the stored value.
        QCOMPARE(field->text(), shown);
        QCOMPARE(intField(db, "XMove", 1401), 12);
        QCOMPARE(intField(db, "YMove", 1401), -7);
        // The button stores nothing either.
        field->selectAll();
        QTest::keyClicks(field, typed);
        messages.clear();
        click(w, "btSaveMove");
        QCOMPARE(messages.texts().value(0), message);
        // Only the column of the box that was typed into is checked against its starting value.
        QCOMPARE(intField(db, box.toLatin1().constData(), 1401), box == "XMove" ? 12 : -7);
    }

    void manufacturerPageNamesThePrinter()
    {
        test::FakeContext main;
        TfrmPrinterParam w(main);
        // A name with a space, to show it arrives unchanged.
        w.setYourPrinter("KDD TEST");
        UrlCatcher catcher;
        click(w, "Label25");
        QCOMPARE(catcher.urls.size(), 1);
        // The query carries the printer name decoded, space included, before the version.
        QVERIFY(catcher.urls.first().query(QUrl::FullyDecoded).startsWith(QStringLiteral("Printer=KDD TEST&version=")));
    }
};

// QTEST_MAIN creates the QApplication and runs every test slot; the moc include is needed because
// both classes with Q_OBJECT are declared in this file.
QTEST_MAIN(TestCalibrationWindows)
#include "tst_calibration_windows.moc"
