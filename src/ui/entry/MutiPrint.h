#pragma once

#include "core/batch/BatchFill.h"
#include "core/batch/BatchPrinter.h"
#include "core/batch/ReceiverList.h"
#include "core/batch/ReceiverListModel.h"
#include "core/storage/Database.h"

#include <QList>
#include <QWidget>

#include <memory>

class QMenu;

namespace Ui {
class TfrmMutiPrint;
}

namespace kdd::ui {

class AppContext;
class EntryDocument;

// The batch list window: lists of receivers (ReceiverList) built from the
// address book, recognised addresses, spreadsheets or typing, and printed
// as one job with one waybill per receiver; the sender, template and the
// rest of each waybill come from the entry window. Created on first use as
// a window of the frame, kept while hidden, closed with the main window.
class TfrmMutiPrint : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmMutiPrint(AppContext &main);
    ~TfrmMutiPrint() override;

    // The kept window, created on the first call.
    static TfrmMutiPrint *instance(AppContext &main);
    // The entry window's "批量打印(&M)": show (not modal) and bring forward.
    static TfrmMutiPrint *open(AppContext &main);

    // ---- published operations
    // Loads the grid for a group; the sort direction turns round.
    void ALoadGridData(const QString &group);
    void AReloadListNames();
    void GridFieldIndexAdjust();
    void GridColsWidthSet();
    void GridColsWidthSave();

    // ---- handlers, by control and event
    void FormShow();
    void _btRefreashClick();
    void DBGrid1TitleClick(int column);
    void _btSelectActionClick();
    void btCancelClick();
    void btFromExcelClick();
    void btFromAddrClick();
    void btFromStrClick();
    void btFromWriteClick();
    void BitBtn1Click();
    void ckClearClick();
    void btModifyClick();
    void btModifyHideClick();
    void btToExcelClick();
    void btDelSelectClick();
    void btClearClick();
    void btStartPrintClick();
    void btPreviewClick();
    void nPrintSelectedClick();
    void nPrintAllClick();
    void Label22Click();

    // ---- adding from other windows
    // Shows the receiver in the edit panel, every box not given emptied,
    // and adds it as "添  加" does.
    void addReceiver(const Receiver &receiver);
    // The edit panel's values.
    Receiver panelReceiver() const;

    // ---- state, for callers and tests
    QString groupText() const;
    int rowCount() const;
    // Receivers stored in the list shown (a typed row counts once posted).
    int storedCount() const;
    // A cell of the grid by column name.
    QString cell(int row, const QString &column) const;
    ReceiverListModel *model() const { return m_model; }
    QList<int> selectedRows() const;
    void selectRows(const QList<int> &rows);
    BatchPrintOptions printOptions() const;
    // "记入历史单": the pages the scheduler accepts are saved waybills.
    bool recordsHistory() const;
    void setRecordsHistory(bool on);
    // "本批单号：…" for the rows a print of the whole list would print
    // (empty when the template does not number its forms).
    QString formNumbersText() const;
    QMenu *popupMenu() const { return m_popup; }
    const ReceiverSort &sort() const { return m_model->currentSort(); }
    // The result of the last print run.
    const BatchResult &lastResult() const { return m_lastResult; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Adds what the edit panel holds; kept until flushed while a chooser
    // adds many at once.
    void flushPendingReceivers();
    // After a load: the count, the widths and the print buttons.
    void showLoaded();
    void showStoredCount();
    void clearPanel();
    // Loads the group box's list unless it is the list shown already.
    void reloadIfGroupChanged();
    QList<int> rowIds(const QList<int> &rows) const;
    // Prints the grid rows as one job, one page per receiver.
    void printRows(const QList<int> &rows);
    void showLastReceiver(EntryDocument &entry, const WaybillDraft &page);
    // Shows the numbers a job of pages would take.
    void showFormNumbers(int pages);
    // Saves the accepted pages of the last job in the history.
    void recordPrinted(const BatchPrinter::PageDraft &pages, const ReceiverPages &receivers);
    void fillModifyLists();
    QString widthsFile() const;

    std::unique_ptr<Ui::TfrmMutiPrint> ui;
    AppContext &m_main;
    Database m_db;
    QMenu *m_popup = nullptr;
    ReceiverListModel *m_model = nullptr;
    ReceiverColumns m_columns;
    QList<Receiver> m_pending;   // added from the edit panel, not yet stored
    bool m_collecting = false;   // a chooser is adding many receivers
    bool m_loaded = false;       // the grid shows a list (the group box may differ)
    bool m_printing = false;
    BatchLeftovers m_leftovers;  // what the last batch left on the entry window
    BatchResult m_lastResult;
};

} // namespace kdd::ui
