/*
 * Checks TemplateSurface, which places a form's named inputs over a picture panel from a
 * template's layout file, builds tick boxes from the template's options, and answers lookups by
 * label and describe. Bench builds a window, a panel holding a picture and three named inputs, and
 * a surface over them all. It fills NameDict with names in mixed case, three defCheck rows and a
 * name that has no widget. A message handler records each prompt as caption|text so the tests can
 * compare prompts instead of showing them.
 */
#include "../printing/PrintFixture.h"
#include "TestSupport.h"
#include "ui/services/Messages.h"
#include "core/templates/BillKinds.h"
#include "ui/widgets/TemplateSurface.h"
#include "core/util/IniFile.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace kdd;

namespace {

// A window with a picture panel holding a few inputs of the form.
struct Bench
{
    // Declaration order is construction order: the database needs the folder, and the surface is
    // built last, once the widgets and the database exist.
    test::TempProgramFolder tmp;
    Database db{tmp.folder(), QStringLiteral("surface")};
    QWidget window;
    QWidget *panel = new QWidget(&window);
    QLabel *picture = new QLabel(panel);
    QLineEdit *zdHKR = new QLineEdit(panel);
    QLineEdit *zdSKR = new QLineEdit(panel);
    QPlainTextEdit *zdHkrDZ = new QPlainTextEdit(panel);
    ui::TemplateSurface surface{&window, panel, picture, db, tmp.folder()};
    QStringList messages;

    Bench()
    {
        // The surface finds inputs by these object names. appliesLayout shows that the NameDict
        // rows ZDHKR and zdskr still match them despite their case.
        zdHKR->setObjectName("zdHKR");
        zdSKR->setObjectName("zdSKR");
        zdHkrDZ->setObjectName("zdHkrDZ");
        db.execCommand("delete from NameDict");
        db.execCommand("delete from CKTypeTable");
        // The defCheck rows are the names the tick boxes take. zdNoSuch has a label but no widget,
        // which controlsByLabel relies on.
        for (const char *name : {"ZDHKR", "zdskr", "zdHkrDZ", "defCheck0", "defCheck1", "defCheck2", "zdNoSuch"})
            db.execCommand("insert into NameDict (CtlName, CtlLabel, CheckTypeName, ShowOrd) values (?,?,?,0)",
                           {QString::fromLatin1(name), QStringLiteral("标签") + QString::fromLatin1(name), kWaybillKind});
        ui::Messages::setHandler([this](const ui::Messages::Message &m) {
            messages << m.caption + '|' + m.text;
            return true;
        });
    }
    // Clearing the handler keeps later prompts from writing into the list of a Bench that is
    // already destroyed.
    ~Bench() { ui::Messages::setHandler({}); }

    void layout(int id, const QString &text) { QVERIFY(IniFile::writeText(layoutIniPath(tmp.folder(), id), text)); }
    QStringList captions() const
    {
        QStringList out;
        // Lists the boxes in the order tickBoxes returns them, each as objectName=caption.
        for (QCheckBox *b : surface.tickBoxes())
            out << b->objectName() + '=' + b->text();
        return out;
    }
};

} // namespace

class TestTemplateSurface : public QObject
{
    Q_OBJECT

private slots:
    // Inputs named by NameDict (any case) take the layout's place and
    // visibility; a bad value is told once and counts as 0.
    void appliesLayout()
    {
        // zdSKR.y=oops makes y and the fields after it 0, giving 5,0,0,0, and it is reported
        // exactly once. defCheck0 has no keys, so it stays hidden while defCheck1 is placed on the
        // panel.
        Bench b;
        test::putTemplate(b.db, 9401, "快递单(x)", "x", 0, 0, 0, "寄付,到付");
        b.layout(9401, "[view]\nzdhkr.x=10\nZDHKR.y=20\nzdHKR.w=200\nzdHKR.h=22\nzdHKR.v=1\n"
                       "zdSKR.x=5\nzdSKR.y=oops\nzdSKR.w=50\nzdSKR.v=1\n"
                       "defCheck1.x=300\ndefCheck1.y=40\ndefCheck1.w=60\ndefCheck1.h=18\ndefCheck1.v=1\n");
        QVERIFY(b.surface.showTemplate(9401));
        QCOMPARE(b.zdHKR->geometry(), QRect(10, 20, 200, 22));
        QVERIFY(!b.zdHKR->isHidden());
        QCOMPARE(b.zdSKR->geometry(), QRect(5, 0, 0, 0));
        QCOMPARE(b.messages, QStringList{"提示|控件位置初始化错误！zdSKR"});
        // No keys: hidden at the corner, one pixel square.
        QCOMPARE(b.zdHkrDZ->geometry(), QRect(0, 0, 1, 1));
        QVERIFY(b.zdHkrDZ->isHidden());
        QCOMPARE(b.captions(), QStringList({"defCheck0=寄付", "defCheck1=到付"}));
        QVERIFY(b.surface.tickBoxes().at(0)->isHidden());
        QCOMPARE(b.surface.tickBoxes().at(1)->geometry(), QRect(300, 40, 60, 18));
        QVERIFY(!b.surface.tickBoxes().at(1)->isHidden());
        QCOMPARE(b.surface.tickBoxes().at(1)->parentWidget(), b.panel);

        // The same template again does nothing.
        b.messages.clear();
        // Showing the template that is already shown returns false, and nothing is reported again.
        QVERIFY(!b.surface.showTemplate(9401));
        QVERIFY(b.messages.isEmpty());
    }

