#pragma once

// An application context for window tests that need no main window: a
// fresh program folder, its settings, a print engine on the real device
// class, the current template, and records of the commands and entry-window
// requests a window makes.

#include "TestSupport.h"
#include "ui/services/AppContext.h"
#include "ui/services/Messages.h"
#include "ui/services/WindowServices.h"
#include "ui/printing/PrintEngine.h"
#include "core/storage/Database.h"
#include "core/storage/Settings.h"
#include "core/templates/CurrentTemplate.h"

#include <QWidget>

#include <memory>

namespace kdd::test {

class FakeContext : public ui::AppContext
{
public:
    FakeContext() : m_db(m_tmp.folder(), QStringLiteral("fake-main")), m_settings(m_db)
    {
        m_engine = std::make_unique<ui::PrintEngine>(m_db, &m_frame);
    }

    const ProgramFolder &programFolder() const override { return m_tmp.folder(); }
    Database &connection() override { return m_db; }
    QString getConfigByname(const QString &name) override { return m_settings.getConfigByname(name); }
    bool setConfigByname(const QString &name, const QString &value) override
    {
        return m_settings.setConfigByname(name, value);
    }
    const SystemOptions &options() const override { return systemOptions; }
    ui::PrintEngine &printEngine() override { return *m_engine; }
    QStringList installedPrinters() const override { return printers; }
    void setDefaultPrinter() override { ++defaultPrinterCalls; }
    CurrentTemplate &currentTemplate() override { return current; }
    bool runCommand(const QString &name) override
    {
        commands << name;
        return true;
    }
    ui::EntryDocument *entryDocument() const override { return entry; }
    bool openEntryWindow() override
    {
        ++entryOpenings;
        return entry != nullptr;
    }
    void closeAllDocuments() override { ++documentClosings; }
    const ui::WindowServices &services() const override { return windowServices; }
    QWidget *frame() override { return &m_frame; }
    bool alert(const QString &message, const QString &caption, bool ask) override
    {
        if (ask)
            return ui::Messages::ask(message, caption, ui::Messages::Icon::Question, &m_frame);
        ui::Messages::inform(message, caption, &m_frame);
        return true;
    }

    const TempProgramFolder &folder() const { return m_tmp; }

    SystemOptions systemOptions;
    // What the windows opened from here run: the real dialogs unless a test
    // drives them.
    ui::WindowServices windowServices;
    QStringList printers = {QStringLiteral("Recorder")};
    CurrentTemplate current;
    QStringList commands;
    ui::EntryDocument *entry = nullptr;
    int entryOpenings = 0;
    int documentClosings = 0;
    int defaultPrinterCalls = 0;

private:
    TempProgramFolder m_tmp;
    Database m_db;
    Settings m_settings;
    QWidget m_frame;
    std::unique_ptr<ui::PrintEngine> m_engine;
};

} // namespace kdd::test
