#pragma once

#include <functional>

namespace kdd {
class VisibleControls;
class WaybillDraft;
} // namespace kdd

namespace kdd::ui {

// The waybill entry window as every other window sees it: the waybill being
// edited as a draft, the boxes its template shows, its print buttons and
// the saved waybill it may open. Windows change the waybill only through
// edit(), never its boxes.
class EntryDocument
{
public:
    virtual ~EntryDocument() = default;

    // The waybill as the boxes show it now.
    virtual const WaybillDraft &draft() = 0;
    // The boxes the current template shows.
    virtual VisibleControls visibleControls() const = 0;
    // Takes in what the boxes show, lets change apply a rule to the draft
    // and shows the result; the boxes' own fills stay quiet meanwhile.
    using DraftChange = std::function<void(WaybillDraft &draft, const VisibleControls &visible)>;
    virtual void edit(const DraftChange &change) = 0;

    // The template the window shows.
    virtual int currentTemplate() const = 0;
    // The template chooser made visible over the form (a print without a
    // chosen template, a waybill opened from the history).
    virtual void revealTemplateChooser() = 0;

    // Shows a saved waybill from the history, read-only until saved as new.
    // False when it could not be read.
    virtual bool openSavedWaybill(int recordId) = 0;

    virtual void pressSinglePrint() = 0;       // "单张打印(&P)"
    virtual void pressBatchPrint() = 0;        // one sender to a list of receivers
    virtual void pressCopiesPrint() = 0;       // the current waybill N times
};

} // namespace kdd::ui
