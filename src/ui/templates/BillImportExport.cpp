/*
 * Runs the template package window. The import page lists the templates inside a chosen package
 * file and copies the selected ones into the program; the export page lists the program's
 * templates and writes the selected ones into a package file. On each page, names move between a
 * source list and a selection list, and the import and export buttons walk the selection with a
 * progress bar, leaving only the failures selected. The open read package and the write package
 * are kept in members between clicks, and file choice goes through a replaceable chooser. Database
 * errors are logged to the packages category and close the window's connection.
 */
#include "BillImportExport.h"
#include "core/templates/CurrentTemplate.h"

#include "ImageShow.h"
#include "ui/services/Desktop.h"
#include "ui/services/Messages.h"
#include "core/storage/Settings.h"
#include "core/templates/PackageExport.h"
#include "core/templates/PackageImport.h"
#include "core/templates/TemplatePackage.h"
#include "ui_BillImportExport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

Q_LOGGING_CATEGORY(lcPackages, "kdd.packages")

namespace kdd::ui {

namespace {

// The general text for a package or database that could not be read; kAccessFormatLine is added
// only for a PackageError of kind AccessFormat.
const QString kAccessError = QStringLiteral(":),数据包访问异常！");
const QString kAccessFormatLine = QStringLiteral("这是旧版（Access 格式）的票据包，本软件暂时还不能读取这种格式的票据包。");
// The size handed to the picture window for every preview.
const QSize kPreviewSize(750, 400);

// The default chooser; setFileChooser can replace it, and every browse button goes through
// m_chooser.
QString runFileDialog(TfrmBillImportExport::FileChoice choice, const QString &suggested, QWidget *parent)
{
    const QString filter = QStringLiteral("砚舟票据包(*.mbp)");
    if (choice == TfrmBillImportExport::FileChoice::ImportPackage)
        return QFileDialog::getOpenFileName(parent, QStringLiteral("打开票据包"), suggested, filter);
    // Templates are added to an existing package, never replace it.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出到票据包"), suggested, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// The texts of all rows, in display order.
QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The selected entry of from, or the first one when none is selected, goes
// to the end of to. False when from is empty.
bool moveEntry(QListWidget *from, QListWidget *to)
{
    if (from->count() == 0)
        return false;
    const QList<QListWidgetItem *> selected = from->selectedItems();
    // Only the first selected item moves, even when several are selected; with none selected, row
    // 0 moves.
    const int row = selected.isEmpty() ? 0 : from->row(selected.first());
    QListWidgetItem *item = from->takeItem(row);
    // takeItem leaves the item with the caller, so a new item with the same text is added and the
    // taken one is deleted.
    to->addItem(item->text());
    delete item;
    return true;
}

void removeEntry(QListWidget *list, const QString &text)
{
    // Only the first match is removed; any later duplicates stay.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) {
            delete list->takeItem(i);
            return;
        }
}

// Gives the reason for one template in the export summary; any status not listed here shares the
// last text.
QString exportFailureText(const ExportOutcome &outcome)
{
    switch (outcome.status) {
    case ExportOutcome::Status::NoTemplate:
        return QStringLiteral("系统中没有这个单据");
    case ExportOutcome::Status::NoPicture:
        return QStringLiteral("单据图片文件不存在");
    case ExportOutcome::Status::PictureNotJpeg:
        return QStringLiteral("单据图片不是 JPEG 图片");
    case ExportOutcome::Status::NoLayout:
        return QStringLiteral("单据界面布局文件不存在");
    default:
        return QStringLiteral("写入票据包失败");
    }
}

} // namespace

// The chooser starts as the real file dialogs, and the database tag is the class name.
TfrmBillImportExport::TfrmBillImportExport(const ProgramFolder &folder, Pages pages, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmBillImportExport>())
    , m_folder(folder)
    , m_pages(pages)
    , m_db(folder, QStringLiteral("TfrmBillImportExport"))
    , m_chooser(runFileDialog)
{
    ui->setupUi(this);
    // Every action button starts disabled, until a package is loaded, a template list is filled or
    // an export file is chosen.
    setImportListButtons(false);
    ui->btImport->setEnabled(false);
    ui->btESelect->setEnabled(false);
    ui->btESelAll->setEnabled(false);
    ui->btEClear->setEnabled(false);
    ui->btExport->setEnabled(false);
    // Packages are chosen with the file dialog; the box shows where the
    // dialog starts.
    ui->edtExportFolder->setText(QDir::toNativeSeparators(QDir::homePath() + QLatin1Char('/')));

    const int importTab = ui->pcMain->indexOf(ui->tsImport);
    const int exportTab = ui->pcMain->indexOf(ui->tsExport);
    // pages hides one tab or neither; ExportOnly starts on the export tab, anything else on the
    // import tab.
    ui->pcMain->setTabVisible(exportTab, pages != Pages::ImportOnly);
    ui->pcMain->setTabVisible(importTab, pages != Pages::ExportOnly);
    ui->pcMain->setCurrentIndex(pages == Pages::ExportOnly ? exportTab : importTab);

    // The filter makes Enter act as a double-click; ListExpSel has no double-click action, so
    // Enter there falls through to the base filter.
    for (QListWidget *list : {ui->lstImpFrom, ui->lstImpSel, ui->listExpExists, ui->ListExpSel})
        list->installEventFilter(this);

    connect(ui->btBrowseImport, &QPushButton::clicked, this, &TfrmBillImportExport::btBrowseImportClick);
    connect(ui->btImpSel, &QPushButton::clicked, this, &TfrmBillImportExport::btImpSelClick);
    connect(ui->btImpSelAll, &QPushButton::clicked, this, &TfrmBillImportExport::btImpSelAllClick);
    connect(ui->btImpClear, &QPushButton::clicked, this, &TfrmBillImportExport::btImpClearClick);
    connect(ui->btImport, &QPushButton::clicked, this, &TfrmBillImportExport::btImportClick);
    connect(ui->lstImpFrom, &QListWidget::itemDoubleClicked, this, &TfrmBillImportExport::lstImpFromDblClick);
    connect(ui->lstImpSel, &QListWidget::itemDoubleClicked, this, &TfrmBillImportExport::lstImpSelDblClick);
    connect(ui->Label8, &QLabel::linkActivated, this, &TfrmBillImportExport::Label8Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmBillImportExport::Button1Click);
    connect(ui->btESelect, &QPushButton::clicked, this, &TfrmBillImportExport::btESelectClick);
    connect(ui->btESelAll, &QPushButton::clicked, this, &TfrmBillImportExport::btESelAllClick);
    connect(ui->btEClear, &QPushButton::clicked, this, &TfrmBillImportExport::btEClearClick);
    connect(ui->btBrowseExport, &QPushButton::clicked, this, &TfrmBillImportExport::btBrowseExportClick);
    connect(ui->btExport, &QPushButton::clicked, this, &TfrmBillImportExport::btExportClick);
    connect(ui->btExit, &QPushButton::clicked, this, &TfrmBillImportExport::btExitClick);
    connect(ui->listExpExists, &QListWidget::itemDoubleClicked, this, &TfrmBillImportExport::listExpExistsDblClick);
    // Switching to the export tab refills its lists each time, but only after the first show; the
    // constructor's own setCurrentIndex comes before that.
    connect(ui->pcMain, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_shown && ui->pcMain->widget(index) == ui->tsExport)
            tsExportShow();
    });
}

