#pragma once

// A running main window on a fresh copy of the delivered program folder,
// with no printers, no network and the real entry window (UI tests only).

#include "MessageRecorder.h"
#include "TestSupport.h"
#include "ui/addressbook/ImportMatch.h"
#include "ui/addressbook/PersonInfo.h"
#include "ui/addressbook/PersonManage.h"
#include "ui/app/MainMDI.h"
#include "ui/entry/CheckKDD.h"
#include "core/storage/Database.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace kdd::test {

// The system's printers and the real entry window, but no network.
inline ui::WindowServices offlineServices()
{
    ui::WindowServices s;
    s.internetAvailable = [] { return false; };
    return s;
}

// No printers and no network; the real entry window.
inline ui::WindowServices quietServices()
{
    ui::WindowServices s = offlineServices();
    s.installedPrinters = [] { return QStringList(); };
    s.entryWindow = [](ui::AppContext &m) {
        auto *e = new ui::TfmCheckKDD(m);
        e->FormCreate();
        return e;
    };
    return s;
}

// Services that call whatever target holds at the time, so a test can drive
// a dialog of a main window that is already open.
inline ui::WindowServices forwardingTo(const ui::WindowServices &target)
{
    const ui::WindowServices *t = &target;
    ui::WindowServices s;
    s.entryWindow = [t](ui::AppContext &m) { return t->entryWindow(m); };
    s.installedPrinters = [t] { return t->installedPrinters(); };
    s.printerSetupDialog = [t](QPrinter &printer, QWidget *parent) { return t->printerSetupDialog(printer, parent); };
    s.internetAvailable = [t] { return t->internetAvailable(); };
    s.addressBook = [t](ui::Tfm_PersonManage &w) { return t->addressBook(w); };
    s.partyEditor = [t](ui::Tfrm_PersonInfo &w) { return t->partyEditor(w); };
    s.spreadsheetImport = [t](ui::TfrmImport &w) { return t->spreadsheetImport(w); };
    s.chooseSpreadsheet = [t](QWidget *parent, const QString &filter) { return t->chooseSpreadsheet(parent, filter); };
    s.chooseExportFile = [t](QWidget *parent, const QString &suggested, const QString &filter) {
        return t->chooseExportFile(parent, suggested, filter);
    };
    s.openFile = [t](const QString &path) { return t->openFile(path); };
    return s;
}

struct AppFixture
{
    explicit AppFixture(bool defaultSender = false, bool openEntry = false)
    {
        {
            Database db(tmp.folder(), "setup");
            db.execCommand("update configtable set cvalue=? where cname='启用默认寄件人'",
                           {defaultSender ? "yes" : "no"});
        }
        main = std::make_unique<ui::Tfm_Main>(tmp.folder(), forwardingTo(services), false);
        main->FormCreate();
        main->resize(1100, 800);
        main->show();
        // Without a default sender the entry window asks whether to set one
        // now; "No" keeps the address book from opening in the middle.
        if (defaultSender)
            messages.answers << false;
        if (openEntry)
            QVERIFY(main->m_new_kddClick());
    }

    ui::TfmCheckKDD *entry() const { return qobject_cast<ui::TfmCheckKDD *>(main->entryWindow()); }

    TempProgramFolder tmp;
    MessageRecorder messages;
    // What the main window's services do now; tests replace members at will.
    ui::WindowServices services = quietServices();
    std::unique_ptr<ui::Tfm_Main> main;
};

} // namespace kdd::test
