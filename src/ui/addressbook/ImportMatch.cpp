/*
 * Reads a chosen spreadsheet into m_sheet, fills each field's choice box with that sheet's header
 * columns, preselects the columns auto-matching proposes, and on import hands the sheet, the
 * boxes' choices and the option ticks to a PartyImporter working over the window's own connection
 * and log file. Reading and importing both run on the GUI thread: setBusy disables the controls,
 * and a Repainter pumps events so that Stop can set m_stopRequested, which the reader's callback
 * and the importer both poll. The two ID ticks are saved to Settings as soon as they are clicked
 * and read back at construction. Every import that gets past its first checks ends by running the
 * opener's refresh callback.
 */
#include "ui/addressbook/ImportMatch.h"

#include "ui/services/Messages.h"
#include "core/import/ImportLog.h"
#include "core/import/PartyImport.h"
#include "core/storage/Settings.h"
#include "ui_ImportMatch.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace kdd::ui {

namespace {

// Keys under which the two ID ticks are stored as "checked" or "no"; a changed key string no
// longer finds a choice saved under the old one.
const QString kOrderSetting = QStringLiteral("ckOrderIDOn");
const QString kMemberSetting = QStringLiteral("ckMemeberIDOn");
// Caption of this window's information and warning boxes.
const QString kPrompt = QStringLiteral("提示");

// Keeps the window painting during long reads and imports without taking
// clicks, at most every tenth of a second.
class Repainter
{
public:
    // Call it once per progress report: the first call always pumps, later ones only once 100 ms
    // have passed since the last pump.
    void operator()()
    {
        // User input too, so that "停止" can be pressed: everything else in
        // the window is disabled while it is busy, and the window is modal.
        if (!m_timer.isValid() || m_timer.elapsed() >= 100) {
            // Pumping also delivers the Stop click, which sets the flag the running loop checks on
            // its next report.
            QCoreApplication::processEvents();
            m_timer.restart();
        }
    }

private:
    // Invalid until the first pump, which is what makes that first call always repaint.
    QElapsedTimer m_timer;
};

} // namespace

// The scene decides which radio button is ticked and which group box shows; the scene box is
// disabled so that the opener's choice cannot be changed.
TfrmImport::TfrmImport(const ProgramFolder &folder, const WindowServices &services, ImportScene scene,
                       const QString &batchGroup, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmImport>())
    , m_folder(folder)
    , m_services(services)
    , m_db(folder, QStringLiteral("TfrmImport"))
    , m_scene(scene)
{
    ui->setupUi(this);
    const bool book = scene == ImportScene::AddressBook;
    ui->rdSJR->setChecked(book);
    ui->rdMutiPrint->setChecked(!book);
    ui->gbScene->setEnabled(false);
    ui->gbBook->setVisible(book);
    ui->gbBatch->setVisible(!book);
    ui->pbImport->setVisible(false);
    // With auto-default off on every push button, none of them becomes the default, so Enter
    // presses none of them.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    connect(ui->btBrowse, &QPushButton::clicked, this, &TfrmImport::btBrowseClick);
    connect(ui->edtFile, &QLineEdit::textChanged, this, &TfrmImport::edtFileChange);
    connect(ui->lbFormatHelp, &QToolButton::clicked, this, &TfrmImport::lbFormatHelpClick);
    connect(ui->btImport, &QPushButton::clicked, this, &TfrmImport::btImportClick);
    connect(ui->btViewLog, &QPushButton::clicked, this, &TfrmImport::btViewLogClick);
    connect(ui->btStop, &QPushButton::clicked, this, &TfrmImport::btStopClick);
    connect(ui->btClose, &QPushButton::clicked, this, &TfrmImport::reject);
    connect(ui->ckJudgeRepeated, &QCheckBox::clicked, this, &TfrmImport::ckJudgeRepeatedClick);
    connect(ui->ckOrderIDOn, &QCheckBox::clicked, this, &TfrmImport::ckOrderIDOnClick);
    connect(ui->ckMemeberIDOn, &QCheckBox::clicked, this, &TfrmImport::ckMemeberIDOnClick);

    // Reads through this window's own connection, m_db.
    Settings settings(m_db);
    ui->ckOrderIDOn->setChecked(Settings::isChecked(settings.getConfigByname(kOrderSetting)));
    ui->ckMemeberIDOn->setChecked(Settings::isChecked(settings.getConfigByname(kMemberSetting)));
    if (!book) {
        loadListNames(batchGroup);
        // The batch list starts without duplicate checking.
        ui->ckJudgeRepeated->setChecked(false);
        // setChecked does not emit clicked, so the handler is called directly to untick the three
        // per-field duplicate ticks as well.
        ckJudgeRepeatedClick();
    }
    // Wide enough for a file path; one spare line for a wrapped summary.
    const QSize hint = sizeHint();
    // Example: a hint of 600×400 with a 16 px text line gives 640×416, and a hint of 700 wide
    // keeps 700.
    setFixedSize(std::max(640, hint.width()), hint.height() + fontMetrics().height());
}

