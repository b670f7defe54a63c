#pragma once

#include "ShowPrintPreview.h"
#include "core/printing/JobPreview.h"
#include "core/storage/Database.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class TfrmPrintPreview;
}

namespace kdd::ui {

class AppContext;
class PreviewSheet;

// The print preview: the pages of a print job at true scale over the
// template's form picture, with a millimetre ruler along the top and left,
// a zoom and a picture strength slider, the template's paper size, and
// printing. Opened through showPrintPreview().
class TfrmPrintPreview : public QDialog
{
    Q_OBJECT

public:
    TfrmPrintPreview(AppContext &main, QList<WaybillDraft> pages, VisibleControls visible, const WalkPlan &plan,
                     PreviewPrintAction print, QWidget *parent = nullptr);
    ~TfrmPrintPreview() override;

    // Runs the job again and shows it: offsets, print items, paper size and
    // picture as stored now. False when the job could not be prepared.
    bool refresh();
    const JobPreview &preview() const { return m_preview; }
    // The template's paper size as stored (0.1 mm), none when unknown.
    std::optional<QSize> paperSize() const { return m_paper; }

    int pageIndex() const { return m_pageIndex; }
    int pageCount() const { return int(m_preview.pages.size()); }
    void showPage(int index);

    PreviewSheet *sheet() const { return m_sheet; }
    // Screen pixels per millimetre at 100 %: the screen's physical size.
    double truePixelsPerMm() const;
    // What the preview warns about (no paper size, cut texts, failed items).
    QString notice() const;

    // ---- handlers
    void tbZoomChange();
    void tbStrengthChange();
    void sePaperSizeExit();
    void btPrintClick();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RecordingPrintDevice::Setup imitatePrinter();
    // The previewed pages as one job through the print engine.
    void printPages();
    void showPaperSize();
    void showStatus();
    void syncRulers();
    void zoomBy(int steps);

    AppContext &m_main;
    Database m_db;
    std::unique_ptr<Ui::TfrmPrintPreview> ui;
    PreviewSheet *m_sheet = nullptr;

    QList<WaybillDraft> m_pages;
    VisibleControls m_visible;
    WalkPlan m_plan;
    PreviewPrintAction m_print;

    JobPreview m_preview;
    std::optional<QSize> m_paper;
    int m_pageIndex = 0;
    bool m_refreshing = false;
    bool m_followsScreen = false;
};

} // namespace kdd::ui
