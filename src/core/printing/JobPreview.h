#pragma once

#include "PrintJob.h"
#include "PrinterPage.h"
#include "RecordingPrintDevice.h"
#include "WalkPlan.h"
#include "core/entry/WaybillDraft.h"

#include <QList>
#include <QStringList>

namespace kdd {

class Database;

// One text of a previewed page: where its ink begins on the paper (the
// top-left corner of its cell, 0.1 mm from the paper's edges), what it says
// and in which font.
struct PreviewText
{
    PaperPoint at;
    QString text;
    PrintFont font;
    int deviceX = 0;   // where the printer was asked to draw it
    int deviceY = 0;
};

// What a print job would put on paper, page by page.
struct JobPreview
{
    // False when the job could not be prepared; messages say why.
    bool ready = false;
    // What preparing and running the job told the user.
    QList<JobMessage> messages;
    // The items that failed, as printing reports them ("打印ZDSKRYB出现错误！").
    QStringList itemErrors;
    // The printer's sheet in the job's orientation.
    PrinterPage page;
    // The job context: template and its whole-print offset (0.1 mm).
    int templateId = 0;
    int xMove = 0;
    int yMove = 0;
    QList<QList<PreviewText>> pages;
};

// Runs the print job of drafts (one page each, as one document) exactly as
// printing runs it - the job layer over a draft source and the item layer -
// on a recording device that imitates the printer, and tells where every
// text lands on the paper. Nothing reaches a printer and no printer set-up
// is shown. Throws nothing: database and printer failures end up in
// messages or itemErrors, as printing would show them.
JobPreview previewJob(Database &db, const QList<WaybillDraft> &pages, const VisibleControls &visible,
                      const WalkPlan &plan, RecordingPrintDevice::Setup printer);

} // namespace kdd
