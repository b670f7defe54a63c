/*
 * Runs the program's main window: an MDI area holding at most one waybill entry window, a side
 * panel, menus, a tool bar, a status bar, a background context menu and a login panel floating
 * over the MDI viewport. Commands are QActions registered by object name in m_actions, so they can
 * be looked up or run by name. Print commands reach the open entry window through EntryDocument.
 * The constructor only builds and wires widgets. FormCreate then loads settings, decides the login
 * panel and starts a one-second clock, and FormShow fits the window to the screen and picks the
 * default printer.
 */
#include "MainMDI.h"

#include "About.h"
#include "Application.h"
#include "ui/services/Desktop.h"
#include "ui/services/EntryDocument.h"
#include "ui/services/Messages.h"
#include "ModifyPassword.h"
#include "SidePanel.h"
#include "ui/addressbook/PersonManage.h"
#include "ui/history/Search_KDD.h"
#include "ui/refdata/Com.h"
#include "core/refdata/Currencies.h"
#include "ui/refdata/DMConfig.h"
#include "ui/refdata/SsSet.h"
#include "core/storage/UserAccount.h"
#include "ui/templates/BillImportExport.h"
#include "ui/templates/CheckDesign.h"
#include "ui/templates/CheckTypeMng.h"
#include "ui/templates/LockPrinter.h"
#include "ui/printing/PrintLogWindow.h"
#include "core/printing/PrintLog.h"
#include "ui/templates/PrintOffset.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"
#include "ui_LoginPanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

