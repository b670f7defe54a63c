// Template management: the data rules (one default, hide and show, deletion
// of rows and files, pictures kept when shared or named outside Image/) and
// the window driven as the user drives it, with its messages and captions.

#include "AppFixture.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "ui/app/MainMDI.h"
#include "ui/entry/CheckKDD.h"
#include "core/storage/Database.h"
#include "ui/templates/CheckTypeMng.h"
#include "core/templates/TemplateAdmin.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace kdd;
using namespace kdd::ui;

namespace {

const QString Apostrophe = QStringLiteral("快递单(O'Brien快递)");

// Reads one column of one template row as text; the column name is pasted into the SQL, so it must
// be a real column of CKTypeTable.
QString field(Database &db, const QString &column, int id)
{
    return db.scalar(QStringLiteral("select %1 from CKTypeTable where CheckTypeID=?").arg(column), {id}).toString();
}

// Returns the first value the query yields as an int, so it suits the count(*) queries used
// throughout.
int count(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toInt();
}

// Lists the ids of every row marked '默认', sorted, as text; the tests expect exactly one entry
// after any change of default.
QStringList defaults(Database &db)
{
    const RowSet rows = db.openQuery(QStringLiteral("select CheckTypeID from CKTypeTable where IsDefault='默认' order by 1"));
    return rows.columnTexts(0);
}

// Adds a shown, non-default template together with one ckControl row, so deleting it can be
// checked against both tables.
void addTemplate(Database &db, int id, const QString &typeName, const QString &imgFile)
{
    db.execCommand(QStringLiteral("insert into CKTypeTable (CheckTypeID, TypeName, TypeDescribe, ImgFile, Visiable, IsDefault)"
                                  " values (?, ?, ?, ?, '启用', '0')"),
                   {id, typeName, typeName, imgFile});
    db.execCommand(QStringLiteral("insert into ckControl (CheckTypeID, CtlName, CtlX, CtlY) values (?, 'ZDHKR', 10, 20)"), {id});
}

QTableWidget *grid(TfrmCheckTypeMng &w)
{
    return w.findChild<QTableWidget *>(QStringLiteral("grdTemplates"));
}

// Scans column 0 of the grid for the id; -1 means the row is not listed, for example after the
// visible-only filter drops a hidden template.
int rowOf(TfrmCheckTypeMng &w, int id)
{
    QTableWidget *g = grid(w);
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text().toInt() == id)
            return r;
    return -1;
}