TfrmImport::~TfrmImport()
{
    // Closes the connection that was opened under this window's name.
    m_db.close();
}

void TfrmImport::openForAddressBook(const ProgramFolder &folder, const WindowServices &services, QWidget *parent,
                                    std::function<void()> listAll)
{
    // The window lives on the stack, so services.spreadsheetImport must be finished with it before
    // this function returns; unlike the batch opener, its result is dropped.
    TfrmImport window(folder, services, ImportScene::AddressBook, {}, parent);
    window.setAfterImport(std::move(listAll));
    services.spreadsheetImport(window);
}

int openImportForBatchList(const ProgramFolder &folder, const WindowServices &services, const QString &group,
                           QWidget *parent, std::function<void()> refreshBatchList)
{
    TfrmImport window(folder, services, ImportScene::BatchList, group, parent);
    window.setAfterImport(std::move(refreshBatchList));
    // Returns whatever services.spreadsheetImport returns for the window.
    return services.spreadsheetImport(window);
}

void TfrmImport::loadListNames(const QString &group)
{
    ui->cbListName->clear();
    // The first entry is always PartyImporter::AllLists, and it is the only entry left if the
    // query fails.
    ui->cbListName->addItem(PartyImporter::AllLists);
    try {
        const RowSet rows = m_db.openQuery(QStringLiteral("SELECT distinct 批打分组 FROM ReceiverList order by 批打分组 collate GBK"));
        QStringList names;
        // Names are trimmed before the duplicate check, so "A" and "A " collapse into a single
        // entry.
        for (const QString &name : rows.columnTexts())
            if (!names.contains(trimBlanks(name)))
                names << trimBlanks(name);
        ui->cbListName->addItems(names);
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "import: batch list names not read:" << e.message();
        m_db.close();
    }
    // An empty group selects AllLists; a name missing from the list leaves the first entry
    // selected unless the box is editable.
    ui->cbListName->setCurrentText(group.isEmpty() ? PartyImporter::AllLists : group);
}

QComboBox *TfrmImport::choiceBox(ImportField field) const
{
    const char *name = importFieldInfo(field).box;
    // An empty box name means the field has no box here, and callers skip it on the null pointer.
    return *name ? findChild<QComboBox *>(QString::fromLatin1(name)) : nullptr;
}

QString TfrmImport::statusText() const
{
    return ui->StatusBar1->text();
}

QString TfrmImport::logPath() const
{
    return ImportLog::pathIn(m_folder);
}

void TfrmImport::btBrowseClick()
{
    const QString path = m_services.chooseSpreadsheet(this, SpreadsheetReader::fileDialogFilter());
    if (!path.isEmpty())
        setFile(path);
}

