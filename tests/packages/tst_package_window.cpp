// The package window driven as a seller drives it, offscreen: choosing
// packages (and the paths it refuses), the two lists of each page, export
// into a new package and import back, messages for packages that are not
// ours, pictures previewed, and the windows that open it.

#include "AppFixture.h"
#include "MessageRecorder.h"
#include "PackageFixture.h"
#include "TestSupport.h"
#include "ui/app/MainMDI.h"
#include "ui/entry/CheckKDD.h"
#include "core/storage/Database.h"
#include "ui/templates/BillImportExport.h"
#include "ui/templates/CheckTypeMng.h"
#include "ui/templates/ImageShow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kdd;
using namespace kdd::ui;
using namespace kdd::test;

namespace {

// SF and STO are two template names the fresh program folder is expected to hold. The tests below
// find SF under CheckTypeID 1401.
const QString SF = QStringLiteral("快递单(顺丰速运)");
const QString STO = QStringLiteral("快递单(申通快递)");
// Refused is the message expected whenever a chosen import path is rejected.
const QString Refused = QStringLiteral("请选择标准的票据包，例如：新家豪速递.mbp");
// AccessError starts every message about a file that cannot be read as a package. The old-format
// case appends a second line to it.
const QString AccessError = QStringLiteral(":),数据包访问异常！");

// control looks up a child by objectName and aborts the run with qFatal when it is missing, since
// every later step would dereference it. T defaults to QWidget for checks that need only QWidget
// members.
template<typename T = QWidget>
T *control(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// entries returns the item texts in display order, so comparing them also checks sorting.
QStringList entries(QWidget &w, const char *list)
{
    QStringList out;
    auto *l = control<QListWidget>(w, list);
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// click sends a real mouse click, so the button's clicked signal fires as it would for a user.
void click(QWidget &w, const char *button)
{
    QTest::mouseClick(control<QPushButton>(w, button), Qt::LeftButton);
}

bool enabled(QWidget &w, const char *name)
{
    return control(w, name)->isEnabled();
}

// As the mouse does it: the first click of the two presses the entry.
void doubleClick(QListWidget *list, QListWidgetItem *item)
{
    // Mouse events go to the viewport, which contains the item rectangles, and not to the list
    // widget itself. The item's centre is used for both clicks.
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// choose requires exactly one exact match and makes it the current item, which buttons such as
// btESelect then act on.
void choose(QWidget &w, const char *list, const QString &text)
{
    auto *l = control<QListWidget>(w, list);
    const QList<QListWidgetItem *> found = l->findItems(text, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    l->setCurrentItem(found.first());
}

// The package window on a fresh program folder, with the file dialog
// replaced by a script of answers.
struct WindowFixture
{
    // Members are built in declaration order, so tmp and packages already exist when window is
    // built from tmp.folder() in the initializer list.
    explicit WindowFixture(TfrmBillImportExport::Pages pages = TfrmBillImportExport::Pages::Both)
        : window(tmp.folder(), pages)
    {
        // The chooser records each FileChoice and hands out the next scripted path. When the queue
        // is empty it answers an empty string, as a cancelled dialog would.
        window.setFileChooser([this](TfrmBillImportExport::FileChoice choice, const QString &, QWidget *) {
            choices << choice;
            return files.isEmpty() ? QString() : files.takeFirst();
        });
        window.show();
    }

    QString packagePath(const QString &name) const { return packages.filePath(name); }
    // The database is opened on first use under the connection name "check", so a test that never
    // reads it opens no connection.
    Database &db()
    {
        if (!database)
            database = std::make_unique<Database>(tmp.folder(), QStringLiteral("check"));
        return *database;
    }
    void showExportPage()
    {
        auto *tabs = control<QTabWidget>(window, "pcMain");
        tabs->setCurrentWidget(control(window, "tsExport"));
    }

    // tmp must stay declared before window, which is built from it. database is declared last, so
    // it is destroyed first.
    TempProgramFolder tmp;
    QTemporaryDir packages;
    // messages collects what the window shows. Its answers list supplies the replies to questions,
    // as in exportPathsAndFailures.
    MessageRecorder messages;
    QStringList files;
    QList<TfrmBillImportExport::FileChoice> choices;
    TfrmBillImportExport window;
    std::unique_ptr<Database> database;
};

// Catches the web pages the window opens instead of starting a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // This object becomes the handler for every https URL. Qt invokes the slot named "open" by
    // name, so it must match the slot below. The destructor unregisters the handler so later tests
    // get the default one.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// The tests drive the window through real clicks and scripted file choices, then check the visible
// lists, the recorded messages, the database rows and the files in the program folder.
class TestPackageWindow : public QObject
{
    Q_OBJECT

private slots:
    // Two of the four templates are exported into a new package. The database is then changed, and
    // importing both back must restore the exported state.
    void exportIntoANewPackageAndImportBack()
    {
        WindowFixture f;
        QCOMPARE(f.window.windowTitle(), QStringLiteral("导入、导出票据格式"));
        QCOMPARE(control<QLineEdit>(f.window, "edtImportBillsFile")->text(), QStringLiteral("请选择票据包文件"));
        for (const char *name : {"btImpSel", "btImpSelAll", "btImpClear", "btImport"})
            QVERIFY2(!enabled(f.window, name), name);

        f.showExportPage();
        QStringList sorted = entries(f.window, "listExpExists");
        QCOMPARE(sorted.size(), 4);
        // The list must already be in locale-aware order, so it is compared with a sorted copy of
        // itself.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
        QCOMPARE(entries(f.window, "listExpExists"), sorted);
        QVERIFY(!enabled(f.window, "btExport"));
        choose(f.window, "listExpExists", STO);
        click(f.window, "btESelect");
        choose(f.window, "listExpExists", SF);
        click(f.window, "btESelect");
        QCOMPARE(entries(f.window, "ListExpSel"), (QStringList{STO, SF}));   // sorted

        // The package does not exist yet, so choosing it makes the window ask whether to create it
        // (checked through the question flag below).
        const QString path = f.packagePath("我的模板.mbp");
        f.files << path;
        click(f.window, "btBrowseExport");
        QCOMPARE(f.choices.last(), TfrmBillImportExport::FileChoice::ExportPackage);
        QVERIFY(f.messages.messages.last().question);   // a new file is asked for
        QCOMPARE(control<QLineEdit>(f.window, "edtExportFolder")->text(), path);
        QVERIFY(enabled(f.window, "btExport"));
        f.messages.clear();
        click(f.window, "btExport");
        QCOMPARE(f.messages.texts(),
                 QStringList{QStringLiteral("导出完成：共 2 个单据，成功 2 个，失败 0 个。\n票据包：") + path});
        // After a full success the chosen list is emptied, while the source list keeps all 4
        // templates.
        QCOMPARE(entries(f.window, "ListExpSel"), QStringList());
        QCOMPARE(entries(f.window, "listExpExists").size(), 4);

        // The seller changes one template and deletes the other, then takes
        // both back from the package.
        f.db().execCommand("update CKTypeTable set XMove=77 where CheckTypeID=1401");
        f.db().execCommand("delete from ckControl where CheckTypeID=1402");
        f.db().execCommand("delete from CKTypeTable where CheckTypeID=1402");
        const int sfItems = f.db().scalar("select count(*) from ckControl where CheckTypeID=1401").toInt();

        control<QTabWidget>(f.window, "pcMain")->setCurrentWidget(control(f.window, "tsImport"));
        f.messages.clear();
        f.files << path;
        // A valid package shows no message at all when it is chosen.
        click(f.window, "btBrowseImport");
        QCOMPARE(f.messages.texts(), QStringList());
        QCOMPARE(control<QLineEdit>(f.window, "edtImportBillsFile")->text(), path);
        // The first template of the package is chosen at once.
        QCOMPARE(entries(f.window, "lstImpSel"), QStringList{STO});
        QCOMPARE(entries(f.window, "lstImpFrom"), QStringList{SF});
        QVERIFY(enabled(f.window, "btImport"));
        click(f.window, "btImpSelAll");
        QCOMPARE(entries(f.window, "lstImpSel"), (QStringList{STO, SF}));
        QCOMPARE(entries(f.window, "lstImpFrom"), QStringList());
        click(f.window, "btImport");
        QCOMPARE(f.messages.texts(), QStringList{"导入完成：共 2 个单据，成功 2 个，失败 0 个。"});
        QCOMPARE(entries(f.window, "lstImpSel"), QStringList());
        QVERIFY(!enabled(f.window, "btImport"));

        // The package value 0, exported before the change to 77, replaces the changed value, and
        // 1401 keeps its item count.
        QCOMPARE(f.db().scalar("select XMove from CKTypeTable where CheckTypeID=1401").toInt(), 0);
        QCOMPARE(f.db().scalar("select count(*) from ckControl where CheckTypeID=1401").toInt(), sfItems);
        // The deleted STO template returns under the next ID, 1405, and not its old 1402. Its ini
        // and picture files are written under config and Image.
        QCOMPARE(f.db().scalar("select CheckTypeID from CKTypeTable where TypeName=?", {STO}).toInt(), 1405);
        QVERIFY(QFile::exists(f.tmp.path("config/kdd1405.ini")));
        QVERIFY(QFile::exists(f.tmp.path("Image/kdd_sto.jpg")));

        // btImpClear starts the choice again from the whole package.
        click(f.window, "btImpClear");
        QCOMPARE(entries(f.window, "lstImpFrom"), (QStringList{STO, SF}));
        QCOMPARE(entries(f.window, "lstImpSel"), QStringList());
    }

    // An upper-case extension, another extension and a cancelled dialog (empty path) are all
    // refused with the same message.
    void importPathsRefused_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("capitals") << "/tmp/模板.MBP";
        QTest::newRow("other extension") << "/tmp/模板.zip";
        QTest::newRow("cancelled") << "";
    }

    // A valid package is loaded first, so the refusal can be seen clearing the path field and both
    // lists and disabling every import button.
    void importPathsRefused()
    {
        QFETCH(QString, chosen);
        WindowFixture f;
        PackageMaker(f.packagePath("a.mbp")).add(1500, "快递单(甲)");
        f.files << f.packagePath("a.mbp") << chosen;
        click(f.window, "btBrowseImport");
        QCOMPARE(entries(f.window, "lstImpSel"), QStringList{"快递单(甲)"});

        click(f.window, "btBrowseImport");
        QCOMPARE(f.messages.texts(), QStringList{Refused});
        QCOMPARE(control<QLineEdit>(f.window, "edtImportBillsFile")->text(), QString());
        QCOMPARE(entries(f.window, "lstImpFrom") + entries(f.window, "lstImpSel"), QStringList());
        for (const char *name : {"btImpSel", "btImpSelAll", "btImpClear", "btImport"})
            QVERIFY2(!enabled(f.window, name), name);
    }

    // content holds the bytes written as the .mbp file. The markers "truncate" and "empty" are
    // handled specially by filesThatAreNotPackages and never written literally.
    void filesThatAreNotPackages_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The file is 1024 zero bytes with "Standard Jet DB" at offset 4, the header of the old
        // format the message names.
        QByteArray jet(1024, '\0');
        jet.replace(4, 15, "Standard Jet DB");
        QTest::newRow("text file named .mbp") << QByteArray("这只是一个文本文件\n") << AccessError;
        QTest::newRow("Access package") << jet
            << AccessError + "\n这是旧版（Access 格式）的票据包，本软件暂时还不能读取这种格式的票据包。";
        QTest::newRow("truncated package") << QByteArray("truncate") << AccessError;
        QTest::newRow("package without templates") << QByteArray("empty") << QStringLiteral("抱歉,砚舟从包里找不到可用于导入的票据！");
    }

    void filesThatAreNotPackages()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        WindowFixture f;
        const QString path = f.packagePath("坏包.mbp");
        // Six templates with 400×300 pictures make a sizeable file, which is then cut to two
        // thirds. For example, 9000 bytes keep 6000 (integer division).
        if (content == "truncate") {
            PackageMaker maker(path);
            for (int i = 0; i < 6; ++i)
                maker.add(1500 + i, QStringLiteral("快递单(%1)").arg(i), "p.jpg", jpegPicture(Qt::red, QSize(400, 300)));
            // The maker's connection is closed first, so the file on disk is complete before it is
            // read and cut.
            maker.db().close();
            const QByteArray whole = fileBytes(path);
            writeBytes(path, whole.left(whole.size() * 2 / 3));
        } else if (content == "empty") {
            // This leaves only the two empty tables the PackageMaker constructor creates.
            PackageMaker maker(path);
        } else {
            writeBytes(path, content);
        }
        // Snapshots are taken before the attempt and compared afterwards: a failed import must
        // change neither the template rows nor any file outside Data/.
        const QStringList rows = templateRows(f.db());
        const auto files = folderFiles(f.tmp);

        f.files << path;
        click(f.window, "btBrowseImport");
        QCOMPARE(f.messages.texts(), QStringList{message});
        QCOMPARE(entries(f.window, "lstImpFrom") + entries(f.window, "lstImpSel"), QStringList());
        QVERIFY(!enabled(f.window, "btImport"));
        QVERIFY(!enabled(f.window, "btImpSelAll"));
        QCOMPARE(templateRows(f.db()), rows);
        QCOMPARE(folderFiles(f.tmp), files);
    }

    // Both packages use ID 1500 with different names. Loading the second must replace both lists
    // entirely, and its first template is chosen at once.
    void secondPackageListsItsOwnTemplates()
    {
        WindowFixture f;
        PackageMaker(f.packagePath("一.mbp")).add(1500, "快递单(甲)").add(1501, "快递单(乙)");
        // The .qdz extension is accepted for import, although export refuses it (see
        // exportPathsAndFailures).
        PackageMaker(f.packagePath("二.qdz")).add(1500, "快递单(丙)").add(1502, "快递单(丁)");
        f.files << f.packagePath("一.mbp") << f.packagePath("二.qdz");
        click(f.window, "btBrowseImport");
        QCOMPARE(entries(f.window, "lstImpFrom"), QStringList{"快递单(乙)"});
        click(f.window, "btBrowseImport");
        QCOMPARE(entries(f.window, "lstImpSel"), QStringList{"快递单(丙)"});
        QCOMPARE(entries(f.window, "lstImpFrom"), QStringList{"快递单(丁)"});
        click(f.window, "btImpSel");
        click(f.window, "btImport");
        // group_concat over the ordered subquery lists the new templates by ID. Both landed above
        // 1404 in package order.
        QCOMPARE(f.db().scalar("select group_concat(TypeName, ',') from (select TypeName from CKTypeTable"
                               " where CheckTypeID>1404 order by CheckTypeID)").toString(),
                 QStringLiteral("快递单(丙),快递单(丁)"));
    }

    // The picture name "../x.jpg" points outside the Image folder. The import must refuse it and
    // write nothing, in particular no x.jpg in the program folder's root.
    void failedTemplatesAreNamed()
    {
        WindowFixture f;
        PackageMaker(f.packagePath("a.mbp")).add(1500, "快递单(坏图)", "../x.jpg").add(1501, "快递单(好)");
        const auto files = folderFiles(f.tmp);
        f.files << f.packagePath("a.mbp");
        click(f.window, "btBrowseImport");
        click(f.window, "btImport");   // the first one alone: its failure says all
        QCOMPARE(f.messages.texts(), QStringList{"导入失败，单据：快递单(坏图)\n单据图片的文件名无效：../x.jpg"});
        QCOMPARE(folderFiles(f.tmp), files);
        QVERIFY(!QFile::exists(f.tmp.path("x.jpg")));

        f.messages.clear();
        click(f.window, "btImpSelAll");
        click(f.window, "btImport");
        QCOMPARE(f.messages.texts(),
                 (QStringList{"导入失败，单据：快递单(坏图)\n单据图片的文件名无效：../x.jpg",
                              "导入完成：共 2 个单据，成功 1 个，失败 1 个。\n未导入的单据：快递单(坏图)"}));
        // After a partial failure only the failed template stays chosen, so btImport stays enabled
        // for a retry.
        QCOMPARE(entries(f.window, "lstImpSel"), QStringList{"快递单(坏图)"});   // what failed stays
        QVERIFY(enabled(f.window, "btImport"));
        // 5 is the four templates of the fresh folder plus the one good import.
        QCOMPARE(f.db().scalar("select count(*) from CKTypeTable where TypeName like '快递单(%'").toInt(), 5);
    }

    // Every import says what came of it: a name kept with a blank at its
    // end is imported (without the blank), a template that brings nothing
    // in says why.
    void everyImportSaysWhatCameOfIt()
    {
        WindowFixture f;
        // The trailing blank is shown as stored in the list, but the row lands trimmed, as the
        // query below checks.
        PackageMaker(f.packagePath("a.mbp")).add(1500, "快递单(甲) ");
        PackageMaker(f.packagePath("b.mbp")).add(1500, "  ");
        f.files << f.packagePath("a.mbp") << f.packagePath("b.mbp");
        click(f.window, "btBrowseImport");
        QCOMPARE(entries(f.window, "lstImpSel"), QStringList{"快递单(甲) "});
        click(f.window, "btImport");
        QCOMPARE(f.messages.texts(), QStringList{"导入完成：共 1 个单据，成功 1 个，失败 0 个。"});
        QCOMPARE(f.db().scalar("select count(*) from CKTypeTable where TypeName='快递单(甲)'").toInt(), 1);

        f.messages.clear();
        click(f.window, "btBrowseImport");
        click(f.window, "btImport");
        // A name of blanks only fails as an empty name, so the name part of the message is empty.
        QCOMPARE(f.messages.texts(), QStringList{"导入失败，单据：\n单据名称为空。"});
    }

    // A double click or Enter previews a template's picture in a TfrmImageShow child of the
    // window. A picture that is not a JPEG gives a message instead of a window.
    void doubleClickShowsThePicture()
    {
        WindowFixture f;
        const QByteArray picture = jpegPicture(Qt::darkCyan, QSize(300, 160));
        PackageMaker(f.packagePath("a.mbp")).add(1500, "快递单(甲)", "a.jpg", picture).add(1501, "快递单(乙)", "b.jpg", QByteArray("no picture"));
        f.files << f.packagePath("a.mbp");
        click(f.window, "btBrowseImport");

        auto *from = control<QListWidget>(f.window, "lstImpFrom");
        auto *sel = control<QListWidget>(f.window, "lstImpSel");
        sel->setCurrentRow(0);
        doubleClick(sel, sel->item(0));
        QList<TfrmImageShow *> shown = f.window.findChildren<TfrmImageShow *>();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first()->isVisible());
        // The preview window has a fixed 750×400 size whatever the picture's 300×160.
        QCOMPARE(shown.first()->size(), QSize(750, 400));
        QCOMPARE(shown.first()->windowTitle(), QStringLiteral("砚舟图示"));
        QCOMPARE(shown.first()->picture().size(), QSize(300, 160));
        QVERIFY(shown.first()->testAttribute(Qt::WA_DeleteOnClose));

        // Not a JPEG: said, and no window.
        from->setCurrentRow(0);
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);   // Enter previews as a double click does
        QCOMPARE(f.messages.last(), QStringLiteral("单据图片无法显示（不是有效的 JPEG 图片）：快递单(乙)"));
        // The first preview is still open, since WA_DeleteOnClose deletes it only when it is
        // closed.
        QCOMPARE(f.window.findChildren<TfrmImageShow *>().size(), 1);

        // The export page shows the database's pictures.
        f.showExportPage();
        auto *exists = control<QListWidget>(f.window, "listExpExists");
        exists->setCurrentItem(exists->findItems(SF, Qt::MatchExactly).first());
        doubleClick(exists, exists->currentItem());
        shown = f.window.findChildren<TfrmImageShow *>();
        QCOMPARE(shown.size(), 2);
        // On the export page the picture comes from the program folder's Image files and not from
        // a package.
        QCOMPARE(shown.last()->picture().size(), QImage(f.tmp.path("Image/kdd_sf.jpg")).size());
    }

