#pragma once

#include "ui/services/AppContext.h"
#include "core/storage/Database.h"
#include "core/storage/Settings.h"
#include "core/templates/CurrentTemplate.h"
#include "core/util/ProgramFolder.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QPrinter>

#include "ui/printing/PrintEngine.h"
#include "ui/services/WindowServices.h"

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace Ui {
class LoginPanel;
}

namespace kdd::ui {

class EntryDocument;
class SidePanel;
class TfrmCom;

// The main window: the frame holding the waybill entry window as its only
// document window, the command surface, the settings operations, the
// printer list and the job flags shared by every print.
class Tfm_Main : public QMainWindow, public AppContext
{
    Q_OBJECT

public:
    static const QString Version;

    // services: the entry window, the printers, the printer set-up dialog,
    // the network test and the dialogs the windows opened from here run
    // (the program passes the real ones, tests their own). checkProgramFolder:
    // refuse to run from inside an archive or a temporary folder (tests run
    // from one and switch it off).
    Tfm_Main(const ProgramFolder &folder, WindowServices services, bool checkProgramFolder = true,
             QWidget *parent = nullptr);
    ~Tfm_Main() override;

    // The creation steps, run before anything is shown. False when the
    // program must end (it was started from an archive or temp folder).
    bool FormCreate();
    // Called once the window is shown (top left, bill printer, side panel).
    void FormShow();

    // ---- operations other windows call
    QString getRunPath() const { return m_folder.runPath(); }
    const ProgramFolder &programFolder() const override { return m_folder; }
    Database &connection() override { return m_db; }
    QString getConfigByname(const QString &name) override;
    bool setConfigByname(const QString &name, const QString &value) override;
    void LoadSysParam();
    void setGloblyConfig();
    bool setINIConfigByname(const QString &name = {}, const QString &value = {});
    QString getINIConfigByname(const QString &name = {});
    void setDefaultPrinter() override;
    void BrowseURL(const QString &url);
    bool alert(const QString &message, const QString &caption, bool ask) override;
    void closeAllDocuments() override;
    // Currency name to short code and back; empty when unknown.
    QString getMoneyCodeByName(const QString &name);
    QString getMoneyNameByCode(const QString &code);

    const SystemOptions &options() const override { return m_options; }
    const QString &needLogin() const { return m_needLogin; }
    bool printReady() const { return m_engine->state().printReady; }
    void setPrintReady(bool ready) { m_engine->state().printReady = ready; }
    bool popPrinterSetup() const { return m_engine->state().popPrinterSetup; }
    // The job flags, the printer, the item layer and the set-up command the
    // entry window and design mode print through.
    PrintEngine &printEngine() override { return *m_engine; }

    QStringList installedPrinters() const override;
    void refreshPrinterList();
    QPrinter &currentPrinter() { return m_engine->device().printer(); }
    // The installed printer setDefaultPrinter chose, empty when none matched.
    const QString &currentPrinterName() const { return m_currentPrinterName; }
    // The printer command: refresh the list, run the set-up dialog, set or
    // clear printReady.
    void PrinterConfigClick();

    CurrentTemplate &currentTemplate() override { return m_currentTemplate; }

    // ---- commands
    bool m_new_kddClick();                 // open the entry window
    void BaseSetClick();                   // code lists of the entry window's template
    void ToolButton2Click();               // code lists common to all templates
    void N21Click();                       // currencies
    void MenuSsSetClick();                 // provinces and cities
    // The entry window's frame content, null when none is open.
    QWidget *entryWindow() const;
    EntryDocument *entryDocument() const override;
    bool openEntryWindow() override { return m_new_kddClick(); }
    bool runCommand(const QString &name) override;
    const WindowServices &services() const override { return m_services; }
    QWidget *frame() override { return this; }
    bool isLoginPanelVisible() const;
    void btLoginClick();
    void loadUser();

    QAction *action(const QString &name) const { return m_actions.value(name); }
    QString statusText(int panel) const;
    SidePanel *sidePanel() const { return m_sidePanel; }
    // Collapses the side panel on narrow screens (at most 850 pixels).
    void fitSidePanelToScreen(int screenWidth);
    // The clock's one-second tick (timer-driven; callable by tests).
    void clockTick();

signals:
    // The program is to end (exit command, login failures, login exit).
    void programEndRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption,
                        std::function<void()> handler = {});
    QMenu *addSubmenu(QMenu *menu, const QString &name, const QString &caption, const QStringList &disabledItems);
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildBackgroundMenu();
    void buildLoginPanel();
    void setCommandsEnabled(bool enabled);
    void switchOption(QAction *item, const QString &settingName);
    void exitSystem();
    void endProgram();
    void printCommand(void (EntryDocument::*press)(), const QString &noDocumentMessage);
    void onDocumentClosed();
    void loadBackground();
    void placeLoginPanel();
    void placeContactLabel();
    QString makerUrl(const QString &path) const;

    ProgramFolder m_folder;
    WindowServices m_services;
    bool m_checkProgramFolder;
    Database m_db;
    Settings m_settings;
    SystemOptions m_options;
    QString m_needLogin;
    CurrentTemplate m_currentTemplate;
    int m_clockTicks = 0;
    int m_loginAttempts = 0;
    std::unique_ptr<PrintEngine> m_engine;
    QString m_currentPrinterName;

    QMdiArea *m_mdi = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_printButton = nullptr;
    QComboBox *m_printerList = nullptr;   // ComboBox1
    SidePanel *m_sidePanel = nullptr;
    QLabel *m_contactLabel = nullptr;
    QList<QLabel *> m_statusPanels;
    QTimer *m_clock = nullptr;
    QMenu *m_backgroundMenu = nullptr;
    bool m_backgroundMenuEnabled = true;
    QList<QMenu *> m_topMenus;
    QHash<QString, QAction *> m_actions;
    std::unique_ptr<Ui::LoginPanel> m_login;
    QWidget *m_loginPanel = nullptr;
    QPixmap m_background;
    QPointer<TfrmCom> m_frmCom;            // created on first use, then kept
};

} // namespace kdd::ui