// Clicks the centre of the row's column-1 cell so the selection changes through the view as a
// user's click would; Ctrl adds to the selection and moves the current row. If the row is missing,
// QVERIFY returns from this helper only, and the calling test goes on with the failure recorded.
void clickRow(TfrmCheckTypeMng &w, int id, Qt::KeyboardModifiers modifiers = {})
{
    QTableWidget *g = grid(w);
    const int row = rowOf(w, id);
    QVERIFY(row >= 0);
    const QRect cell = g->visualRect(g->model()->index(row, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, modifiers, cell.center());
}

void click(TfrmCheckTypeMng &w, const char *button)
{
    // Buttons are found by object name, so renaming one in the window breaks these tests at this
    // check.
    QPushButton *b = w.findChild<QPushButton *>(QString::fromLatin1(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// The checks rely on this seeded data: four templates 1401 to 1404, with 1401 (顺丰速运, kdd_sf.jpg)
// the only default and 1402 (申通快递) owning kdd_sto.jpg and config/kdd1402.ini. Each test builds its
// own temporary folder, so no test sees another's changes.
class TestTemplateAdmin : public QObject
{
    Q_OBJECT

private slots:
    // ---- data rules

    void defaultIsExactlyOneAndShown_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("hiddenFirst");
        QTest::newRow("another template") << 1402 << false;
        // The target is hidden first, to show that making it the default also shows it again.
        QTest::newRow("a hidden template comes back") << 1403 << true;
        QTest::newRow("the default again") << 1401 << false;
        // The template with a quote in its name, which the test adds itself.
        QTest::newRow("name with apostrophe") << 1490 << true;
    }
    void defaultIsExactlyOneAndShown()
    {
        QFETCH(int, id);
        QFETCH(bool, hiddenFirst);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        addTemplate(db, 1490, Apostrophe, "x.jpg");
        // A second row is marked default before the admin exists, so setDefault must clear every
        // other mark, not only one earlier default.
        db.execCommand("update CKTypeTable set IsDefault='默认' where CheckTypeID=1404");   // two marked
        TemplateAdmin admin(db);
        if (hiddenFirst)
            admin.setVisible({id}, false);
        QVERIFY(admin.setDefault(id));
        QCOMPARE(defaults(db), QStringList{QString::number(id)});
        QCOMPARE(field(db, "Visiable", id), TemplateAdmin::Enabled);
        // After the change every row holds either '默认' or '0'; no other IsDefault value is left
        // behind.
        QCOMPARE(count(db, "select count(*) from CKTypeTable where IsDefault<>'默认' and IsDefault<>'0'"), 0);
    }

    void defaultOfMissingTemplateKeepsTheOldOne()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // An unknown id throws DbError, and the existing default 1401 is still marked afterwards.
        QVERIFY_THROWS_EXCEPTION(DbError, TemplateAdmin(db).setDefault(9999));
        QCOMPARE(defaults(db), QStringList{"1401"});
    }

    void hideAndShowEverySelected()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        addTemplate(db, 1490, Apostrophe, "x.jpg");
        TemplateAdmin admin(db);
        // One call hides several templates.
        admin.setVisible({1401, 1490}, false);
        QCOMPARE(field(db, "Visiable", 1401), TemplateAdmin::Hidden);
        QCOMPARE(field(db, "Visiable", 1490), TemplateAdmin::Hidden);
        QCOMPARE(field(db, "Visiable", 1402), TemplateAdmin::Enabled);
        // A hidden default stays the default.
        QCOMPARE(defaults(db), QStringList{"1401"});
        // Five templates after the added one: list(true) leaves out the two hidden ones (3), and
        // list(false) returns all 5.
        QCOMPARE(admin.list(true).size(), 3);
        QCOMPARE(admin.list(false).size(), 5);
        admin.setVisible({1490}, true);
        QCOMPARE(field(db, "Visiable", 1490), TemplateAdmin::Enabled);
        QCOMPARE(admin.list(true).size(), 4);
    }

    void deletionRemovesRowsPictureAndLayout()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        QVERIFY(QFile::exists(tmp.path("Image/kdd_sto.jpg")));
        QVERIFY(QFile::exists(tmp.path("config/kdd1402.ini")));
        // The other templates' control rows are counted first, so the check can prove deletion
        // touches only 1402's rows.
        const int otherItems = count(db, "select count(*) from ckControl where CheckTypeID<>1402");
        QVERIFY(count(db, "select count(*) from ckControl where CheckTypeID=1402") > 0);

        TemplateAdmin admin(db);
        // The target is taken before deleteRows, because once the row is gone deletionTarget
        // returns nothing (see the end of this test); the order is target, then rows, then files.
        const auto target = admin.deletionTarget(1402);
        QVERIFY(target);
        QCOMPARE(target->iniName, QStringLiteral("kdd1402.ini"));
        admin.deleteRows(1402);
        const TemplateFilesResult files = admin.deleteFiles(tmp.folder(), *target);
        QVERIFY(files.pictureRemoved);
        QVERIFY(files.layoutRemoved);

        QCOMPARE(count(db, "select count(*) from CKTypeTable where CheckTypeID=1402"), 0);
        QCOMPARE(count(db, "select count(*) from ckControl where CheckTypeID=1402"), 0);
        QCOMPARE(count(db, "select count(*) from ckControl where CheckTypeID<>1402"), otherItems);
        QVERIFY(!QFile::exists(tmp.path("Image/kdd_sto.jpg")));
        QVERIFY(!QFile::exists(tmp.path("config/kdd1402.ini")));
        QVERIFY(QFile::exists(tmp.path("Image/kdd_sf.jpg")));
        QVERIFY(QFile::exists(tmp.path("config/kdd1401.ini")));
        QVERIFY(!admin.deletionTarget(1402));
    }

    void sharedPictureIsKeptUntilTheLastUser()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        // 1403 gets the same picture name with a trailing blank, so the picture counts as shared
        // only if the names are compared after trimming.
        db.execCommand("update CKTypeTable set ImgFile='kdd_sto.jpg ' where CheckTypeID=1403");
        TemplateAdmin admin(db);
        // Deleting 1402 finds 1403 still using the picture, reports it shared and keeps the file;
        // deleting 1403 afterwards removes it.
        for (int id : {1402, 1403}) {
            const auto target = admin.deletionTarget(id);
            QVERIFY(target);
            admin.deleteRows(id);
            const TemplateFilesResult files = admin.deleteFiles(tmp.folder(), *target);
            QCOMPARE(files.pictureShared, id == 1402);
            QCOMPARE(QFile::exists(tmp.path("Image/kdd_sto.jpg")), id == 1402);
        }
    }

    void pictureNameOutsideImageIsRefused_data()
    {
        QTest::addColumn<QString>("imgFile");
        QTest::newRow("parent") << "../Data/EPData.ini";
        QTest::newRow("backslash parent") << "..\\Data\\EPData.ini";
        QTest::newRow("sub folder back") << "sub/../kdd_sf.jpg";
        // Replaced below by the absolute path of Data/EPData.ini, which depends on the temporary
        // folder made for each run.
        QTest::newRow("absolute") << "@ABS@";
        QTest::newRow("drive") << "C:kdd_sf.jpg";
        QTest::newRow("dot dot") << "..";
        // An empty name gives nothing to delete, so it is not reported as refused.
        QTest::newRow("empty") << "";
    }
    void pictureNameOutsideImageIsRefused()
    {
        QFETCH(QString, imgFile);
        test::TempProgramFolder tmp;
        const QString outside = tmp.path("Data/EPData.ini");
        if (imgFile == "@ABS@")
            imgFile = outside;
        // Each of these names gives an empty path, so nothing outside Image/ can be reached.
        QVERIFY(TemplateAdmin::picturePath(tmp.folder(), imgFile).isEmpty());

        Database db(tmp.folder(), "t");
        db.execCommand("update CKTypeTable set ImgFile=? where CheckTypeID=1402", {imgFile});
        TemplateAdmin admin(db);
        const auto target = admin.deletionTarget(1402);
        admin.deleteRows(1402);
        // Deletion still finishes for a refused name: the rows and the layout file go, while no
        // picture file is touched.
        const TemplateFilesResult files = admin.deleteFiles(tmp.folder(), *target);
        QVERIFY(!files.pictureRemoved);
        QCOMPARE(files.pictureRefused, !imgFile.isEmpty());
        QVERIFY(QFile::exists(outside));
        QVERIFY(QFile::exists(tmp.path("Image/kdd_sf.jpg")));
        QVERIFY(files.layoutRemoved);
    }

    void plainPictureNameStaysInImage()
    {
        test::TempProgramFolder tmp;
        // A leading blank is trimmed, and the path stays inside Image/.
        const QString path = TemplateAdmin::picturePath(tmp.folder(), " kdd_sf.jpg");
        QVERIFY(!path.isEmpty());
        QVERIFY(QFile::exists(path));
    }

    // ---- the window

    void windowListsTemplates()
    {
        test::AppFixture app;
        TfrmCheckTypeMng w(*app.main);
        w.show();
        // The caption carries the number of listed rows, here all four templates.
        QCOMPARE(w.windowTitle(), QStringLiteral("快递模板管理(查询4个)"));
        QTableWidget *g = grid(w);
        QStringList titles;
        QList<int> widths;
        for (int c = 0; c < g->columnCount(); ++c) {
            titles << g->horizontalHeaderItem(c)->text();
            widths << g->columnWidth(c);
        }
        QCOMPARE(titles, (QStringList{"编号", "单据种类", "是否出现在列表中", "默认"}));
        QCOMPARE(widths, (QList<int>{35, 125, 100, 50}));
        QCOMPARE(g->item(rowOf(w, 1401), 3)->text(), QStringLiteral("默认"));
        QCOMPARE(g->item(rowOf(w, 1401), 1)->text(), QStringLiteral("快递单(顺丰速运)"));
    }

    void windowHidesSelectedRowsAndShowsThemAgain()
    {
        test::AppFixture app;
        TfrmCheckTypeMng w(*app.main);
        w.show();
        // Turns on the visible-only filter, so rows hidden later drop out of the grid.
        w.findChild<QCheckBox *>("ckVisiableOnly")->click();
        clickRow(w, 1402);
        clickRow(w, 1404, Qt::ControlModifier);
        QCOMPARE(w.selectedIds().size(), 2);
        click(w, "btHide");
        // The grid reloads after hiding, and the two hidden rows leave it along with the count in
        // the caption.
        QCOMPARE(w.rowCount(), 2);
        QCOMPARE(rowOf(w, 1402), -1);
        QCOMPARE(rowOf(w, 1404), -1);
        QCOMPARE(w.windowTitle(), QStringLiteral("快递模板管理(查询2个)"));

        // Turning the filter off lists the hidden rows again, with column 2 showing their hidden
        // state.
        w.findChild<QCheckBox *>("ckVisiableOnly")->click();
        QCOMPARE(w.rowCount(), 4);
        QCOMPARE(grid(w)->item(rowOf(w, 1402), 2)->text(), TemplateAdmin::Hidden);
        clickRow(w, 1402);
        clickRow(w, 1404, Qt::ControlModifier);
        click(w, "btShow");
        Database &db = app.main->connection();
        QCOMPARE(field(db, "Visiable", 1402), TemplateAdmin::Enabled);
        QCOMPARE(field(db, "Visiable", 1404), TemplateAdmin::Enabled);
        // Hiding and showing neither ask nor report anything.
        QVERIFY(app.messages.messages.isEmpty());
    }

    void windowMakesHiddenTemplateDefault()
    {
        test::AppFixture app;
        Database &db = app.main->connection();
        TemplateAdmin(db).setVisible({1403}, false);
        TfrmCheckTypeMng w(*app.main);
        w.show();
        clickRow(w, 1403);
        click(w, "btSetToDefault");
        // Setting a default reports success with the 提示 caption.
        QCOMPARE(app.messages.last(), QStringLiteral("默认快递单设置成功！"));
        QCOMPARE(app.messages.messages.last().caption, QStringLiteral("提示"));
        QCOMPARE(defaults(db), QStringList{"1403"});
        QCOMPARE(grid(w)->item(rowOf(w, 1403), 3)->text(), QStringLiteral("默认"));
        // As in the data rules, the new default is shown again, and the grid reflects that after
        // reloading.
        QCOMPARE(grid(w)->item(rowOf(w, 1403), 2)->text(), TemplateAdmin::Enabled);
        // The former default's column shows the raw IsDefault value '0'.
        QCOMPARE(grid(w)->item(rowOf(w, 1401), 3)->text(), QStringLiteral("0"));
    }

    void windowWithEmptyGridRefusesDefault()
    {
        test::AppFixture app;
        // With every template hidden and the filter on, the grid is empty, which is the case under
        // test.
        TemplateAdmin(app.main->connection()).setVisible({1401, 1402, 1403, 1404}, false);
        TfrmCheckTypeMng w(*app.main);
        w.show();
        w.findChild<QCheckBox *>("ckVisiableOnly")->click();
        QCOMPARE(w.rowCount(), 0);
        click(w, "btSetToDefault");
        QCOMPARE(app.messages.texts(), QStringList{"没有选中要设置的快递单！"});
        // Delete with no current row shows nothing, so the single message from the default attempt
        // is still the only one.
        click(w, "btDelete");
        QCOMPARE(app.messages.messages.size(), 1);
    }

    void windowDeletesTheCurrentRowOnly()
    {
        test::AppFixture app;
        Database &db = app.main->connection();
        TfrmCheckTypeMng w(*app.main);
        w.show();
        clickRow(w, 1403);
        // 1403 stays selected, but the Ctrl-click makes 1402 the current row; deletion acts on the
        // current row only.
        clickRow(w, 1402, Qt::ControlModifier);
        QCOMPARE(w.currentId(), 1402);

        // Queued answer: the user says no to the confirmation question.
        app.messages.answers << false;
        click(w, "btDelete");
        QCOMPARE(app.messages.messages.size(), 1);
        const auto question = app.messages.messages.first();
        QVERIFY(question.question);
        QCOMPARE(question.text, QStringLiteral("确认删除票据模板【快递单(申通快递)】吗？"));
        QCOMPARE(question.caption, QStringLiteral("警告"));
        // The question uses the information icon even though its caption is 警告.
        QCOMPARE(question.icon, Messages::Icon::Information);
        // Saying no leaves the rows and the picture in place.
        QCOMPARE(count(db, "select count(*) from CKTypeTable"), 4);
        QVERIFY(QFile::exists(app.tmp.path("Image/kdd_sto.jpg")));

        // Recorded messages are cleared so the second attempt's messages can be checked alone.
        app.messages.clear();
        app.messages.answers << true;
        click(w, "btDelete");
        QCOMPARE(app.messages.texts().last(), QStringLiteral("   模板已经删除成功了！~  "));
        QCOMPARE(app.messages.messages.last().caption, QStringLiteral("提示"));
        QCOMPARE(count(db, "select count(*) from CKTypeTable"), 3);
        QCOMPARE(count(db, "select count(*) from CKTypeTable where CheckTypeID=1403"), 1);
        QCOMPARE(count(db, "select count(*) from ckControl where CheckTypeID=1402"), 0);
        QVERIFY(!QFile::exists(app.tmp.path("Image/kdd_sto.jpg")));
        QVERIFY(!QFile::exists(app.tmp.path("config/kdd1402.ini")));
        // Another template's picture is left alone.
        QVERIFY(QFile::exists(app.tmp.path("Image/kdd_yto.jpg")));
        QCOMPARE(w.rowCount(), 3);
        QCOMPARE(w.windowTitle(), QStringLiteral("快递模板管理(查询3个)"));
    }

    void windowDeletesTemplateWithApostrophe()
    {
        test::AppFixture app;
        Database &db = app.main->connection();
        // No answer is queued here, yet the deletion goes ahead, so the recorder answers yes when
        // its queue is empty. The kept kdd_sf.jpg shows a shared picture survives a deletion made
        // from the window.
        addTemplate(db, 1490, Apostrophe, "kdd_sf.jpg");   // shares the picture of 1401
        TfrmCheckTypeMng w(*app.main);
        w.show();
        clickRow(w, 1490);
        click(w, "btDelete");
        QCOMPARE(app.messages.texts(),
                 (QStringList{"确认删除票据模板【" + Apostrophe + "】吗？", "   模板已经删除成功了！~  "}));
        QCOMPARE(count(db, "select count(*) from CKTypeTable where CheckTypeID=1490"), 0);
        QCOMPARE(count(db, "select count(*) from ckControl where CheckTypeID=1490"), 0);
        QVERIFY(QFile::exists(app.tmp.path("Image/kdd_sf.jpg")));
    }

    void windowRefusesTemplateWithoutKind_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::newRow("no parenthesis") << "无括号模板";
        QTest::newRow("unknown kind") << "明信片(邮政)";
    }
    void windowRefusesTemplateWithoutKind()
    {
        QFETCH(QString, typeName);
        test::AppFixture app;
        Database &db = app.main->connection();
        addTemplate(db, 1490, typeName, "kdd_sto.jpg");
        TfrmCheckTypeMng w(*app.main);
        w.show();
        clickRow(w, 1490);
        click(w, "btDelete");
        // A template whose name gives no known kind is refused before any question is asked, and
        // nothing is deleted.
        QCOMPARE(app.messages.texts(), QStringList{"获取单据类型失败：" + typeName});
        QCOMPARE(count(db, "select count(*) from CKTypeTable where CheckTypeID=1490"), 1);
        QCOMPARE(count(db, "select count(*) from ckControl where CheckTypeID=1490"), 1);
        QVERIFY(QFile::exists(app.tmp.path("Image/kdd_sto.jpg")));
    }

    void windowDeletionFailureKeepsEverything()
    {
        test::AppFixture app;
        Database &db = app.main->connection();
        // This SQLite trigger aborts every delete on CKTypeTable. Unchanged control rows and files
        // then show the control rows are not left half-deleted, and files are removed only after
        // the rows are gone.
        db.execCommand("create trigger keep_templates before delete on CKTypeTable"
                       " begin select raise(abort, 'kept'); end");
        const int items = count(db, "select count(*) from ckControl where CheckTypeID=1402");
        TfrmCheckTypeMng w(*app.main);
        w.show();
        clickRow(w, 1402);
        click(w, "btDelete");
        QCOMPARE(app.messages.texts().last(), QStringLiteral("   模板删除失败！~   "));
        QCOMPARE(count(db, "select count(*) from ckControl where CheckTypeID=1402"), items);
        QCOMPARE(count(db, "select count(*) from CKTypeTable where CheckTypeID=1402"), 1);
        QVERIFY(QFile::exists(app.tmp.path("Image/kdd_sto.jpg")));
        QVERIFY(QFile::exists(app.tmp.path("config/kdd1402.ini")));
    }

    void windowWheelMovesCurrentRow()
    {
        test::AppFixture app;
        TfrmCheckTypeMng w(*app.main);
        w.show();
        QTableWidget *g = grid(w);
        w.activateWindow();
        // The grid can take focus only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        g->setFocus();
        // Starts from row 1 so both directions can be checked.
        g->setCurrentCell(1, 1);
        const QPoint at = g->viewport()->rect().center();
        // An angle delta of -120 is one notch downward.
        QWheelEvent down(at, g->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        // Without focus the wheel result means nothing, so the test is skipped instead of failing.
        if (!g->hasFocus())
            QSKIP("no focus on this platform");
        QApplication::sendEvent(g->viewport(), &down);
        // One notch down moves the current row from 1 to 2.
        QCOMPARE(g->currentRow(), 2);
        QWheelEvent up(at, g->viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g->viewport(), &up);
        QApplication::sendEvent(g->viewport(), &up);
        // Two notches up move it from 2 back to 0.
        QCOMPARE(g->currentRow(), 0);
    }

    // Deleting or hiding the template the entry window shows: a deleted one
    // gives way to the default template, a hidden one stays shown until
    // another is chosen; the chooser never goes blank and what was typed
    // stays.
    void entryWindowFollowsDeletionAndHiding()
    {
        test::AppFixture app(false, true);
        TfmCheckKDD *entry = app.entry();
        auto *chooser = entry->findChild<QComboBox *>("zdZYYYQC");
        // Choosing EMS by its text switches the entry window to template 1404.
        chooser->setCurrentText(QStringLiteral("EMS"));
        QCOMPARE(entry->currentTemplate(), 1404);
        // Typed text that must survive the template changes below.
        entry->setControlText("zdSKRLXR", QStringLiteral("赵六"));

        TfrmCheckTypeMng w(*app.main);
        w.show();
        clickRow(w, 1404);
        click(w, "btHide");
        // Hiding does not move the entry window off the template it shows.
        QCOMPARE(entry->currentTemplate(), 1404);
        QCOMPARE(entry->templateChooserText(), QStringLiteral("EMS"));

        app.messages.answers << true;
        clickRow(w, 1404);
        click(w, "btDelete");
        QCOMPARE(app.messages.texts().last(), QStringLiteral("   模板已经删除成功了！~  "));
        // Deleting the shown template switches both the entry window and the main window to the
        // default 1401.
        QCOMPARE(entry->currentTemplate(), 1401);
        QCOMPARE(entry->templateChooserText(), QStringLiteral("顺丰速运"));
        QCOMPARE(app.main->currentTemplate().id(), 1401);
        // The deleted template's entry is gone from the chooser.
        QCOMPARE(chooser->findText(QStringLiteral("EMS")), -1);
        QCOMPARE(entry->width(), 780);
        QCOMPARE(entry->controlText("zdSKRLXR"), QStringLiteral("赵六"));
    }

    void menuOpensTheWindowModally()
    {
        test::AppFixture app;
        QString seen;
        bool modal = false;
        // trigger() below blocks while the modal dialog runs, so this zero-delay timer fires
        // inside the dialog's event loop. It reads the caption and modal state and closes the
        // dialog through Button1; any other modal widget is closed so the test cannot hang.
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *mng = qobject_cast<TfrmCheckTypeMng *>(w)) {
                seen = mng->windowTitle();
                modal = mng->isModal();
                QTest::mouseClick(mng->findChild<QPushButton *>("Button1"), Qt::LeftButton);
            } else if (w) {
                w->close();
            }
        });
        app.main->action("nShowHiden")->trigger();
        QVERIFY(modal);
        QCOMPARE(seen, QStringLiteral("快递模板管理(查询4个)"));
    }

    void entryWithoutDefaultOpensTheWindow()
    {
        test::AppFixture app;
        // With no default left, starting a new waybill opens the template window modally.
        app.main->connection().execCommand("update CKTypeTable set IsDefault='0'");
        QString seen;
        QTimer::singleShot(0, [&] {
            if (auto *mng = qobject_cast<TfrmCheckTypeMng *>(QApplication::activeModalWidget())) {
                seen = mng->windowTitle();
                // The user picks a default template there.
                mng->findChild<QTableWidget *>("grdTemplates")->setCurrentCell(rowOf(*mng, 1402), 1);
                // The slot is called directly, after setting the current cell in code.
                mng->btSetToDefaultClick();
                // Rejecting closes the dialog and lets m_new_kddClick return.
                mng->reject();
            } else if (QWidget *w = QApplication::activeModalWidget()) {
                w->close();
            }
        });
        app.main->m_new_kddClick();
        QCOMPARE(seen, QStringLiteral("快递模板管理(查询4个)"));
        QVERIFY(app.messages.texts().contains("默认快递单设置成功！"));
        // The default chosen in the window is saved.
        QCOMPARE(defaults(app.main->connection()), QStringList{"1402"});
    }
};

QTEST_MAIN(TestTemplateAdmin)
#include "tst_template_admin.moc"
