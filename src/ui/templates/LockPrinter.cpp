/*
 * Lets the user choose one installed printer as the bill printer and store it under
 * SettingName::DefaultPrinter, or hand the chosen name to the printer adaptation window. The
 * constructor connects the box and buttons, then FormCreate fills the box from
 * AppContext::installedPrinters and preselects the stored printer. cbPrintersChange enables the
 * lock button only while the box holds text. Locking checks the name against the installed list
 * again, stores it and calls setDefaultPrinter. done raises the main frame once the dialog has
 * closed.
 */
#include "LockPrinter.h"

#include "PrinterParam.h"
#include "ui/services/AppContext.h"
#include "ui/services/Messages.h"
#include "core/storage/Settings.h"
#include "core/util/TextUtils.h"
#include "ui_LockPrinter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace kdd::ui {

namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

// Without a parent, the dialog takes the main frame as its parent, so it stays above that window.
TfmLockPrinter::TfmLockPrinter(AppContext &main, QWidget *parent)
    : QDialog(parent ? parent : main.frame())
    , m_main(main)
    , ui(std::make_unique<Ui::TfmLockPrinter>())
{
    ui->setupUi(this);
    setFixedSize(381, 241);
    connect(ui->cbPrinters, &QComboBox::editTextChanged, this, &TfmLockPrinter::cbPrintersChange);
    connect(ui->btLock, &QPushButton::clicked, this, &TfmLockPrinter::btLockClick);
    connect(ui->btShiPei, &QPushButton::clicked, this, &TfmLockPrinter::btShiPeiClick);
    FormCreate();
}

TfmLockPrinter::~TfmLockPrinter() = default;

void TfmLockPrinter::FormCreate()
{
    const QStringList printers = m_main.installedPrinters();
    {
        // The blocker keeps editTextChanged quiet while the box is refilled; the lock button's
        // state is set once, by the explicit cbPrintersChange call after this block.
        const QSignalBlocker block(ui->cbPrinters);
        ui->cbPrinters->clear();
        ui->cbPrinters->addItems(printers);
        // Only a locked printer that is still installed shows; otherwise
        // the box starts empty, so nothing is locked by mistake.
        const int locked = printers.indexOf(m_main.getConfigByname(SettingName::DefaultPrinter));
        // indexOf gives -1 when the stored name is not installed, and setCurrentIndex(-1) selects
        // nothing; the edit text is cleared as well so an editable box shows no leftover name.
        ui->cbPrinters->setCurrentIndex(locked);
        if (locked < 0)
            ui->cbPrinters->setEditText(QString());
    }
    cbPrintersChange();
    // With no printers the box is empty, so cbPrintersChange has already disabled the lock button;
    // the adaptation button is disabled here because there is no printer to hand over.
    if (printers.isEmpty()) {
        Messages::inform(QStringLiteral("没有检测到打印机！请安装打印机并重启动本软件！"), kCaption, this);
        ui->btShiPei->setEnabled(false);
    }
}

void TfmLockPrinter::cbPrintersChange()
{
    ui->btLock->setEnabled(!ui->cbPrinters->currentText().isEmpty());
}

void TfmLockPrinter::btLockClick()
{
    const QString printer = trimBlanks(ui->cbPrinters->currentText());
    if (printer.isEmpty()) {
        Messages::inform(QStringLiteral("请选择票据打印机！"), kCaption, this);
        return;
    }
    // Only an installed printer can be selected for printing: a typed name
    // that none has would be stored and then silently never used.
    if (!m_main.installedPrinters().contains(printer)) {
        Messages::inform(QStringLiteral("没有名为“%1”的打印机，请从列表中选择已安装的票据打印机！").arg(printer), kCaption,
                         this);
        return;
    }
    // When the store fails, setDefaultPrinter is not called, so the printer in use stays as it
    // was.
    if (!m_main.setConfigByname(SettingName::DefaultPrinter, printer)) {
        Messages::error(QStringLiteral("默认票据打印机保存失败，请确认数据文件可写！"), QStringLiteral("错误"), this);
        return;
    }
    // The lock holds from the next print on, not only after a restart.
    m_main.setDefaultPrinter();
    Messages::inform(QStringLiteral("默认票据打印机设置成功！"), kCaption, this);
}

void TfmLockPrinter::btShiPeiClick()
{
    // The text is handed over as it stands; setYourPrinter adds it to the adaptation window's list
    // if it is missing and pins that box on it.
    const QString printer = ui->cbPrinters->currentText();
    if (printer.isEmpty()) {
        Messages::inform(QStringLiteral("请选择要固定的票据打印机！"), kCaption, this);
        return;
    }
    {
        // The inner scope destroys the adaptation window, whose destructor closes its database,
        // before this dialog closes.
        TfrmPrinterParam adaptation(m_main, this);
        adaptation.setYourPrinter(printer);
        adaptation.exec();
    }
    // close() on a dialog ends in done(), so the main frame is brought back to the front here too.
    close();
}

void TfmLockPrinter::done(int result)
{
    // The base hides the dialog first; the frame can be null, which is why it is tested before it
    // is raised.
    QDialog::done(result);
    if (QWidget *frame = m_main.frame()) {
        frame->raise();
        frame->activateWindow();
    }
}

} // namespace kdd::ui