TfrmBillImportExport::~TfrmBillImportExport()
{
    m_importPackage.reset();
    m_exportPackage.reset();
    m_db.close();
}

void TfrmBillImportExport::setFileChooser(FileChooser chooser)
{
    m_chooser = std::move(chooser);
}

void TfrmBillImportExport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show fills the export list; later shows keep what the seller has selected.
    if (m_shown)
        return;
    m_shown = true;
    // A window that opens on the export tab is filled here, because the tab switch in the
    // constructor happened while m_shown was still false.
    if (ui->pcMain->currentWidget() == ui->tsExport)
        tsExportShow();
}

bool TfrmBillImportExport::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a list entry shows its picture, as a double click does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->lstImpFrom)
                lstImpFromDblClick();
            else if (watched == ui->lstImpSel)
                lstImpSelDblClick();
            else if (watched == ui->listExpExists)
                listExpExistsDblClick();
            else
                return QDialog::eventFilter(watched, event);
            // The key is consumed, so Enter does not also reach the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- import page ------------------------------------------------------------------

void TfrmBillImportExport::setImportListButtons(bool enabled)
{
    ui->btImpSel->setEnabled(enabled);
    ui->btImpSelAll->setEnabled(enabled);
    ui->btImpClear->setEnabled(enabled);
}

