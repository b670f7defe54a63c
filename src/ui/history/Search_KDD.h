#pragma once

#include "core/history/HistoryFilter.h"
#include "core/history/HistorySearch.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QModelIndex;

namespace Ui {
class TfmSearch_KDD;
}

namespace kdd {
class Database;
class HistoryResultModel;
}

namespace kdd::ui {

class AppContext;

// The waybill history: lists saved waybills by number, parties, date range,
// goods and template, totals their fees, opens one again in the entry
// window, edits, deletes and exports them. Opened modal from the main window
// and run on its connection.
class TfmSearch_KDD : public QDialog
{
    Q_OBJECT

public:
    explicit TfmSearch_KDD(AppContext &main, QWidget *parent = nullptr);
    ~TfmSearch_KDD() override;

    // Opening: today in the date pickers, "全 部", the pick lists.
    void FormCreate();

    // Handlers, by control and event.
    void btSearchClick();
    void btAllClick();
    void btEditClick();
    void btDeleteClick();
    void btClearClick();
    void btExportClick();
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick(const QModelIndex &index);
    // "导出发货单": the shipping list of the rows found or picked.
    void btShippingClick();
    void RadioMatchClick();
    void RadioGroup1Click();
    // Leaving a party box: a "%" short code becomes the party's full name.
    void partyBoxExit(QLineEdit *box);

    // Opens saved waybill recordId in a new entry window (asking to close
    // the one that is open) and closes this window. False when not opened.
    bool openWaybill(int recordId);

    // ---- state, for the grid's users
    HistoryResultModel &model() { return *m_model; }
    int resultCount() const { return m_count; }
    const QString &sortColumn() const { return m_sortColumn; }
    const QString &sortDirection() const { return m_sortDirection; }
    // The filter the controls describe now.
    HistoryFilter filter() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void connectControls();
    void applyTickStates();
    void fillPickLists();
    bool runListing(const HistoryConditions &conditions, const QString &direction, const QString &errorCaption,
                    bool showStatement);
    void showCount();
    void applyColumnWidths();
    bool postPendingEdits();
    void moveCurrentRow(int row);
    void showGridMenu(const QPoint &pos);

    std::unique_ptr<Ui::TfmSearch_KDD> ui;
    AppContext &m_main;
    Database &m_db;
    HistoryResultModel *m_model = nullptr;
    QString m_sortColumn;
    QString m_sortDirection;
    int m_count = 0;
    HistorySearch::Statement m_lastStatement;
    HistoryConditions m_lastConditions;
};

} // namespace kdd::ui