    void exportPathsAndFailures()
    {
        WindowFixture f;
        f.showExportPage();
        // .qdz is refused for export even though import accepts it.
        f.files << "/tmp/模板.qdz";
        click(f.window, "btBrowseExport");
        QCOMPARE(f.messages.last(), QStringLiteral("请选择或输入标准的票据包，例如：顺风快递07.mbp、天地达.mbp"));
        QVERIFY(!enabled(f.window, "btExport"));

        // "No" to a new file, and a cancelled dialog, leave nothing chosen.
        f.messages.answers << false;
        f.files << f.packagePath("新.mbp");
        click(f.window, "btBrowseExport");
        QVERIFY(!enabled(f.window, "btExport"));
        click(f.window, "btBrowseExport");
        QVERIFY(!enabled(f.window, "btExport"));
        QVERIFY(!QFile::exists(f.packagePath("新.mbp")));

        // A template without its picture is named in the summary; the
        // others go in.
        QVERIFY(QFile::remove(f.tmp.path("Image/kdd_sf.jpg")));
        f.files << f.packagePath("新.mbp");
        click(f.window, "btBrowseExport");
        click(f.window, "btESelAll");
        f.messages.clear();
        click(f.window, "btExport");
        QCOMPARE(f.messages.texts(),
                 QStringList{"导出完成：共 4 个单据，成功 3 个，失败 1 个。\n票据包：" + f.packagePath("新.mbp")
                             + "\n未导出的单据：\n快递单(顺丰速运)：单据图片文件不存在"});
        QCOMPARE(entries(f.window, "ListExpSel"), QStringList{SF});
        TemplatePackage package(f.packagePath("新.mbp"), TemplatePackage::Access::Read);
        QCOMPARE(package.templateNames().size(), 3);

        // An Access package cannot be written into either.
        QByteArray jet(1024, '\0');
        jet.replace(4, 15, "Standard Jet DB");
        writeBytes(f.packagePath("旧.mbp"), jet);
        f.files << f.packagePath("旧.mbp");
        click(f.window, "btBrowseExport");
        f.messages.clear();
        click(f.window, "btExport");
        QCOMPARE(f.messages.texts(),
                 QStringList{AccessError + "\n这是旧版（Access 格式）的票据包，本软件暂时还不能读取这种格式的票据包。"});
        QCOMPARE(fileBytes(f.packagePath("旧.mbp")), jet);
    }