void TfrmBillImportExport::closeImportPackage()
{
    m_importPackage.reset();
    ui->lstImpFrom->clear();
    ui->lstImpSel->clear();
    ui->btImport->setEnabled(false);
    // Together with the resets above, nothing that needs a loaded package stays enabled.
    setImportListButtons(false);
}

void TfrmBillImportExport::btBrowseImportClick()
{
    // The dialog always starts in the home folder, not at the last package chosen.
    const QString path = m_chooser(FileChoice::ImportPackage, QDir::homePath(), this);
    if (!path.isEmpty()) {
        ui->edtImportBillsFile->setText(path);
    } else {
        // On a cancel the box is emptied; the empty path then fails the check below, so the
        // package is closed as well.
        ui->btImport->setEnabled(false);
        setImportListButtons(false);
        ui->edtImportBillsFile->clear();
    }
    // The test is on the path as written: ".MBP" is not taken.
    if (isImportPackagePath(path)) {
        // A newly chosen package starts with an empty selection; if its list loads, its first
        // template is selected straight away.
        ui->lstImpSel->clear();
        ui->btImport->setEnabled(false);
        if (loadPackageList())
            btImpSelClick();
    } else {
        // The lists of a package no longer chosen must not be imported from.
        closeImportPackage();
        ui->edtImportBillsFile->clear();
        Messages::inform(QStringLiteral("请选择标准的票据包，例如：新家豪速递.mbp"), QStringLiteral("提示"), this);
    }
}

void TfrmBillImportExport::showPackageAccessError(const PackageError *error)
{
    QString text = kAccessError;
    // error is null for database-level failures, which get only the general text.
    if (error && error->kind() == PackageError::Kind::AccessFormat)
        text += QLatin1Char('\n') + kAccessFormatLine;
    Messages::inform(text, QStringLiteral("提示"), this);
}

bool TfrmBillImportExport::loadPackageList()
{
    // A package opened before is closed first.
    m_importPackage.reset();
    ui->lstImpFrom->clear();
    setImportListButtons(false);
    // The package is read from the path box, which btBrowseImportClick fills just before calling
    // here.
    auto package = std::make_unique<TemplatePackage>(ui->edtImportBillsFile->text(), TemplatePackage::Access::Read);
    QStringList names;
    try {
        // Reading the names is where a bad or old-format file is refused; on either error
        // m_importPackage stays empty, so import and preview then do nothing.
        names = package->templateNames();
    } catch (const PackageError &e) {
        qCWarning(lcPackages) << "package refused:" << e.message();
        showPackageAccessError(&e);
        return false;
    } catch (const DbError &e) {
        qCWarning(lcPackages) << "package unreadable:" << e.message();
        showPackageAccessError(nullptr);
        return false;
    }
    // The package is kept even when it lists no templates.
    m_importPackage = std::move(package);
    if (names.isEmpty()) {
        Messages::inform(QStringLiteral("抱歉,砚舟从包里找不到可用于导入的票据！"), QStringLiteral("提示"), this);
        return false;
    }
    ui->lstImpFrom->addItems(names);
    setImportListButtons(true);
    return true;
}

void TfrmBillImportExport::btImpSelClick()
{
    // Import is enabled only if a name actually moved.
    if (moveEntry(ui->lstImpFrom, ui->lstImpSel))
        ui->btImport->setEnabled(true);
}

void TfrmBillImportExport::btImpSelAllClick()
{
    const QStringList all = entries(ui->lstImpFrom);
    // The names are appended after any already selected, so a selection can be built in several
    // steps.
    ui->lstImpSel->addItems(all);
    if (!all.isEmpty())
        ui->btImport->setEnabled(true);
    ui->lstImpFrom->clear();
}

void TfrmBillImportExport::btImpClearClick()
{
    ui->lstImpSel->clear();
    // Reopens the package to restore the full source list, instead of moving the selected names
    // back.
    loadPackageList();
    ui->btImport->setEnabled(false);
}

