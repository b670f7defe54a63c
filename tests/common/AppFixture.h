#pragma once

// A running main window on a fresh copy of the delivered program folder,
// with no printers, no network and the real entry window (UI tests only).

#include "MessageRecorder.h"
#include "TestSupport.h"
#include "ui/app/MainMDI.h"
#include "ui/app/SidePanel.h"
#include "ui/entry/CheckKDD.h"
#include "core/storage/Database.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace kdd::test {

struct AppFixture
{
    explicit AppFixture(bool defaultSender = false, bool openEntry = false)
    {
        {
            Database db(tmp.folder(), "setup");
            db.execCommand("update configtable set cvalue=? where cname='启用默认寄件人'",
                           {defaultSender ? "yes" : "no"});
        }
        ui::Tfm_Main::setPrinterLister([] { return QStringList(); });
        ui::Tfm_Main::setEntryWindowFactory([](ui::AppContext &m) {
            auto *e = new ui::TfmCheckKDD(m);
            e->FormCreate();
            return e;
        });
        ui::SidePanel::setInternetCheck([] { return false; });
        main = std::make_unique<ui::Tfm_Main>(tmp.folder(), false);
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
    std::unique_ptr<ui::Tfm_Main> main;
};

} // namespace kdd::test
