#pragma once

#include "core/storage/Database.h"

#include <QDialog>
#include <QList>

#include <memory>

namespace Ui {
class TfrmCheckTypeMng;
}

namespace kdd::ui {

class AppContext;

// Template management: lists the templates, hides and shows them in the
// template choosers, makes one the default template and deletes templates
// with their print items, picture and layout file. Lists on its own
// connection; deletes on the main window's.
class TfrmCheckTypeMng : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCheckTypeMng(AppContext &main, QWidget *parent = nullptr);
    ~TfrmCheckTypeMng() override;

    // Handlers, by control and event.
    void btRefreshClick();
    void ckVisiableOnlyClick();
    void btHideClick();
    void btShowClick();
    void btSetToDefaultClick();
    void btDeleteClick();
    void btImportTMPClick();
    void btExportTMPClick();
    void Label4Click();
    void Button1Click();

    // The grid, for callers that look at what it shows.
    int rowCount() const;
    // 编号 of the current row; 0 without one.
    int currentId() const;
    // 编号 of the selected rows, in selection order.
    QList<int> selectedIds() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setVisibleOfSelection(bool visible);
    void moveCurrentRow(int step);

    AppContext &m_main;
    std::unique_ptr<Ui::TfrmCheckTypeMng> ui;
    Database m_db;
};

} // namespace kdd::ui