ImportOutcome TfrmBillImportExport::importTemplate(const QString &typeName)
{
    ImportOutcome outcome;
    // The trimmed name survives only when no package is open; otherwise the importer's outcome
    // replaces this whole value.
    outcome.typeName = typeName.trimmed();
    if (!m_importPackage) {
        outcome.reason = QStringLiteral("没有打开票据包。");
    } else {
        outcome = TemplateImporter(m_db, m_folder, *m_importPackage).aDoImportBill(typeName);
    }
    // Every template that does not come in says why, whatever the cause.
    if (outcome.status != ImportOutcome::Status::Imported) {
        qCWarning(lcPackages) << "import of" << outcome.typeName << "brought nothing in:" << outcome.reason;
        // A failed import closes the connection, as database errors do elsewhere in this window.
        m_db.close();
        QString text = QStringLiteral("导入失败，单据：") + outcome.typeName;
        if (!outcome.reason.isEmpty())
            text += QLatin1Char('\n') + outcome.reason;
        Messages::inform(text, QStringLiteral("提示"), this);
    } else if (m_current) {
        // A replaced template keeps its number: where it is current it is
        // shown anew, under its new name.
        m_current->notifyListChanged();
    }
    return outcome;
}

int TfrmBillImportExport::aDoImportBill(const QString &typeName)
{
    // The same import reduced to result(); btImportClick counts 1 as success.
    return importTemplate(typeName).result();
}

void TfrmBillImportExport::btImportClick()
{
    const QStringList names = entries(ui->lstImpSel);
    // An empty selection does nothing and shows no message.
    if (names.isEmpty())
        return;
    // Tabs and pages are disabled for the run, because stepProgress lets paint events through
    // while it holds back input.
    setRunning(true);
    startProgress(true, int(names.size()));
    QStringList failed;
    for (int i = 0; i < names.size(); ++i) {
        stepProgress(true, i, int(names.size()), names.at(i));
        if (importTemplate(names.at(i)).result() == 1)
            removeEntry(ui->lstImpSel, names.at(i));   // done: what stays is what failed
        else
            failed << names.at(i);
    }
    endProgress(true);
    setRunning(false);
    // Import stays enabled only while failed names remain selected, so they can be tried again.
    ui->btImport->setEnabled(ui->lstImpSel->count() > 0);

    // One template that failed has said so already.
    if (names.size() > 1 || failed.isEmpty()) {
        // For example, three selected with one failure gives a total of 3, 2 succeeded and 1
        // failed, and the failed name follows on its own line.
        QString text = QStringLiteral("导入完成：共 %1 个单据，成功 %2 个，失败 %3 个。")
                           .arg(names.size()).arg(names.size() - failed.size()).arg(failed.size());
        if (!failed.isEmpty())
            text += QStringLiteral("\n未导入的单据：") + failed.join(QStringLiteral("、"));
        Messages::inform(text, QStringLiteral("提示"), this);
    }
}

void TfrmBillImportExport::previewPackageTemplate(QListWidget *list)
{
    QListWidgetItem *item = list->currentItem();
    // Nothing happens without a current item or an open package.
    if (!item || !m_importPackage)
        return;
    try {
        const std::optional<PackageTemplate> t = m_importPackage->aLoadPackageCheckInfo(item->text());
        // A name the package does not find gives no value and shows no message.
        if (t)
            showPicture(t->imgBytes, t->typeName);
    } catch (const DbError &e) {
        qCWarning(lcPackages) << "preview failed:" << e.message();
        showPackageAccessError(nullptr);
    }
}

void TfrmBillImportExport::lstImpFromDblClick()
{
    previewPackageTemplate(ui->lstImpFrom);
}

void TfrmBillImportExport::lstImpSelDblClick()
{
    previewPackageTemplate(ui->lstImpSel);
}

void TfrmBillImportExport::showPicture(const QByteArray &bytes, const QString &typeName)
{
    // The bytes are checked first, so a picture that is not JPEG gives an error instead of an
    // empty window.
    if (!TemplateImporter::isJpegPicture(bytes)) {
        Messages::error(QStringLiteral("单据图片无法显示（不是有效的 JPEG 图片）：") + typeName, QStringLiteral("错误"), this);
        return;
    }
    // The window belongs to this dialog and is deleted when closed; each call opens a new one, so
    // several previews can be open at once.
    auto *window = new TfrmImageShow(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("砚舟图示"));
    window->showPicture(QImage::fromData(bytes, "JPEG"), kPreviewSize);
}

void TfrmBillImportExport::Label8Click()
{
    // Opens a page on the host that ConfigIni::makerHost returns, then closes this window.
    Desktop::openUrl(ConfigIni::makerHost(m_folder) + QStringLiteral("/f_xzzx.asp?type=kddPackage"));
    close();
}

