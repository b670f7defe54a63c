#pragma once

#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>

class QPrinter;
class QWidget;

namespace kdd::ui {

class AppContext;
class TfrmImport;
class Tfm_PersonManage;
class Tfrm_PersonInfo;

// How a modal window is run: exec(), unless something else was given (a
// test drives the window and returns its result instead).
template <typename Window>
class ModalRun
{
public:
    ModalRun() = default;
    template <typename F>
        requires std::invocable<F &, Window &> && (!std::same_as<std::remove_cvref_t<F>, ModalRun>)
    ModalRun(F run) : m_run(std::move(run))
    {
    }

    int operator()(Window &window) const { return m_run ? m_run(window) : window.exec(); }

private:
    std::function<int(Window &)> m_run;
};

// What the program asks of the system and of its modal windows, in one
// value the main window is given and hands to the windows it opens. Every
// member holds the real thing unless replaced (tests replace the dialogs,
// the printer list and the network).
struct WindowServices
{
    // The main window's entry window ("填写快递单"); empty: the program's own.
    std::function<QWidget *(AppContext &)> entryWindow;
    // The printers installed on the system.
    std::function<QStringList()> installedPrinters = systemPrinters;
    // The printer set-up dialog on a printer: 1 confirmed, 0 cancelled, -1
    // the dialog could not be opened.
    std::function<int(QPrinter &printer, QWidget *parent)> printerSetupDialog = runPrintDialog;
    // Whether the system reports an internet connection (the side panel).
    std::function<bool()> internetAvailable = systemInternetAvailable;

    // The address book, the party editor and the spreadsheet import.
    ModalRun<Tfm_PersonManage> addressBook;
    ModalRun<Tfrm_PersonInfo> partyEditor;
    ModalRun<TfrmImport> spreadsheetImport;
    // The import's file dialog ("浏览Excel.."): an empty text means cancelled.
    std::function<QString(QWidget *parent, const QString &filter)> chooseSpreadsheet = chooseSpreadsheetFile;
    // The export's save dialog ("导出"), offering suggestedPath; an empty
    // text means cancelled.
    std::function<QString(QWidget *parent, const QString &suggestedPath, const QString &filter)> chooseExportFile =
        chooseExportFileName;
    // Opens a file (the import log, an exported workbook) with the
    // desktop's default program; false when none opened it.
    std::function<bool(const QString &path)> openFile = openWithDesktop;

    // The real pieces.
    static QStringList systemPrinters();
    static int runPrintDialog(QPrinter &printer, QWidget *parent);
    static bool systemInternetAvailable();
    static QString chooseSpreadsheetFile(QWidget *parent, const QString &filter);
    static QString chooseExportFileName(QWidget *parent, const QString &suggestedPath, const QString &filter);
    static bool openWithDesktop(const QString &path);
};

} // namespace kdd::ui
