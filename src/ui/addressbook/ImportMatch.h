#pragma once

#include "core/import/ImportColumns.h"
#include "core/office/SpreadsheetReader.h"
#include "core/storage/Database.h"
#include "core/util/ProgramFolder.h"
#include "ui/services/WindowServices.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;

namespace Ui {
class TfrmImport;
}

namespace kdd::ui {

// The spreadsheet import window: the user picks a file, checks the column
// matches proposed from its headers and imports the rows into the address
// book or into a batch-print list. Modal, created for each use, with its
// own connection; the scene is fixed by the opener.
class TfrmImport : public QDialog
{
    Q_OBJECT

public:
    // batchGroup: the batch list's current list name (batch scene). The
    // services give the file dialog and the program that opens the log.
    TfrmImport(const ProgramFolder &folder, const WindowServices &services, ImportScene scene,
               const QString &batchGroup = {}, QWidget *parent = nullptr);
    ~TfrmImport() override;

    // Runs after every import, to refresh the window that opened this one.
    void setAfterImport(std::function<void()> refresh) { m_afterImport = std::move(refresh); }

    // The address book's "Excel导入(&I)": the address-book scene, modal;
    // the book lists all parties again after an import.
    static void openForAddressBook(const ProgramFolder &folder, const WindowServices &services, QWidget *parent,
                                   std::function<void()> listAll);

    ImportScene scene() const { return m_scene; }
    // The column choices as the boxes show them now (plus the order number
    // and member name columns auto-matching found).
    ColumnMatch currentMatch() const;
    QComboBox *choiceBox(ImportField field) const;
    QString statusText() const;
    const SheetText &sheet() const { return m_sheet; }

    // Handlers, by control and event.
    void btBrowseClick();
    void edtFileChange();
    void lbFormatHelpClick();
    void btImportClick();
    void btViewLogClick();
    void btStopClick();
    void ckJudgeRepeatedClick();
    void ckOrderIDOnClick();
    void ckMemeberIDOnClick();
    // Puts a path into the file box and reads it, as choosing it does.
    void setFile(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void fillChoiceBoxes(const QStringList &headers);
    void loadListNames(const QString &group);
    void setBusy(bool busy);
    void showProgress(int value, int maximum);
    QString logPath() const;

    std::unique_ptr<Ui::TfrmImport> ui;
    ProgramFolder m_folder;
    WindowServices m_services;
    Database m_db;
    ImportScene m_scene;
    SheetText m_sheet;
    ColumnMatch m_autoMatch;
    std::function<void()> m_afterImport;
    bool m_busy = false;
    bool m_stopRequested = false;
};

// The batch list's "来自Excel..": the import in its batch scene for the
// list the batch window shows (group), "判断重复" unticked, modal.
// refreshBatchList runs after an import (the batch window's "过滤刷新").
int openImportForBatchList(const ProgramFolder &folder, const WindowServices &services, const QString &group,
                           QWidget *parent, std::function<void()> refreshBatchList);

} // namespace kdd::ui