namespace kdd::ui {

// Filled from the KDD_VERSION build definition. It appears in the title, the status bar, the about
// dialog and the query strings built by the clock and the update command.
const QString Tfm_Main::Version = QStringLiteral(KDD_VERSION);

namespace {

const QColor kBarColour(196, 217, 196);
const QString kNowCaption = QStringLiteral(" 当前时间：");

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Builds and wires the widgets only. Loading settings, the login panel, the printer list and the
// clock wait for FormCreate, and screen fitting and the default printer wait for FormShow.
Tfm_Main::Tfm_Main(const ProgramFolder &folder, WindowServices services, bool checkProgramFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_folder(folder)
    , m_services(std::move(services))
    , m_checkProgramFolder(checkProgramFolder)
    , m_db(folder, QStringLiteral("Tfm_Main"))
    , m_settings(m_db, [this](const QString &name) {
        // A setting can be looked up before buildStatusBar has run; until the panels exist, the
        // missing-setting message is dropped.
        if (!m_statusPanels.isEmpty())
            m_statusPanels.first()->setText(QStringLiteral("参数未找到！") + name);
    })
    , m_engine(std::make_unique<PrintEngine>(m_db, this))
{
    // Without a supplied factory, the entry window comes from createEntryWindow, which checks the
    // database first and returns null when it cannot be read.
    if (!m_services.entryWindow)
        m_services.entryWindow = createEntryWindow;
    m_engine->printerSetup().setPrinterLister(m_services.installedPrinters);
    // The setup dialog runner is replaced only when the services supply one.
    if (m_services.printerSetupDialog)
        m_engine->printerSetup().setDialogRunner(m_services.printerSetupDialog);
    // Documents sent to printers are kept in the program folder for a
    // while, for reprinting from the print log; the old ones go after a job
    // is sent, never before it.
    m_engine->device().setSpoolFolder(PrintLog::spoolFolder(m_folder));
    m_engine->setOnSubmitted([this](const ScheduledJob &job) {
        // m_statusPanels is filled by buildStatusBar later in this constructor; the check keeps
        // the callback harmless if it runs before then.
        if (!m_statusPanels.isEmpty())
            m_statusPanels.first()->setText(job.submittedText());
        PrintLog::prune(m_db, m_engine->device().spoolFolder());
    });
    setObjectName(QStringLiteral("Tfm_Main"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    // The filter lets eventFilter react to viewport resizes (background, login panel, contact
    // label) and replace the viewport's context menu.
    m_mdi->viewport()->installEventFilter(this);
    m_mdi->setContextMenuPolicy(Qt::NoContextMenu);
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Stretch 1 gives all spare width to the MDI area, while the side panel keeps its own width.
    row->addWidget(m_mdi, 1);
    m_sidePanel = new SidePanel(m_services.internetAvailable, central);
    connect(m_sidePanel, &SidePanel::openRequested, this, &Tfm_Main::BrowseURL);
    row->addWidget(m_sidePanel);
    setCentralWidget(central);

    // The combo is never shown. It only holds the installed printer names, written by
    // refreshPrinterList and read by installedPrinters.
    m_printerList = new QComboBox(this);
    m_printerList->setObjectName(QStringLiteral("ComboBox1"));
    m_printerList->hide();

    // As a child of the viewport, the label sits over the background inside the MDI area;
    // placeContactLabel keeps it near the bottom-left.
    m_contactLabel = new QLabel(m_mdi->viewport());
    m_contactLabel->setObjectName(QStringLiteral("lbContact"));
    m_contactLabel->setText(QStringLiteral("砚舟软件  快递单打印专家  ") + ConfigIni::makerHost(m_folder));
    m_contactLabel->setStyleSheet(QStringLiteral("color: #2d5a2d; background: transparent;"));

    // The order matters. buildToolBar gives the print button the mPrint submenu made by
    // buildMenus, and FormCreate and LoadSysParam use the status panels and named actions these
    // calls create.
    buildMenus();
    buildToolBar();
    buildStatusBar();
    buildBackgroundMenu();
    buildLoginPanel();

    // Created here but started only at the end of FormCreate, so tick counts in clockTick run from
    // then.
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &Tfm_Main::clockTick);

    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) {
        // The state comes from whether any sub-window still holds a widget, not from which one was
        // activated. A null activation, as when focus leaves the MDI area, does not disable
        // printing by itself.
        const bool open = entryWindow() != nullptr;
        action(QStringLiteral("mPrint"))->setEnabled(open);
        m_printButton->setEnabled(open);
    });
}

Tfm_Main::~Tfm_Main()
{
    // Document windows go first, while this window's members still exist:
    // their closing signals reach handlers that use them.
    disconnect(m_mdi, nullptr, this, nullptr);
    // Disconnecting each frame and its widget from this window keeps onDocumentClosed from being
    // queued against a window that is being destroyed. Deleting the frame also deletes the entry
    // widget inside it.
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        disconnect(sub, nullptr, this, nullptr);
        if (sub->widget())
            disconnect(sub->widget(), nullptr, this, nullptr);
        delete sub;
    }
    // The database closes only after every document window that could use it is gone.
    m_db.close();
}

// ---- creation ---------------------------------------------------------------

bool Tfm_Main::FormCreate()
{
    const QString runPath = getRunPath();
    const QString temp = QDir::fromNativeSeparators(QDir::tempPath());
    // The check runs only when asked for. It refuses a run path that contains '$', contains a
    // /Temp/ segment in any letter case, or lies below the system temp folder.
    if (m_checkProgramFolder
        && (runPath.contains(QLatin1Char('$')) || runPath.contains(QLatin1String("/Temp/"), Qt::CaseInsensitive)
            || runPath.startsWith(temp + QLatin1Char('/')))) {
        Messages::inform(QStringLiteral("请不要从压缩包中直接运行软件，这样会使你的软件设置失效，建议：\n"
                                        "  1、整个压缩包解压到非系统盘（例如： D:\\砚舟快递打印V")
                             + Version
                             + QStringLiteral("\\，再运行）；\n"
                                              "  2、使用软件前，请查看一下软件目录的：使用说明.txt. \n"
                                              "  3、不明之处，请及时咨询砚舟或访问砚舟的官方网站寻求帮助！\n\n"
                                              "砚舟软件：")
                             + ConfigIni::makerHost(m_folder),
                         QStringLiteral("提示"), this);
        // False makes runApplication return 0 without ever showing the window.
        return false;
    }
    // Only the login and printer-setup flags are needed before the login panel is decided;
    // LoadSysParam below reloads every option.
    setGloblyConfig();
    placeContactLabel();
    // Panel 2 is the clock panel, the third one built by buildStatusBar. Filling it now keeps it
    // from showing only its caption until the first tick.
    m_statusPanels.at(2)->setText(kNowCaption + nowText());
    setWindowTitle(QStringLiteral("砚舟快递打印软件V") + Version + QStringLiteral("- 欢迎登陆官方网站 ")
                   + ConfigIni::makerHost(m_folder));
    loadBackground();
    refreshPrinterList();
    // With login on, every top menu except help, the tool bar and the side panel stay disabled
    // until btLoginClick succeeds.
    if (Settings::isOn(m_needLogin)) {
        loadUser();
        m_loginPanel->show();
        m_loginPanel->raise();
        placeLoginPanel();
        setCommandsEnabled(false);
        m_login->lePassword->setFocus();
    } else {
        m_loginPanel->hide();
    }
    try {
        // A failure here is logged and the connection closed, but the window still opens.
        m_db.open();
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_Main::FormCreate:" << e.message();
        m_db.close();
    }
    // LoadSysParam sets the marks on the options menu's actions, which buildMenus created in the
    // constructor.
    LoadSysParam();
    m_clock->start();
    return true;
}

void Tfm_Main::FormShow()
{
    // Without a window manager "maximised" means nothing: fill the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        if (frameGeometry().width() < screen->availableGeometry().width())
            setGeometry(screen->availableGeometry());
    // The frame is put at the screen's top-left whether or not the geometry was changed above.
    move(0, 0);
    setDefaultPrinter();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        fitSidePanelToScreen(screen->geometry().width());
}

void Tfm_Main::fitSidePanelToScreen(int screenWidth)
{
    // Only ever collapses the panel: a screen 800 wide collapses it, while one 1024 wide leaves it
    // as it is, collapsed or not.
    if (screenWidth <= 850)
        m_sidePanel->setCollapsed(true);
}

// ---- settings -----------------------------------------------------------------

QString Tfm_Main::getConfigByname(const QString &name)
{
    return m_settings.getConfigByname(name);
}

bool Tfm_Main::setConfigByname(const QString &name, const QString &value)
{
    return m_settings.setConfigByname(name, value);
}

void Tfm_Main::setGloblyConfig()
{
    // The login flag is kept as text; Settings::isOn decides whether it means on.
    m_needLogin = getConfigByname(SettingName::NeedLogin);
    m_options.popPrinterSetup = Settings::isOn(getConfigByname(SettingName::PopPrinterSetup));
    // The printer-setup flag is copied into the engine's state, so print jobs see it as well as
    // the options menu.
    m_engine->state().popPrinterSetup = m_options.popPrinterSetup;
}

void Tfm_Main::LoadSysParam()
{
    // Reloads every option and pushes it to the engine and to the checkable actions. Every action
    // named below must already exist, so buildMenus must have run first.
    m_options = SystemOptions::load(m_settings);
    m_needLogin = m_options.needLogin;
    m_engine->state().popPrinterSetup = m_options.popPrinterSetup;
    action(QStringLiteral("mNeedLogin"))->setChecked(Settings::isOn(m_options.needLogin));
    action(QStringLiteral("mOrderEffect"))->setChecked(m_options.orderByUsage);
    action(QStringLiteral("mPopPrint"))->setChecked(m_options.popPrinterSetup);
    action(QStringLiteral("mSaveAfterPop"))->setChecked(m_options.completePartyBeforeSave);
    action(QStringLiteral("mUseDefaultCPR"))->setChecked(m_options.useDefaultSender);
    action(QStringLiteral("nDiffSFRen"))->setChecked(m_options.splitPartyLists);
}

void Tfm_Main::switchOption(QAction *item, const QString &settingName)
{
    // Qt has already flipped the mark: the state before the click is the
    // opposite of what it shows now.
    const bool wasOn = !item->isChecked();
    // Clicking an option that was off shows it checked, so wasOn is false and "yes" is written.
    // Clicking one that was on writes "no".
    setConfigByname(settingName, wasOn ? QStringLiteral("no") : QStringLiteral("yes"));
    // Reloading resets every mark from the stored values, so each mark ends up matching what was
    // read back.
    LoadSysParam();
}

bool Tfm_Main::setINIConfigByname(const QString &, const QString &)
{
    // Both arguments are ignored; the side panel's current address is always what is stored as the
    // INI URL.
    return ConfigIni::writeUrl(m_folder, m_sidePanel->currentAddress());
}

QString Tfm_Main::getINIConfigByname(const QString &)
{
    // The argument is ignored; the stored URL is always returned.
    return ConfigIni::readUrl(m_folder);
}

// ---- printers -----------------------------------------------------------------

QStringList Tfm_Main::installedPrinters() const
{
    // Reads the hidden combo, so the list is as of the last refreshPrinterList, not a fresh query.
    QStringList names;
    for (int i = 0; i < m_printerList->count(); ++i)
        names << m_printerList->itemText(i);
    return names;
}

void Tfm_Main::refreshPrinterList()
{
    // The engine's list is refreshed first, and the combo is then rebuilt from it.
    m_engine->printerSetup().refreshPrinters();
    m_printerList->clear();
    m_printerList->addItems(m_engine->printerSetup().installedPrinters());
}

void Tfm_Main::setDefaultPrinter()
{
    const QString wanted = getConfigByname(SettingName::DefaultPrinter);
    const QStringList printers = installedPrinters();
    // The hint shows only when no default is stored and more than one printer exists; with one
    // printer or none there is nothing to choose.
    if (wanted.isEmpty() && printers.size() > 1)
        Messages::inform(QStringLiteral("没有设置默认的票据打印机！请选择菜单\"打印设置->锁定/匹配票据打印机\"进行设置。"),
                         QStringLiteral("提示"), this);
    for (const QString &name : printers) {
        // Names compare in upper case: a stored "label a" matches an installed "Label A", and the
        // installed spelling is kept. With no match, the current printer stays unchanged.
        if (name.toUpper() == wanted.toUpper()) {
            currentPrinter().setPrinterName(name);
            m_currentPrinterName = name;
            return;
        }
    }
}

void Tfm_Main::PrinterConfigClick()
{
    // The command refreshes the list, shows its own messages and runs the
    // dialog; only confirming or cancelling changes the job flag.
    const auto outcome = m_engine->printerSetup().runPrinterSetup();
    refreshPrinterList();
    if (outcome == PrinterSetupHost::Outcome::Accepted) {
        setPrintReady(true);
        // On acceptance the name is taken from the current printer, as setDefaultPrinter does when
        // it finds a match.
        m_currentPrinterName = currentPrinter().printerName();
    } else if (outcome == PrinterSetupHost::Outcome::Cancelled) {
        setPrintReady(false);
    }
}

// ---- shell ----------------------------------------------------------------------

void Tfm_Main::BrowseURL(const QString &url)
{
    Desktop::openUrl(url);
}

bool Tfm_Main::alert(const QString &message, const QString &caption, bool ask)
{
    // An empty caption shows nothing and returns false. With ask set, the user's answer is
    // returned; otherwise an information box is shown and true returned.
    if (caption.isEmpty())
        return false;
    if (ask)
        return Messages::ask(message, caption, Messages::Icon::Information, this);
    Messages::inform(message, caption, this);
    return true;
}

QString Tfm_Main::makerUrl(const QString &path) const
{
    // The path is appended as it stands, so callers pass it with a leading '/', as in
    // "/help.asp?rail=kdd".
    return ConfigIni::makerHost(m_folder) + path;
}

// ---- reference data -------------------------------------------------------------

QString Tfm_Main::getMoneyCodeByName(const QString &name)
{
    // A database error is logged, the connection closed and an empty string returned, so callers
    // see a failure the same way as an unknown name.
    try {
        return Currencies(m_db).codeByName(name);
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_Main::getMoneyCodeByName:" << e.message();
        m_db.close();
        return {};
    }
}

QString Tfm_Main::getMoneyNameByCode(const QString &code)
{
    try {
        return Currencies(m_db).nameByCode(code);
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_Main::getMoneyNameByCode:" << e.message();
        m_db.close();
        return {};
    }
}

void Tfm_Main::BaseSetClick()
{
    // The menu command opens the window on the current template's id; ToolButton2Click opens it
    // with 0 instead.
    Tfm_DMConfig window(m_folder, m_currentTemplate.id(), this);
    window.exec();
}

void Tfm_Main::ToolButton2Click()
{
    Tfm_DMConfig window(m_folder, 0, this);
    window.exec();
}

void Tfm_Main::N21Click()
{
    // The currency window is created once as a child of this window and reused on later opens;
    // closeEvent closes it.
    if (!m_frmCom)
        m_frmCom = new TfrmCom(m_folder, this);
    m_frmCom->exec();
}

void Tfm_Main::MenuSsSetClick()
{
    TfrmSsSet window(m_folder, this);
    window.exec();
}

// ---- documents -----------------------------------------------------------------

QWidget *Tfm_Main::entryWindow() const
{
    // Frames whose widget is already gone are skipped. Since m_new_kddClick allows only one
    // document, the first widget found is the entry window.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->widget())
            return sub->widget();
    return nullptr;
}

EntryDocument *Tfm_Main::entryDocument() const
{
    // Null when no document is open or when the open widget does not implement EntryDocument.
    return dynamic_cast<EntryDocument *>(entryWindow());
}

bool Tfm_Main::runCommand(const QString &name)
{
    QAction *a = action(name);
    // A missing or disabled action is not run; the result tells the caller whether the command
    // ran.
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

void Tfm_Main::closeAllDocuments()
{
    m_mdi->closeAllSubWindows();
}

bool Tfm_Main::m_new_kddClick()
{
    // Nothing opens while the login panel is shown.
    if (isLoginPanelVisible())
        return false;
    if (entryWindow()) {
        Messages::inform(QStringLiteral("请先关闭打开的单据！"), QStringLiteral("提示"), this);
        return false;
    }
    // The factory receives this window as its AppContext and may return null after showing its own
    // message.
    QWidget *entry = m_services.entryWindow(*this);
    if (!entry)
        return false;
    // The entry widget and its frame both delete on close. Either can go first, so the destroyed
    // signals of both are connected below.
    entry->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = m_mdi->addSubWindow(entry, Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Queued, so onDocumentClosed runs after deletion has finished, when subWindowList no longer
    // lists the frame. Run at once, it could still find the closing window and return early.
    connect(sub, &QObject::destroyed, this, &Tfm_Main::onDocumentClosed, Qt::QueuedConnection);
    // The entry window closing itself takes its frame with it.
    connect(entry, &QObject::destroyed, sub, &QObject::deleteLater);
    // The widget can be destroyed while its frame waits for deleteLater. Whichever destroyed
    // signal is handled last finds no document and resets the window.
    connect(entry, &QObject::destroyed, this, &Tfm_Main::onDocumentClosed, Qt::QueuedConnection);
    sub->move(0, 0);
    // The background menu stays shut while a document is open; onDocumentClosed reopens it.
    m_backgroundMenuEnabled = false;
    sub->show();
    action(QStringLiteral("mPrint"))->setEnabled(true);
    m_printButton->setEnabled(true);
    return true;
}

void Tfm_Main::onDocumentClosed()
{
    // This can run twice for one close; it acts only when no document remains.
    if (entryWindow())
        return;
    // -1 clears the selected template, so the next entry window starts without one.
    m_currentTemplate.select(-1);
    m_backgroundMenuEnabled = true;
    action(QStringLiteral("mPrint"))->setEnabled(false);
    m_printButton->setEnabled(false);
}

void Tfm_Main::printCommand(void (EntryDocument::*press)(), const QString &noDocumentMessage)
{
    EntryDocument *doc = entryDocument();
    if (!doc) {
        Messages::inform(noDocumentMessage, QStringLiteral("提示"), this);
        return;
    }
    (doc->*press)();
}

// ---- login ------------------------------------------------------------------------

bool Tfm_Main::isLoginPanelVisible() const
{
    // isHidden rather than isVisible, so the panel counts as shown even before the main window
    // itself is visible.
    return m_loginPanel && !m_loginPanel->isHidden();
}

void Tfm_Main::loadUser()
{
    try {
        UserAccount account(m_db);
        const QString last = account.lastLoginTime();
        m_login->lbLastlogin->setText(last.isEmpty() ? QStringLiteral("还没有登录过系统！")
                                                     : QStringLiteral("最后登录成功的时间:") + last);
    } catch (const DbError &) {
        // A failed query leaves the last-login label as it was.
        Messages::error(QStringLiteral("数 据 库 查 询 失 败！"), QStringLiteral("错误"), this);
    }
}

void Tfm_Main::btLoginClick()
{
    // Counted before any check, so a blank user name also uses up an attempt. For example, a blank
    // name followed by two wrong passwords reaches 3 and ends the program.
    ++m_loginAttempts;
    if (trimBlanks(m_login->leUserName->text()).isEmpty()) {
        Messages::inform(QStringLiteral("没有输入用户名！"), QStringLiteral("提示"), this);
        return;
    }
    try {
        UserAccount account(m_db);
        QString last;
        // Only the password is checked; the user name just has to be non-blank.
        const auto result = account.login(m_login->lePassword->text(), QDateTime::currentDateTime(), &last);
        m_login->lbLastlogin->setText(QStringLiteral("最后一次成功登录时间：") + last);
        if (result == UserAccount::LoginResult::WrongPassword) {
            Messages::inform(QStringLiteral("输入密码不") + QStringLiteral("正确!"), QStringLiteral("提示"), this);
            m_login->lePassword->clear();
            m_login->lePassword->setFocus();
            if (m_loginAttempts >= 3) {
                Messages::inform(QStringLiteral("对不起，你已经连续3次输入错误密码，请核实密码再试:("),
                                 QStringLiteral("提示"), this);
                endProgram();
            }
            return;
        }
        // Any result other than WrongPassword unlocks the commands and hides the panel.
        setCommandsEnabled(true);
        m_loginPanel->hide();
    } catch (const DbError &) {
        Messages::error(QStringLiteral("数 据 库 查 询 失 败！"), QStringLiteral("错误"), this);
    }
    // Reached after a success or a database error; the wrong-password path has already returned.
    m_db.close();
}

void Tfm_Main::setCommandsEnabled(bool enabled)
{
    // The last top menu, help, is skipped, so help and exit stay usable while the login panel is
    // shown. The commands inside the other menus keep their own enabled state; only the top
    // entries are switched.
    for (int i = 0; i < m_topMenus.size() - 1; ++i)
        m_topMenus.at(i)->menuAction()->setEnabled(enabled);
    m_toolBar->setEnabled(enabled);
    m_sidePanel->setEnabled(enabled);
}

void Tfm_Main::endProgram()
{
    // The quit is connected as queued in runApplication, so close() and closeEvent finish before
    // the application leaves its event loop.
    emit programEndRequested();
    close();
}

void Tfm_Main::exitSystem()
{
    if (Messages::ask(QStringLiteral("   真的要退出快递打印系统吗？   "), QStringLiteral("确认"),
                      Messages::Icon::Information, this))
        endProgram();
}

// ---- clock ----------------------------------------------------------------------

QString Tfm_Main::statusText(int panel) const
{
    // QList::value yields null for an index out of range, so any index is accepted and gives an
    // empty string.
    return m_statusPanels.value(panel) ? m_statusPanels.at(panel)->text() : QString();
}

void Tfm_Main::clockTick()
{
    // Ticks are one second apart from the end of FormCreate. At tick 6 the side panel loads the
    // service page with the current template id and version, e.g.
    // ".../service.htm?defaultkdd=3&version=" followed by Version. At ticks 16 and 300 the side
    // panel's address is written to the INI file. The counter only grows, so each step happens
    // once.
    ++m_clockTicks;
    m_statusPanels.at(2)->setText(kNowCaption + nowText());
    if (m_clockTicks == 6)
        m_sidePanel->navigate(makerUrl(QStringLiteral("/service.htm")) + QStringLiteral("?defaultkdd=")
                              + QString::number(m_currentTemplate.id()) + QStringLiteral("&version=") + Version);
    if (m_clockTicks == 16 || m_clockTicks == 300)
        setINIConfigByname();
}

// ---- window events ----------------------------------------------------------------

void Tfm_Main::closeEvent(QCloseEvent *event)
{
    // Stopping the clock first keeps a tick from navigating the side panel or writing the INI file
    // during shutdown.
    m_clock->stop();
    if (m_frmCom)
        m_frmCom->close();
    // The batch windows are kept while hidden; they store their column
    // widths and close their connections when they close.
    for (const char *kept : {"TfrmMutiPrint", "TfrmMutiPrintF"})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(kept), Qt::FindDirectChildrenOnly))
            w->close();
    closeAllDocuments();
    m_db.close();
    // The close is always accepted; nothing here keeps the window open.
    event->accept();
}

void Tfm_Main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Repeats the steps eventFilter takes on a viewport resize, since the viewport follows the
    // window's size.
    loadBackground();
    placeLoginPanel();
    placeContactLabel();
}