void TfrmImport::setFile(const QString &path)
{
    // setText emits textChanged only when the text actually changes, so choosing the same path
    // again needs this direct call.
    if (ui->edtFile->text() == path)
        edtFileChange();   // the same file again is read again
    else
        ui->edtFile->setText(path);
}

void TfrmImport::edtFileChange()
{
    const QString path = ui->edtFile->text();
    ui->btViewLog->setEnabled(false);
    ui->btImport->setEnabled(!trimBlanks(path).isEmpty());
    // Everything left from the previous file is cleared before reading, so a failed read leaves no
    // old columns behind; an empty path stops here with Import disabled.
    m_sheet = SheetText();
    m_autoMatch = ColumnMatch();
    ui->lbSheet->clear();
    fillChoiceBoxes({});
    if (trimBlanks(path).isEmpty())
        return;

    ui->StatusBar1->setText(QStringLiteral("正在读取表格文件……"));
    setBusy(true);
    Repainter repaint;
    try {
        m_sheet = SpreadsheetReader::read(path, [&](qint64 done, qint64 total) {
            // Progress is scaled to 0..1000: for example 3,000 of 12,000 bytes shows 250, and an
            // unknown total of 0 shows 0. Returning false asks the reader to stop.
            showProgress(total > 0 ? int(done * 1000 / total) : 0, 1000);
            repaint();
            return !m_stopRequested;
        });
    } catch (const SpreadsheetError &e) {
        setBusy(false);
        ui->btImport->setEnabled(false);
        ui->StatusBar1->setText(e.message());
        // A cancelled read only updates the status line, with no warning box.
        if (e.kind() == SpreadsheetError::Kind::Cancelled)
            return;
        Messages::warn(QStringLiteral("不能打开Excel文件：") + e.message(), kPrompt, this);
        return;
    } catch (const std::exception &) {
        // The reader turns every failure into a SpreadsheetError; this is
        // the last guard that keeps the program and its unsaved work alive.
        setBusy(false);
        ui->btImport->setEnabled(false);
        const QString why = QStringLiteral("文件已损坏或格式不完整，无法读取：%1").arg(QFileInfo(path).fileName());
        ui->StatusBar1->setText(why);
        Messages::warn(QStringLiteral("不能打开Excel文件：") + why, kPrompt, this);
        return;
    }
    setBusy(false);
    // A workbook of several sheets is read from its first: the seller
    // sees which one, and how many rows it holds.
    ui->lbSheet->setText(m_sheet.name.isEmpty()
                             ? QStringLiteral("已读取：共 %1 行（含列名行）").arg(m_sheet.rowCount)
                             : QStringLiteral("已读取工作表“%1”：共 %2 行（含列名行）").arg(m_sheet.name).arg(m_sheet.rowCount));
    // The boxes hold a blank entry first and then column i at index i, so an auto-matched column
    // number can be used directly as a box index.
    const QStringList headers = sheetHeaders(m_sheet);
    fillChoiceBoxes(headers);
    m_autoMatch = autoMatchColumns(headers, m_scene);
    for (const ImportFieldInfo &info : importFields())
        if (QComboBox *box = choiceBox(info.field); box && m_autoMatch.has(info.field))
            box->setCurrentIndex(m_autoMatch.column(info.field));
    ui->StatusBar1->setText(QStringLiteral("请检查匹配数据列,全称和联系人为必选项！"));
}

void TfrmImport::fillChoiceBoxes(const QStringList &headers)
{
    // The leading blank entry means no column.
    QStringList items{QString()};
    for (int i = 0; i < headers.size(); ++i)
        items << columnChoiceText(i + 1, headers.at(i));
    const bool book = m_scene == ImportScene::AddressBook;
    for (const ImportFieldInfo &info : importFields()) {
        QComboBox *box = choiceBox(info.field);
        if (!box)
            continue;
        box->clear();
        // Boxes for fields this scene does not use are left empty; calling this with no headers
        // empties every box.
        if (book ? info.addressBook : info.batchList)
            box->addItems(items);
    }
}