void TfrmBillImportExport::Button1Click()
{
    accept();
}

// ---- export page ------------------------------------------------------------------

void TfrmBillImportExport::fillExportList()
{
    // Both lists are rebuilt from the database, so a refill also drops the current selection.
    ui->listExpExists->clear();
    ui->ListExpSel->clear();
    QStringList names;
    try {
        names = TemplateExporter::templateNames(m_db);
    } catch (const DbError &e) {
        qCWarning(lcPackages) << "template list:" << e.message();
        // On a read error the lists stay empty, and the select buttons keep their previous state.
        m_db.close();
        Messages::inform(kAccessError, QStringLiteral("提示"), this);
        return;
    }
    // With no templates, the select buttons stay as they were: disabled on the first fill.
    if (names.isEmpty()) {
        Messages::inform(QStringLiteral("系统还没有导入任何的可用票据！"), QStringLiteral("提示"), this);
        return;
    }
    ui->listExpExists->addItems(names);
    ui->btESelect->setEnabled(true);
    ui->btESelAll->setEnabled(true);
    ui->btEClear->setEnabled(true);
}

void TfrmBillImportExport::tsExportShow()
{
    fillExportList();
}

void TfrmBillImportExport::btESelectClick()
{
    // Export is enabled by choosing a file, not by selecting; an empty selection is caught when
    // exporting.
    moveEntry(ui->listExpExists, ui->ListExpSel);
}

void TfrmBillImportExport::btESelAllClick()
{
    ui->ListExpSel->addItems(entries(ui->listExpExists));
    ui->listExpExists->clear();
}

void TfrmBillImportExport::btEClearClick()
{
    // Clearing refills from the database instead of moving the names back.
    fillExportList();
}

void TfrmBillImportExport::btBrowseExportClick()
{
    // Every browse suggests the same file name in the home folder.
    const QString suggested = QDir::homePath() + QStringLiteral("/砚舟快递模板.mbp");
    const QString path = m_chooser(FileChoice::ExportPackage, suggested, this);
    // A cancel disables export but leaves the path box as it was.
    if (path.isEmpty()) {
        ui->btExport->setEnabled(false);
        return;
    }
    if (!isExportPackagePath(path)) {
        ui->edtExportFolder->clear();
        ui->btExport->setEnabled(false);
        Messages::inform(QStringLiteral("请选择或输入标准的票据包，例如：顺风快递07.mbp、天地达.mbp"),
                         QStringLiteral("提示"), this);
        return;
    }
    // A file that does not exist needs a Yes before it is taken as a new package; No disables
    // export.
    if (!QFileInfo::exists(path)
        && !Messages::ask(QStringLiteral("票据包文件不存在，要新建这个票据包吗？\n") + QDir::toNativeSeparators(path),
                          QStringLiteral("提示"), Messages::Icon::Question, this)) {
        ui->btExport->setEnabled(false);
        return;
    }
    // Another package chosen: the one used before is closed.
    m_exportPackage.reset();
    ui->edtExportFolder->setText(path);
    ui->btExport->setEnabled(true);
}

ExportOutcome TfrmBillImportExport::exportTemplate(const QString &typeName)
{
    // m_exportPackage must be set before this is called; both callers create it first.
    ExportOutcome outcome = TemplateExporter(m_db, m_folder).aExportACheck(typeName, *m_exportPackage);
    // Only negative results are logged and close the connection; btExportClick still counts
    // anything but 1 as a failure.
    if (outcome.result() < 0) {
        qCWarning(lcPackages) << "export of" << outcome.typeName << "failed:" << outcome.reason;
        m_db.close();
    }
    return outcome;
}

int TfrmBillImportExport::aExportACheck(const QString &typeName)
{
    // The write package is made from the path box on first use and kept for later calls.
    if (!m_exportPackage)
        m_exportPackage = std::make_unique<TemplatePackage>(ui->edtExportFolder->text(), TemplatePackage::Access::Write);
    return exportTemplate(typeName).result();
}

