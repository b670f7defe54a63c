#pragma once

#include <QList>
#include <QString>

#include "core/entry/WaybillControls.h"

namespace kdd {

// Options of the entry window that decide what a waybill prints.
enum class PrintOption {
    SenderOnly,     // ckPrintFJROnly "仅打印发件人"
    ReceiverOnly,   // ckPrintSJROnly "仅打印收件人"
    PrintSign,      // ckPrintSign "打印签名"
    PrintDate,      // WantPrintRQ "打印寄件日期"
};

// What the print job reads from the window whose waybill it prints (the
// entry window, or design mode for its test page). Controls are named as on
// the form (zdHKR, zdSkrDZ, …).
class WaybillSource
{
public:
    virtual ~WaybillSource() = default;

    virtual int currentTemplateId() const = 0;
    // The text of the template chooser zdZYYYQC, and making it visible.
    virtual QString templateChooserText() const = 0;
    virtual void revealTemplateChooser() = 0;

    virtual QString controlText(const QString &controlName) const = 0;
    virtual bool controlVisible(const QString &controlName) const = 0;
    virtual bool optionTicked(PrintOption option) const = 0;
    // Indexes of the ticked tick options of the current template (defCheck0,
    // defCheck1, …), in order.
    virtual QList<int> tickedOptions() const = 0;
};

} // namespace kdd