void Tfm_Main::wheelEvent(QWheelEvent *event)
{
    // The wheel steps through fields like the arrow keys.
    QWidget *target = QApplication::focusWidget();
    if (!target) {
        QMainWindow::wheelEvent(event);
        return;
    }
    // A negative y means the wheel turned toward the user and becomes Key_Down: -120 sends Down,
    // +120 sends Up. Exactly one key is sent per event, whatever the size of the step.
    const int key = event->angleDelta().y() < 0 ? Qt::Key_Down : Qt::Key_Up;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    event->accept();
}

bool Tfm_Main::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes pass on to the base filter after the layout steps; only context menus are consumed.
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        loadBackground();
        placeLoginPanel();
        placeContactLabel();
    }
    // The panel keeps the size of its texts (the last-login time comes
    // later); it stays centred when that changes.
    if (watched == m_loginPanel && event->type() == QEvent::Resize)
        placeLoginPanel();
    // Every context-menu event on the viewport is consumed, so the MDI area never shows a menu of
    // its own. The background menu appears only when it is enabled and the login panel is hidden.
    if (watched == m_mdi->viewport() && event->type() == QEvent::ContextMenu) {
        if (m_backgroundMenuEnabled && !isLoginPanelVisible())
            m_backgroundMenu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tfm_Main::loadBackground()
{
    // The picture is read from disk once and cached; the refresh item on the background menu
    // clears the cache to force a reread.
    if (m_background.isNull())
        m_background.load(m_folder.imageFile(QStringLiteral("main_bg.jpg")));
    const QSize size = m_mdi->viewport()->size();
    // Without a picture, or before the viewport has a size, a plain colour fills the area.
    if (m_background.isNull() || size.isEmpty()) {
        m_mdi->setBackground(QColor(236, 242, 236));
        return;
    }
    // The picture is stretched to the viewport with no aspect kept, and it is rescaled on every
    // call.
    m_mdi->setBackground(m_background.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void Tfm_Main::placeLoginPanel()
{
    if (!m_loginPanel)
        return;
    const QSize area = m_mdi->viewport()->size();
    // Centres the panel and lifts it 30 pixels, clamped at 0: a 300x200 panel in an 800x600
    // viewport goes to (250, 170).
    m_loginPanel->move(qMax(0, (area.width() - m_loginPanel->width()) / 2),
                       qMax(0, (area.height() - m_loginPanel->height()) / 2 - 30));
}

void Tfm_Main::placeContactLabel()
{
    // The label is sized to its text, then placed 12 from the left and 24 above the bottom: with a
    // viewport height of 600 and a label height of 16, y is 560.
    m_contactLabel->adjustSize();
    const int bottom = m_mdi->viewport()->height();
    m_contactLabel->move(12, qMax(0, bottom - m_contactLabel->height() - 24));
}

// ---- command surface ---------------------------------------------------------------

QAction *Tfm_Main::addCommand(QMenu *menu, const QString &name, const QString &caption, std::function<void()> handler)
{
    // The name becomes the action's object name. A named action is also registered in m_actions
    // for action() and runCommand, and a later action with the same name replaces it there.
    auto *a = menu->addAction(caption);
    a->setObjectName(name);
    // Without a handler the caller connects triggered itself, as the option items do.
    if (handler)
        connect(a, &QAction::triggered, this, [handler] { handler(); });
    if (!name.isEmpty())
        m_actions.insert(name, a);
    return a;
}

QMenu *Tfm_Main::addSubmenu(QMenu *menu, const QString &name, const QString &caption, const QStringList &disabledItems)
{
    QMenu *sub = menu->addMenu(caption);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(name);
    // The submenu's own action is registered, so action(name)->menu() gives the submenu, which
    // buildToolBar uses for mPrint.
    m_actions.insert(name, sub->menuAction());
    for (const QString &item : disabledItems)
        sub->addAction(item)->setEnabled(false);
    return sub;
}

void Tfm_Main::buildMenus()
{
    QMenuBar *bar = menuBar();
    const auto top = [&](const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        // Top menus are recorded in build order; setCommandsEnabled relies on help being the last
        // one.
        m_topMenus << m;
        return m;
    };

    QMenu *fileMenu = top(QStringLiteral("新单据打印(&F)"));
    addCommand(fileMenu, QStringLiteral("m_new_kdd"), QStringLiteral("填写快递单"), [this] { m_new_kddClick(); });
    QMenu *bank = addSubmenu(fileMenu, QStringLiteral("N8"), QStringLiteral("填写银行票据"), {});
    const QList<QPair<QString, QKeySequence>> bankItems = {
        {QStringLiteral("支票"), QKeySequence(QStringLiteral("Ctrl+B"))},
        {QStringLiteral("进账单（新版）"), QKeySequence(QStringLiteral("Ctrl+A"))},
        {QStringLiteral("电汇单"), QKeySequence(QStringLiteral("Ctrl+D"))},
        {QStringLiteral("现金缴款单"), {}}, {QStringLiteral("贷记凭证"), {}}, {QStringLiteral("承兑汇票"), {}},
        {QStringLiteral("汇票申请书"), {}}, {QStringLiteral("境外汇款申请"), {}}, {QStringLiteral("支票背书"), {}}};
    for (const auto &item : bankItems) {
        QAction *a = bank->addAction(item.first);
        a->setShortcut(item.second);
        // Their shortcuts are set, but a disabled action never fires.
        a->setEnabled(false);
    }
    fileMenu->addSeparator();
    QMenu *print = addSubmenu(fileMenu, QStringLiteral("mPrint"), QStringLiteral("打印"), {});
    // Printing stays off until a document opens; m_new_kddClick and onDocumentClosed switch it.
    print->menuAction()->setEnabled(false);
    addCommand(print, QStringLiteral("mPrintSigle"), QStringLiteral("打印单张快递单"), [this] {
        printCommand(&EntryDocument::pressSinglePrint, QStringLiteral("没有填开单据，打印什么呢？"));
    });
    addCommand(print, QStringLiteral("mPrintMultiS"), QStringLiteral("批量打印：填写的发件人 + 收件人列表"), [this] {
        printCommand(&EntryDocument::pressBatchPrint, QStringLiteral("没有填开单据，打印什么呢？"));
    });
    addCommand(print, QStringLiteral("mPrintMultiF"), QStringLiteral("批量打印：重复打印当前填写的单据 N 份"), [this] {
        printCommand(&EntryDocument::pressCopiesPrint, QStringLiteral("还没有填开单据呢，打印什么呢？"));
    });
    fileMenu->addSeparator();
    addSubmenu(fileMenu, QStringLiteral("N28"), QStringLiteral("定制发票"),
               {QStringLiteral("国际货运发票"), QStringLiteral("服务业发票"), QStringLiteral("地税发票"),
                QStringLiteral("常用收据")});
    addSubmenu(fileMenu, QStringLiteral("N25"), QStringLiteral("其他定制单据"),
               {QStringLiteral("销售单"), QStringLiteral("出货单")});

    QMenu *history = top(QStringLiteral("历史单管理(&S)"));
    addCommand(history, QStringLiteral("mKDDSearch"), QStringLiteral("历史快递单管理"), [this] {
        TfmSearch_KDD window(*this, this);
        window.exec();
    });
    history->addSeparator();
    for (const QString &caption : {QStringLiteral("进帐单管理(&J) "), QStringLiteral("支票管理(&Z)"),
                                   QStringLiteral("电汇单管理(&D)"), QStringLiteral("贷记凭证管理(P)"),
                                   QStringLiteral("承兑汇票管理")})
        history->addAction(caption)->setEnabled(false);

    QMenu *printSetup = top(QStringLiteral("打印设置(&T)"));
    addCommand(printSetup, QStringLiteral("JZDconfig"), QStringLiteral("打印整体偏移调整(&M)"), [this] {
        // The window tells the current template what it stored; the entry
        // window then lays the template out anew and keeps what was typed.
        TfrmPrintOffset window(*this, m_currentTemplate.takeOpening(), this);
        window.exec();
    });
    addCommand(printSetup, QStringLiteral("mLockPrinter"), QStringLiteral("锁定/匹配票据打印机"), [this] {
        TfmLockPrinter window(*this, this);
        window.exec();
    });
    addCommand(printSetup, QStringLiteral("mPrintLog"), QStringLiteral("打印记录(&L)"), [this] {
        TfrmPrintLog window(m_folder, m_engine->device().scheduler(), m_engine->device().printerNames(), this);
        window.exec();
    });
    printSetup->addSeparator();
    addCommand(printSetup, QStringLiteral("PrinterConfig"), QStringLiteral("打印机设置 (&C)"), [this] { PrinterConfigClick(); });

    QMenu *system = top(QStringLiteral("系统管理(&M)"));
    addCommand(system, QStringLiteral("PersonalInfoManage"), QStringLiteral("收、发件人地址薄管理(&K) "),
               [this] { Tfm_PersonManage::openForManagement(*this, this); });
    addCommand(system, QStringLiteral("BaseSet"), QStringLiteral("基础资料设置(&N) 发件人签名、目的站等"), [this] { BaseSetClick(); });
    // The currency command is hidden from the menu but still registered, so action("N21") still
    // finds it.
    addCommand(system, QStringLiteral("N21"), QStringLiteral("币种设置"), [this] { N21Click(); })->setVisible(false);
    addCommand(system, QStringLiteral("MenuSsSet"), QStringLiteral("省市代码设置(&O)"), [this] { MenuSsSetClick(); });
    system->addSeparator();
    addCommand(system, QStringLiteral("nDesign"), QStringLiteral("设计模式（快递单界面及打印效果调整）"), [this] {
        // The background menu stays shut while design mode is open; design
        // mode tells the current template what it changed.
        const bool backgroundMenu = m_backgroundMenuEnabled;
        m_backgroundMenuEnabled = false;
        TfmCheckDesign::open(*this, this);
        m_backgroundMenuEnabled = backgroundMenu;
    });
    addCommand(system, QStringLiteral("nImpExp"), QStringLiteral("快递单模板导入、导出"), [this] {
        // Imported templates appear in the entry window's chooser, a
        // replaced one as it is now.
        TfrmBillImportExport window(m_folder, TfrmBillImportExport::Pages::Both, this);
        window.setCurrentTemplate(&m_currentTemplate);
        window.exec();
    });
    addCommand(system, QStringLiteral("nShowHiden"), QStringLiteral("快递单模板管理（默认、显示、隐藏）"), [this] {
        // Shown, hidden, imported, renamed or deleted templates: the window
        // tells the current template, and the entry window follows.
        TfrmCheckTypeMng window(*this, this);
        window.exec();
    });
    system->addSeparator();
    addCommand(system, QStringLiteral("N23"), QStringLiteral("更改系统登录密码"), [this] {
        TfrmModifyPassword dialog(m_folder, this);
        dialog.exec();
    });

    QMenu *options = top(QStringLiteral("系统选项(&Y)"));
    const QList<QPair<QString, QPair<QString, QString>>> optionItems = {
        {QStringLiteral("mPopPrint"), {QStringLiteral("打印前弹出打印机配置窗口"), SettingName::PopPrinterSetup}},
        {QStringLiteral("mNeedLogin"), {QStringLiteral("进入系统需要密码验证"), SettingName::NeedLogin}},
        {QStringLiteral("mOrderEffect"), {QStringLiteral("客户排序随使用频度变化"), SettingName::OrderByUsage}},
        {QStringLiteral("mSaveAfterPop"), {QStringLiteral("客户资料保存前补充完整"), SettingName::CompletePartyBeforeSave}},
        {QStringLiteral("nDiffSFRen"), {QStringLiteral("收件单位列表区分收、发件人"), SettingName::SplitPartyLists}},
        {QStringLiteral("mUseDefaultCPR"), {QStringLiteral("启用默认寄件人"), SettingName::UseDefaultSender}},
    };
    for (const auto &item : optionItems) {
        QAction *a = addCommand(options, item.first, item.second.first);
        // The marks are set by LoadSysParam, and a click goes through switchOption with the
        // setting name captured here.
        a->setCheckable(true);
        const QString setting = item.second.second;
        connect(a, &QAction::triggered, this, [this, a, setting] { switchOption(a, setting); });
    }
    // Added without addCommand, so this item has no name, no handler and cannot be found through
    // action().
    options->addAction(QStringLiteral("更改收件人后清除费用、重量等项目"))->setVisible(false);

    QMenu *help = top(QStringLiteral("帮 助(&H)"));
    addCommand(help, QStringLiteral("updates"), QStringLiteral("  在线升级"), [this] {
        BrowseURL(makerUrl(QStringLiteral("/update/up.asp?type=kdd&version=")) + Version);
    });
    addCommand(help, QStringLiteral("CallCounter"), QStringLiteral("  计算器 (&U)"), [this] {
        if (!Desktop::startCalculator())
            Messages::error(QStringLiteral("系统计算器调用失败！"), QStringLiteral("错误"), this);
    });
    addCommand(help, QStringLiteral("N7"), QStringLiteral("  邮政编码查询"), [this] {
        BrowseURL(QStringLiteral("https://www.chinapost.com.cn/"));
    });
    addCommand(help, QStringLiteral("N10"), QStringLiteral("  显示\\隐藏在线中心"), [this] { m_sidePanel->toggle(); });
    help->addSeparator();
    QAction *helpAction = addCommand(help, QStringLiteral("SystemHelp"), QStringLiteral("  帮助 (&H)"), [this] {
        BrowseURL(makerUrl(QStringLiteral("/help.asp?rail=kdd")));
    });
    // The help menu is never disabled during login, so F1 also works while the login panel is
    // shown.
    helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    addCommand(help, QStringLiteral("AboutSystem"), QStringLiteral("  关于 (&A)"), [this] {
        Tfm_About about(Version, ConfigIni::makerHost(m_folder), this);
        // A click on the contact line emits contactClicked before the dialog accepts, so the page
        // opens as the dialog closes.
        connect(&about, &Tfm_About::contactClicked, this, &Tfm_Main::BrowseURL);
        about.exec();
    });
    help->addSeparator();
    addCommand(help, QStringLiteral("ExitSystem"), QStringLiteral("  退出 (&Q)"), [this] { exitSystem(); });
}

void Tfm_Main::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("工具栏"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFixedHeight(48);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar { background: %1; }").arg(kBarColour.name()));

    const auto button = [&](const QString &name, const QString &caption, const QString &hint,
                            QStyle::StandardPixmap icon, std::function<void()> handler) {
        auto *b = new QToolButton(m_toolBar);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        connect(b, &QToolButton::clicked, this, [handler] { handler(); });
        m_toolBar->addWidget(b);
        return b;
    };
    button(QStringLiteral("ToolButton4"), QStringLiteral("填写快递单"), {}, QStyle::SP_FileIcon,
           [this] { m_new_kddClick(); });
    QToolButton *printer = button(QStringLiteral("ToolButton5"), QStringLiteral("打印机(&C)"),
                                  QStringLiteral("打印机、打印方向及纸张设定"), QStyle::SP_ComputerIcon, [] {});
    // Shows pressed from mouse-down, as the dialog opens on press.
    connect(printer, &QToolButton::pressed, this, [this] { PrinterConfigClick(); });
    m_printButton = button(QStringLiteral("tbtPrint"), QStringLiteral("打印"), {}, QStyle::SP_DialogSaveButton, [this] {
        printCommand(&EntryDocument::pressSinglePrint, QStringLiteral("没有填开单据，打印什么呢？"));
    });
    // The drop-down is the mPrint submenu, so buildMenus must run first. MenuButtonPopup keeps the
    // main part of the button for single printing and the arrow for the menu.
    m_printButton->setMenu(action(QStringLiteral("mPrint"))->menu());
    m_printButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_printButton->setEnabled(false);
    m_toolBar->addSeparator();
    button(QStringLiteral("ToolButton7"), QStringLiteral("收、发件人(&K)"), QStringLiteral("收、发件人信息管理"),
           QStyle::SP_DirHomeIcon, [this] { action(QStringLiteral("PersonalInfoManage"))->trigger(); });
    button(QStringLiteral("ToolButton2"), QStringLiteral("基础资料(&N)"), QStringLiteral("下拉列表等基础资料管理"),
           QStyle::SP_FileDialogDetailedView, [this] { ToolButton2Click(); });
    button(QStringLiteral("ToolButton3"), QStringLiteral("整体偏移(&M)"), QStringLiteral("打印细节及偏移设置"),
           QStyle::SP_ArrowRight, [this] { action(QStringLiteral("JZDconfig"))->trigger(); });
    m_toolBar->addSeparator();
    button(QStringLiteral("ToolButton6"), QStringLiteral("  退出 (&Q)"), QStringLiteral("退出打印系统"),
           QStyle::SP_DialogCloseButton, [this] { exitSystem(); });
}

void Tfm_Main::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setStyleSheet(QStringLiteral("QStatusBar { background: %1; } QLabel { padding: 0 4px; }").arg(kBarColour.name()));
    // The panels are used by position elsewhere: 0 carries status messages and 2 the clock.
    const QList<QPair<QString, int>> panels = {
        {QStringLiteral("系统已就绪"), 78},
        {QStringLiteral("建议分辨率:1024x768"), 135},
        {kNowCaption, 200},
        {QStringLiteral("砚舟软件 · 快递单打印专家"), 220},
        {QStringLiteral("V") + Version, 65},
    };
    for (const auto &panel : panels) {
        auto *label = new QLabel(panel.first, bar);
        label->setMinimumWidth(panel.second);
        label->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(label, panel.first == kNowCaption ? 0 : 0);
        m_statusPanels << label;
    }
}

void Tfm_Main::buildBackgroundMenu()
{
    m_backgroundMenu = new QMenu(this);
    m_backgroundMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_backgroundMenu->addAction(QStringLiteral("--快递单"), this, [this] { m_new_kddClick(); });
    QMenu *bank = m_backgroundMenu->addMenu(QStringLiteral(">>银行票据"));
    for (const QString &item : {QStringLiteral("--支票"), QStringLiteral("--进账单"), QStringLiteral("--电汇单  "),
                                QStringLiteral("--现金缴款单"), QStringLiteral("--承兑汇票"), QStringLiteral("--贷记凭证"),
                                QStringLiteral("--境外汇款申请书")})
        bank->addAction(item)->setEnabled(false);
    QMenu *invoice = m_backgroundMenu->addMenu(QStringLiteral(">>定制发票"));
    for (const QString &item : {QStringLiteral("国际货运发票"), QStringLiteral("服务业发票"), QStringLiteral("地税发票"),
                                QStringLiteral("常用收据")})
        invoice->addAction(item)->setEnabled(false);
    QMenu *other = m_backgroundMenu->addMenu(QStringLiteral(">>其他定制单据"));
    for (const QString &item : {QStringLiteral("出货单"), QStringLiteral("销售单")})
        other->addAction(item)->setEnabled(false);
    m_backgroundMenu->addSeparator();
    m_backgroundMenu->addAction(QStringLiteral("刷新"), this, [this] {
        // Clearing the cached picture makes loadBackground read the file again; the side panel is
        // shown in case it was hidden.
        m_sidePanel->show();
        m_background = QPixmap();
        loadBackground();
    });
    m_backgroundMenu->addAction(QStringLiteral("帮助"), this, [this] {
        BrowseURL(makerUrl(QStringLiteral("/help.asp?rail=kdd")));
    });
}

void Tfm_Main::buildLoginPanel()
{
    m_login = std::make_unique<Ui::LoginPanel>();
    // A child of the MDI viewport, so it floats over the background. It starts hidden, and
    // FormCreate decides whether to show it.
    m_loginPanel = new QFrame(m_mdi->viewport());
    m_login->setupUi(static_cast<QFrame *>(m_loginPanel));
    m_loginPanel->setObjectName(QStringLiteral("panelLogin"));
    m_loginPanel->adjustSize();
    m_loginPanel->hide();
    // The filter lets eventFilter recentre the panel whenever its size changes.
    m_loginPanel->installEventFilter(this);
    connect(m_login->btLogin, &QPushButton::clicked, this, &Tfm_Main::btLoginClick);
    // Pressing return in the password field logs in just as the button does.
    connect(m_login->lePassword, &QLineEdit::returnPressed, this, &Tfm_Main::btLoginClick);
    connect(m_login->btExit, &QPushButton::clicked, this, &Tfm_Main::endProgram);
}

} // namespace kdd::ui
