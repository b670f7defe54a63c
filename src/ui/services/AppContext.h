#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kdd {
class CurrentTemplate;
class Database;
class ProgramFolder;
struct SystemOptions;
} // namespace kdd

namespace kdd::ui {

class EntryDocument;
class PrintEngine;
struct WindowServices;

// What a window may use of the running program: the program folder, the
// settings, the printers and the print engine, the current template, the
// waybill being edited, and the main window's commands by name. The main window
// provides it; tests hand windows one of their own. A window never needs
// the main window itself.
class AppContext
{
public:
    virtual ~AppContext() = default;

    virtual const ProgramFolder &programFolder() const = 0;
    // The main window's connection, lent to windows that keep none.
    virtual Database &connection() = 0;

    // Settings rows (configtable) and the system options read from them.
    virtual QString getConfigByname(const QString &name) = 0;
    virtual bool setConfigByname(const QString &name, const QString &value) = 0;
    virtual const SystemOptions &options() const = 0;

    // The print job flags, printer, item layer and set-up command that
    // every print goes through, one job at a time.
    virtual PrintEngine &printEngine() = 0;
    virtual QStringList installedPrinters() const = 0;
    // Selects the stored bill printer ("defaultprinter") when installed.
    virtual void setDefaultPrinter() = 0;

    // The template the seller works on: the entry window's, the one design
    // mode and the offset window open on; windows that change a template
    // tell it here.
    virtual CurrentTemplate &currentTemplate() = 0;

    // Runs a command of the main window by its menu item's name
    // ("mKDDSearch", "PersonalInfoManage", "nShowHiden", "nDesign", …).
    // False when there is no such command or it is disabled.
    virtual bool runCommand(const QString &name) = 0;

    // The entry window: the open one (null when none), opening one
    // (false when it could not open), closing it.
    virtual EntryDocument *entryDocument() const = 0;
    virtual bool openEntryWindow() = 0;
    virtual void closeAllDocuments() = 0;

    // The dialogs and system pieces the main window was given, for the
    // windows it opens to pass on.
    virtual const WindowServices &services() const = 0;

    // The program's frame: parent of windows that are kept while hidden.
    virtual QWidget *frame() = 0;
    // Message box or question of the main window: ask gives Yes/No.
    virtual bool alert(const QString &message, const QString &caption, bool ask) = 0;
};

} // namespace kdd::ui