ColumnMatch TfrmImport::currentMatch() const
{
    ColumnMatch m;
    for (const ImportFieldInfo &info : importFields())
        if (QComboBox *box = choiceBox(info.field))
            m.set(info.field, columnOfChoice(box->currentText()));
    // The order number and member name always come from auto-matching, whatever a box shows for
    // those fields.
    m.set(ImportField::OrderNumber, m_autoMatch.column(ImportField::OrderNumber));
    m.set(ImportField::MemberName, m_autoMatch.column(ImportField::MemberName));
    return m;
}

void TfrmImport::lbFormatHelpClick()
{
    Messages::inform(QStringLiteral("Excel格式要求:\n  1、Excel的第一行必须是列名（例如:姓名,电话什么的）;\n"
                                    "  2、Excel的第一行不能含有空列，系统遇到空列认为列结束。"),
                     kPrompt, this);
}

void TfrmImport::ckJudgeRepeatedClick()
{
    // Copies the master tick onto the name, contact and phone ticks, overwriting any separate
    // choices made before.
    const bool on = ui->ckJudgeRepeated->isChecked();
    ui->ckName->setChecked(on);
    ui->ckContactor->setChecked(on);
    ui->ckPhone->setChecked(on);
}

void TfrmImport::ckOrderIDOnClick()
{
    // Stored at once over m_db, even if no import follows.
    Settings(m_db).setConfigByname(kOrderSetting, ui->ckOrderIDOn->isChecked() ? QStringLiteral("checked")
                                                                              : QStringLiteral("no"));
}

void TfrmImport::ckMemeberIDOnClick()
{
    Settings(m_db).setConfigByname(kMemberSetting, ui->ckMemeberIDOn->isChecked() ? QStringLiteral("checked")
                                                                                  : QStringLiteral("no"));
}

void TfrmImport::btViewLogClick()
{
    if (!m_services.openFile(logPath()))
        Messages::inform(QStringLiteral("没有可以打开导入日志的程序，日志文件在：\n%1").arg(logPath()), kPrompt, this);
}

void TfrmImport::setBusy(bool busy)
{
    // Going busy records each control's enabled state in a dynamic property, and leaving busy
    // restores it, so a control that was disabled before (View log before any import) stays
    // disabled. Calls must alternate: two busy calls in a row would record every control as
    // disabled.
    m_busy = busy;
    for (QWidget *w : {static_cast<QWidget *>(ui->btBrowse), static_cast<QWidget *>(ui->btImport),
                       static_cast<QWidget *>(ui->btViewLog), static_cast<QWidget *>(ui->btClose),
                       static_cast<QWidget *>(ui->gbMatch), static_cast<QWidget *>(ui->ckJudgeRepeated),
                       static_cast<QWidget *>(ui->gbRepeat), static_cast<QWidget *>(ui->ckAlert),
                       static_cast<QWidget *>(ui->ckReadLog)})
        if (busy)
            w->setProperty("kddWasEnabled", w->isEnabled()), w->setEnabled(false);
        else
            w->setEnabled(w->property("kddWasEnabled").toBool());
    ui->pbImport->setVisible(busy);
    ui->btStop->setVisible(busy);
    ui->btStop->setEnabled(true);
    // Cleared on both transitions, so a Stop press applies only to the run it was made in.
    m_stopRequested = false;
    if (busy)
        ui->pbImport->setValue(0);
}

void TfrmImport::btStopClick()
{
    // Asked between rows: the rows stored so far stay, whole.
    m_stopRequested = true;
    // Disabled so that Stop is asked for only once; setBusy enables it again for the next run.
    ui->btStop->setEnabled(false);
    ui->StatusBar1->setText(QStringLiteral("正在停止……"));
}

void TfrmImport::showProgress(int value, int maximum)
{
    // A maximum of at least 1 keeps the bar out of its busy-indicator mode; the value is clamped
    // to the maximum, so 1200 of 1000 shows 1000.
    ui->pbImport->setMaximum(std::max(1, maximum));
    ui->pbImport->setValue(std::min(value, ui->pbImport->maximum()));
}