    // With no templates, the ExportOnly window shows the message as soon as it opens, hides the
    // import tab and disables Select all.
    void exportPageWithoutTemplates()
    {
        TempProgramFolder tmp;
        {
            // The scope closes the "setup" connection before the window opens its own.
            Database db(tmp.folder(), "setup");
            db.execCommand("delete from CKTypeTable");
        }
        MessageRecorder messages;
        TfrmBillImportExport window(tmp.folder(), TfrmBillImportExport::Pages::ExportOnly);
        window.show();
        auto *tabs = control<QTabWidget>(window, "pcMain");
        QCOMPARE(tabs->currentWidget(), control(window, "tsExport"));
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(control(window, "tsImport"))));
        QCOMPARE(messages.texts(), QStringList{"系统还没有导入任何的可用票据！"});
        QVERIFY(!enabled(window, "btESelAll"));
    }

    void downloadLinkOpensTheMakersPageAndCloses()
    {
        UrlCatcher catcher;
        WindowFixture f;
        // The signal is emitted directly with "#", as a click on the link would emit it. The
        // window then opens a fixed page and hides.
        control<QLabel>(f.window, "Label8")->linkActivated(QStringLiteral("#"));
        QCOMPARE(catcher.urls.size(), 1);
        QVERIFY(catcher.urls.first().toString().endsWith(QStringLiteral("/f_xzzx.asp?type=kddPackage")));
        QVERIFY(!f.window.isVisible());
    }

    void templateManagementOpensOnePage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("importPage");
        QTest::newRow("模板导入") << "btImportTMP" << true;
        QTest::newRow("模板导出") << "btExportTMP" << false;
    }

    // singleShot(0) runs inside the modal dialog's own event loop, because the button click below
    // blocks until the dialog closes. If no modal widget is active, seen stays false and the test
    // fails.
    void templateManagementOpensOnePage()
    {
        QFETCH(QString, button);
        QFETCH(bool, importPage);
        AppFixture app;
        TfrmCheckTypeMng mng(*app.main);
        mng.show();
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<TfrmBillImportExport *>(QApplication::activeModalWidget());
            if (!w)
                return;
            seen = true;
            auto *tabs = control<QTabWidget>(*w, "pcMain");
            const int imp = tabs->indexOf(control(*w, "tsImport"));
            const int exp = tabs->indexOf(control(*w, "tsExport"));
            QCOMPARE(tabs->isTabVisible(imp), importPage);
            QCOMPARE(tabs->isTabVisible(exp), !importPage);
            QCOMPARE(tabs->currentIndex(), importPage ? imp : exp);
            if (!importPage)
                QCOMPARE(entries(*w, "listExpExists").size(), 4);
            // The import page closes with Button1 and the export page with btExit.
            click(*w, importPage ? "Button1" : "btExit");
        });
        QTest::mouseClick(control<QPushButton>(mng, button.toLatin1().constData()), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(app.messages.texts(), QStringList());
    }

    // Importing through the main menu action must make the new template appear in the entry
    // window's chooser, without reopening that window.
    void mainMenuImportReachesTheEntryChooser()
    {
        AppFixture app(false, true);
        QTemporaryDir packages;
        const QString path = packages.filePath("新.mbp");
        PackageMaker(path).add(1500, "快递单(韵达快递)");
        auto *chooser = app.entry()->findChild<QComboBox *>(QStringLiteral("zdZYYYQC"));
        QVERIFY(chooser);
        // findText returns -1, so the template is absent before the import.
        QCOMPARE(chooser->findText(QStringLiteral("快递单(韵达快递)")), -1);

        bool both = false;
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<TfrmBillImportExport *>(QApplication::activeModalWidget());
            if (!w)
                return;
            auto *tabs = control<QTabWidget>(*w, "pcMain");
            both = tabs->isTabVisible(0) && tabs->isTabVisible(1);
            // The dialog is created by the main window, not by a WindowFixture, so its file
            // chooser is replaced from inside the running dialog.
            w->setFileChooser([&](TfrmBillImportExport::FileChoice, const QString &, QWidget *) { return path; });
            click(*w, "btBrowseImport");
            click(*w, "btImport");
            click(*w, "Button1");
        });
        // trigger blocks while the modal dialog runs, and the timer callback drives the dialog.
        app.main->action("nImpExp")->trigger();
        QVERIFY(both);
        QCOMPARE(app.messages.last(), QStringLiteral("导入完成：共 1 个单据，成功 1 个，失败 0 个。"));
        QVERIFY(chooser->findText(QStringLiteral("快递单(韵达快递)")) >= 0);
    }

    // A package replacing the template the entry window shows (same
    // TypeName, another TypeDescribe, size, picture, options and a layout
    // that does not place the chooser): the entry window shows it as it is
    // now, with its chooser in reach, and keeps what was typed and set.
    void importReplacingTheShownTemplate()
    {
        AppFixture app(false, true);
        TfmCheckKDD *entry = app.entry();
        // The package below reuses ID 1401 and the same name, so it replaces the template
        // currently shown.
        QCOMPARE(entry->currentTemplate(), 1401);
        entry->setControlText("zdSKRLXR", QStringLiteral("赵六"));
        entry->setControlText("edtMoney", "12");
        entry->findChild<QCheckBox *>("ckPrintSign")->setChecked(true);
        entry->findChild<QCheckBox *>("defCheck1")->setChecked(true);   // 到付, in the package too

        QTemporaryDir packages;
        const QString path = packages.filePath("顺丰新版.mbp");
        PackageMaker(path).add(1401, "快递单(顺丰速运)", "kdd_sf2.jpg", jpegPicture(Qt::red, QSize(70, 40)));
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<TfrmBillImportExport *>(QApplication::activeModalWidget());
            if (!w)
                return;
            w->setFileChooser([&](TfrmBillImportExport::FileChoice, const QString &, QWidget *) { return path; });
            click(*w, "btBrowseImport");
            click(*w, "btImport");
            click(*w, "Button1");
        });
        app.main->action("nImpExp")->trigger();

        QCOMPARE(entry->currentTemplate(), 1401);
        QCOMPARE(entry->templateChooserText(), QStringLiteral("快递单(顺丰速运)"));
        QCOMPARE(entry->draft().templateTitle(), QStringLiteral("快递单(顺丰速运)"));
        // 700 is the twidth that PackageMaker writes for every template.
        QCOMPARE(entry->width(), 700);
        auto *chooser = entry->findChild<QComboBox *>("zdZYYYQC");
        QVERIFY(chooser->isVisibleTo(entry));
        QVERIFY(chooser->width() >= 100 && chooser->height() >= 16);
        const QImage picture = entry->findChild<QLabel *>("bgImage")->pixmap().toImage();
        QCOMPARE(picture.size(), QSize(70, 40));
        // The centre pixel of the 70×40 red picture is checked with tolerances, since JPEG does
        // not keep exact colours.
        QVERIFY(qRed(picture.pixel(35, 20)) > 200 && qGreen(picture.pixel(35, 20)) < 60);
        QCOMPARE(entry->findChild<QCheckBox *>("defCheck1")->text(), QStringLiteral("到付"));
        QVERIFY(entry->findChild<QCheckBox *>("defCheck1")->isChecked());
        QCOMPARE(entry->controlText("zdSKRLXR"), QStringLiteral("赵六"));
        QCOMPARE(entry->controlText("edtMoney"), QStringLiteral("12"));
        QVERIFY(entry->findChild<QCheckBox *>("ckPrintSign")->isChecked());
        // The entry window must not ask for a template type, which would mean it lost its current
        // template.
        QVERIFY(!app.messages.texts().contains(QStringLiteral("请选择快递单的类型！")));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(TestPackageWindow)
#include "tst_package_window.moc"