void TfrmBillImportExport::btExportClick()
{
    const QStringList names = entries(ui->ListExpSel);
    if (names.isEmpty()) {
        Messages::inform(QStringLiteral("请先选中需要导出的票据！"), QStringLiteral("提示"), this);
        return;
    }
    const QString path = ui->edtExportFolder->text();
    // The package is made again when the path box now names another file, so one package is never
    // written under another's name.
    if (!m_exportPackage || m_exportPackage->path() != path)
        m_exportPackage = std::make_unique<TemplatePackage>(path, TemplatePackage::Access::Write);
    try {
        // open() is where an unusable target is refused; the package is dropped so the next
        // attempt starts from scratch.
        m_exportPackage->open();
    } catch (const PackageError &e) {
        qCWarning(lcPackages) << "export package refused:" << e.message();
        m_exportPackage.reset();
        showPackageAccessError(&e);
        return;
    }

    setRunning(true);
    startProgress(false, int(names.size()));
    QStringList failures;
    for (int i = 0; i < names.size(); ++i) {
        stepProgress(false, i, int(names.size()), names.at(i));
        const ExportOutcome outcome = exportTemplate(names.at(i));
        if (outcome.result() == 1) {
            // Done: back to the list of templates, ready for another package.
            removeEntry(ui->ListExpSel, names.at(i));
            // A name exported successfully goes back to the end of the source list, not to its old
            // place.
            ui->listExpExists->addItem(names.at(i));
        } else {
            // Each failure line pairs the name with its reason from exportFailureText.
            failures << names.at(i) + QStringLiteral("：") + exportFailureText(outcome);
        }
    }
    endProgress(false);
    setRunning(false);

    // The export summary is shown even for one template, because exportTemplate shows no message
    // for each template.
    QString text = QStringLiteral("导出完成：共 %1 个单据，成功 %2 个，失败 %3 个。\n票据包：%4")
                       .arg(names.size()).arg(names.size() - failures.size()).arg(failures.size())
                       .arg(QDir::toNativeSeparators(path));
    if (!failures.isEmpty())
        text += QStringLiteral("\n未导出的单据：\n") + failures.join(QLatin1Char('\n'));
    Messages::inform(text, QStringLiteral("提示"), this);
}

void TfrmBillImportExport::listExpExistsDblClick()
{
    QListWidgetItem *item = ui->listExpExists->currentItem();
    if (!item)
        return;
    try {
        TemplateExporter exporter(m_db, m_folder);
        // The template is read from the database, and its picture is taken out with
        // aExportImgField before the same JPEG check that package previews get.
        const std::optional<PackageTemplate> t = exporter.aLoadDBCheckInfo(item->text());
        if (t)
            showPicture(exporter.aExportImgField(*t), t->typeName);
    } catch (const DbError &e) {
        qCWarning(lcPackages) << "preview failed:" << e.message();
        // A database error during preview is logged and closes the connection; no message is
        // shown.
        m_db.close();
    }
}

void TfrmBillImportExport::btExitClick()
{
    accept();
}

// ---- progress ---------------------------------------------------------------------

void TfrmBillImportExport::setRunning(bool running)
{
    // The tab bar is disabled as well, so the page cannot change during a run.
    ui->pcMain->tabBar()->setEnabled(!running);
    ui->tsImport->setEnabled(!running);
    ui->tsExport->setEnabled(!running);
}

void TfrmBillImportExport::startProgress(bool import, int count)
{
    QProgressBar *bar = import ? ui->pbImport : ui->pbExport;
    // The range is 0..count, and stepProgress sets the value to the item's index before each item,
    // so with 4 items the bar shows 0 to 3 and is then hidden.
    bar->setRange(0, count);
    bar->setValue(0);
    bar->setVisible(true);
    (import ? ui->lbImportProgress : ui->lbExportProgress)->setVisible(true);
}

// The label counts from 1 while the bar counts from 0: the third of five items shows 3/5 with the
// bar at 2.
void TfrmBillImportExport::stepProgress(bool import, int done, int count, const QString &typeName)
{
    (import ? ui->pbImport : ui->pbExport)->setValue(done);
    (import ? ui->lbImportProgress : ui->lbExportProgress)
        ->setText((import ? QStringLiteral("正在导入（%1/%2）：%3") : QStringLiteral("正在导出（%1/%2）：%3"))
                      .arg(done + 1).arg(count).arg(typeName));
    // Paint the step; clicks wait until the run is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmBillImportExport::endProgress(bool import)
{
    (import ? ui->pbImport : ui->pbExport)->setVisible(false);
    (import ? ui->lbImportProgress : ui->lbExportProgress)->setVisible(false);
}

} // namespace kdd::ui