    // "" gives one box with an empty caption, "a,b," three; boxes left from
    // a template with more options are not among the options.
    void tickBoxes()
    {
        // Switching from three options to one leaves only defCheck0 among the boxes. The other two
        // boxes remain children of the window, and defCheck1 keeps its old caption b.
        Bench b;
        test::putTemplate(b.db, 9401, "快递单(x)", "x", 0, 0, 0, "a,b,");
        test::putTemplate(b.db, 9402, "快递单(y)", "y", 0, 0, 0, "");
        b.surface.showTemplate(9401);
        QCOMPARE(b.captions(), QStringList({"defCheck0=a", "defCheck1=b", "defCheck2="}));
        // Before any layout places them, the boxes are stacked down the panel. The second one sits
        // at (20, 60).
        b.surface.loadCheckBox();   // before the layout places them: stacked down the panel
        QCOMPARE(b.surface.tickBoxes().at(1)->pos(), QPoint(20, 60));
        QCOMPARE(b.window.findChildren<QCheckBox *>().size(), 3);
        b.surface.showTemplate(9402);
        QCOMPARE(b.captions(), QStringList({"defCheck0="}));
        auto *left = b.window.findChild<QCheckBox *>("defCheck1");
        QVERIFY(left && left->text() == "b");
        QCOMPARE(b.window.findChildren<QCheckBox *>().size(), 3);
    }

    void tickTitles()
    {
        Bench b;
        test::putTemplate(b.db, 9401, "快递单(x)", "x", 0, 0, 0, "寄付,到付,保价");
        b.surface.showTemplate(9401);
        QCOMPARE(b.surface.getItemCheckTitle(), QString());
        // Only captions that are options get ticked, so 其他 is ignored. The result lists ticked
        // captions in option order, so "保价,寄付,其他" reads back as "寄付,保价".
        b.surface.setItemCheckTitle("保价,寄付,其他");
        QCOMPARE(b.surface.getItemCheckTitle(), QStringLiteral("寄付,保价"));
        // Ticking does not untick: 到付 joins 寄付 and 保价. Only the empty text that follows clears
        // them all.
        b.surface.setItemCheckTitle("到付");   // adds to what is ticked
        QCOMPARE(b.surface.getItemCheckTitle(), QStringLiteral("寄付,到付,保价"));
        b.surface.setItemCheckTitle("");
        QCOMPARE(b.surface.getItemCheckTitle(), QString());
    }

    // An empty option stays unticked when a waybill without ticks is shown.
    void emptyTitleTicksNothing()
    {
        Bench b;
        test::putTemplate(b.db, 9401, "快递单(x)", "x", 0, 0, 0, "");
        b.surface.showTemplate(9401);
        b.surface.setItemCheckTitle("");
        // The single box has an empty caption, yet an empty title still leaves it unticked.
        QVERIFY(!b.surface.tickBoxes().at(0)->isChecked());
    }

    void pictureAndDefaults()
    {
        // The picture is saved as Image/dhd_default.jpg, the name the row reports. The default
        // lookup finds 9401 without running the callback, and the describe lookup finds it by 顺丰.
        // After loadParam the picture sits at (2, 2) at 780×420, whatever the 40×30 size of the
        // image.
        Bench b;
        test::putTemplate(b.db, 9401, "快递单(x)", "顺丰", 0, 0, 0, "", "启用", "默认");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QDir().mkpath(b.tmp.path("Image"));
        QVERIFY(image.save(b.tmp.path("Image/dhd_default.jpg")));
        bool managementOpened = false;
        QCOMPARE(b.surface.getDefaultDHDID([&] { managementOpened = true; }), 9401);
        QVERIFY(!managementOpened);
        QCOMPARE(b.surface.getCheckTypeIDByDescribe("顺丰"), 9401);
        QCOMPARE(b.surface.currentTemplate(), 9401);
        const auto row = b.surface.loadParam(9401);
        QVERIFY(row);
        QCOMPARE(b.picture->geometry(), QRect(2, 2, 780, 420));
        QCOMPARE(b.panel->width(), 780);
        QVERIFY(!b.picture->pixmap().isNull());

        // IsDefault='1' is not 默认, so no default remains. The lookup returns 0, shows the prompt
        // and runs the callback that opens management.
        b.db.execCommand("update CKTypeTable set IsDefault='1'");
        QCOMPARE(b.surface.getDefaultDHDID([&] { managementOpened = true; }), 0);
        QVERIFY(managementOpened);
        QCOMPARE(b.messages, QStringList{"提示|没有设定默认的快递单，请在\"系统管理->显示隐藏单据\"菜单中设置默认快递单！"});
    }

    void controlsByLabel()
    {
        Bench b;
        // The label has spaces around it and its row says zdskr, yet it still finds the zdSKR
        // input. A label whose control has no widget gives nullptr, while ALoadCheckItems counts
        // all seven waybill rows.
        QCOMPARE(b.surface.getControlByLabel(" 标签zdskr "), b.zdSKR);
        QCOMPARE(b.surface.getControlByLabel("标签zdNoSuch"), nullptr);
        QCOMPARE(b.surface.ALoadCheckItems().size(), 7);
    }
};

// The surface works on real widgets, so this needs the full GUI application.
QTEST_MAIN(TestTemplateSurface)
#include "tst_templatesurface.moc"