void TfrmImport::btImportClick()
{
    // A second click while a run is in progress is ignored.
    if (m_busy)
        return;
    ImportOptions options;
    options.scene = m_scene;
    options.batchGroup = ui->cbListName->currentText();
    options.judgeRepeated = ui->ckJudgeRepeated->isChecked();
    options.byName = ui->ckName->isChecked();
    options.byContact = ui->ckContactor->isChecked();
    options.byPhone = ui->ckPhone->isChecked();
    options.alertOnDuplicate = ui->ckAlert->isChecked();
    options.orderIdOn = ui->ckOrderIDOn->isChecked();
    options.memberIdOn = ui->ckMemeberIDOn->isChecked();

    PartyImporter importer(m_db, logPath());
    importer.setAsk([this](const ImportQuestion &q) {
        return Messages::ask(q.text, q.caption, Messages::Icon::Question, this);
    });
    importer.setStatus([this](const QString &text) { ui->StatusBar1->setText(text); });
    Repainter repaint;
    // Captures repaint by reference, which holds because run() returns before this function does.
    importer.setProgress([&](int value, int maximum) {
        showProgress(value, maximum);
        repaint();
    });
    importer.setStopRequested([this] { return m_stopRequested; });

    setBusy(true);
    ImportResult result;
    try {
        // The column choices are taken once, when the run starts.
        result = importer.run(m_sheet, currentMatch(), options);
    } catch (const std::exception &e) {
        // Nothing a seller can act on: the rows stored so far stay.
        qCWarning(lcUi).noquote() << "import stopped:" << QString::fromUtf8(e.what());
        m_db.close();
        setBusy(false);
        ui->StatusBar1->setText(QString::fromUtf8(e.what()));
        return;
    }
    setBusy(false);

    switch (result.outcome) {
    case ImportResult::Outcome::Declined:
        // A declined import neither refreshes the opener nor enables View log.
        ui->StatusBar1->clear();
        return;
    case ImportResult::Outcome::NoUnitOrContact:
        Messages::inform(QStringLiteral("收、发件单位名称、联系人不能同时为空，请选择有效的Excel数据文件并匹配项目！"),
                         kPrompt, this);
        // The unit-name box gets the focus so the user can pick a column there.
        ui->cbName->setFocus();
        return;
    case ImportResult::Outcome::Failed:
        // A failure closes the connection before showing the summary and still goes on to refresh
        // and to update the status line.
        m_db.close();
        Messages::error(result.summary, QStringLiteral("错误"), this);
        break;
    case ImportResult::Outcome::Stopped:
        Messages::inform(result.summary, QStringLiteral("导入结束"), this);
        break;
    case ImportResult::Outcome::Done:
        // The summary box appears only if the log is not opened: either the tick is off or no
        // program opened it.
        if (!ui->ckReadLog->isChecked() || !m_services.openFile(logPath()))
            Messages::inform(QString(result.summary).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                             QStringLiteral("导入结束"), this);
        break;
    }
    // Runs after a failed, stopped or finished import, since rows may already have been stored in
    // each case.
    if (m_afterImport)
        m_afterImport();
    QString status = result.summary;
    // The status line is a single line, so the summary's line breaks become spaces.
    status.replace(QLatin1String("\r\n"), QLatin1String(" "));
    if (!result.logWritten)
        status += QStringLiteral("（导入日志无法写入：%1）").arg(logPath());
    ui->StatusBar1->setText(status);
    ui->btViewLog->setEnabled(true);
}

void TfrmImport::reject()
{
    // Esc while busy stops the work instead of closing the window.
    if (m_busy)
        btStopClick();
    else
        QDialog::reject();
}

void TfrmImport::closeEvent(QCloseEvent *event)
{
    // While busy, closing from the title bar is ignored; only Stop ends the work.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace kdd::ui
