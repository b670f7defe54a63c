#pragma once

namespace kdd::ui {

// What the main window asks of the waybill entry window, its only document
// window: its print buttons and reloading after a template change.
class EntryDocument
{
public:
    virtual ~EntryDocument() = default;
    virtual void pressSinglePrint() = 0;       // "单张打印(&P)"
    virtual void pressBatchPrint() = 0;        // one sender to a list of receivers
    virtual void pressCopiesPrint() = 0;       // the current waybill N times
    virtual void reloadTemplateList() = 0;     // after template packages changed
    virtual void relayoutControls() = 0;       // after design mode
};

} // namespace kdd::ui
