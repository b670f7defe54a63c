#pragma once

#include "core/addressbook/AddressBook.h"
#include "core/addressbook/AddressBookModel.h"
#include "core/storage/Database.h"
#include "core/util/ProgramFolder.h"
#include "ui/services/WindowServices.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

namespace Ui {
class Tfm_PersonManage;
}

namespace kdd::ui {

class AppContext;

// The address book window: lists, finds and edits parties, and in its
// choosing mode hands the chosen parties to the window that asked. Modal,
// created for each use and run through WindowServices::addressBook; the
// services also run the party editor and the import it opens.
class Tfm_PersonManage : public QDialog
{
    Q_OBJECT

public:
    Tfm_PersonManage(const ProgramFolder &folder, const WindowServices &services, QWidget *parent = nullptr);
    ~Tfm_PersonManage() override;
    // The window that is open now, null when none (the editor asks).
    static Tfm_PersonManage *current();

    // ---- the openings
    // Managing parties, starting on the 发件单位 tab.
    static void openForManagement(AppContext &main, QWidget *parent);
    // Takes a chosen party (its texts trimmed); false when the caller can
    // take no more (it went away).
    using PartySink = std::function<bool(const Party &party)>;
    // Choosing the sender (tab 0) or the receiver (tab 1) of a waybill.
    enum class Role { Sender, Receiver };
    void prepareWaybillChoice(Role role, PartySink sink);
    // Choosing receivers for a batch list, one or many at a time.
    void prepareBatchChoice(PartySink sink);

    // ---- state callers set
    void setSelectMode(bool on);
    bool selectMode() const { return m_selectMode; }
    // Batch callers: many rows may be chosen at once.
    void setMultiSelectMode(bool on);
    bool multiSelectMode() const { return m_multiSelectMode; }
    void setOrderByUsage(bool on) { m_orderByUsage = on; }
    void setTitle(const QString &title);
    void setTypeFilter(const QString &type);
    QString typeFilter() const;
    void selectTab(int index);
    const QString &sortField() const { return m_sortField; }
    const QString &sortOrder() const { return m_sortOrder; }

    // ---- handlers, by control and event
    void FormShow();
    void TabControl1Change();
    void btQurClick();
    void btSelAllClick();
    void btRefreshGroupClick();
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void n_selectClick();
    void btSelectMultiClick();
    void btSelectAndAddAllClick();
    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void btSetDefaultClick();
    void btClearAllClick();
    void btExportClick();
    void btImportClick();
    void btAdvanceClick();
    void lbKeyHelpClick();
    void lbShowClearClick();
    void btRefreshClick();
    void GridColsWidthSet();
    void GridColsWidthSave();

    // ---- the list, for callers and tests
    // Every party the list holds, shown or still to be fetched.
    int rowCount() const;
    AddressBookModel *model() const { return m_model; }
    QString cell(int row, const QString &column) const;
    void setCurrentRow(int row);
    QMenu *popupMenu() const { return m_popup; }
    void updatePopup();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showParties(const AddressBook::Filter &filter);
    // Fetches the rows up to row, so it can be shown and read.
    void fetchThrough(int row);
    void updateTitle();
    int currentRow() const;
    int currentId() const;
    // Hands a row's party to the caller; false when it took none.
    bool sendRow(int row);
    // The batch loop over rows, with its closing message.
    void addRowsToBatch(const QList<int> &rows);
    Party rowParty(int row) const;
    void openEditor(const Party *party);
    QString widthsFile() const;

    std::unique_ptr<Ui::Tfm_PersonManage> ui;
    ProgramFolder m_folder;
    WindowServices m_services;
    Database m_db;
    QMenu *m_popup = nullptr;
    PartySink m_sink;
    AddressBookModel *m_model = nullptr;
    QString m_titleBase = QStringLiteral("收发单位管理");
    QString m_sortField = AddressBook::InitialSortField;
    QString m_sortOrder = AddressBook::InitialSortOrder;
    bool m_selectMode = false;
    bool m_multiSelectMode = false;
    bool m_orderByUsage = false;
    bool m_shown = false;
    bool m_widthsSaved = false;
};

} // namespace kdd::ui
