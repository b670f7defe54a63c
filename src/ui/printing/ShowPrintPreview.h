#pragma once

#include "core/entry/WaybillDraft.h"
#include "core/printing/WalkPlan.h"
#include "core/templates/VisibleControls.h"

#include <QList>

#include <functional>

class QWidget;

namespace kdd::ui {

class AppContext;

// What "打印" in the preview does. Empty: the previewed pages are printed
// as one job through the print engine, exactly as they are shown.
using PreviewPrintAction = std::function<void()>;

// Opens the print preview of pages (one waybill draft a page, printed as
// one job with the walk plan; visible: the boxes the template's layout
// shows) over the picture of the first page's template. The preview runs
// the print engine's own job on a device that imitates the current printer,
// so every text sits where the printer puts it; it runs the job again when
// it is activated, so a changed offset or item shows at once. One preview
// is open at a time: a new one replaces the old. Callers that show only
// some of the pages a print would print (the first pages of a batch) pass
// the print they mean as print.
//
// Returns the window (it deletes itself when closed), or null when the job
// cannot be prepared (no template chosen, template missing): the message
// printing would show has then been shown.
QWidget *showPrintPreview(AppContext &main, QList<WaybillDraft> pages, VisibleControls visible,
                          const WalkPlan &plan, QWidget *parent, PreviewPrintAction print = {});

} // namespace kdd::ui
