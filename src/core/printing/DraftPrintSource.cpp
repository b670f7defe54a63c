/*
 * Answers the print job's questions from a draft it points to and a set of visible control names.
 * The draft is not copied, so it must outlive the source or be replaced through setDraft first.
 */
#include "DraftPrintSource.h"

namespace kdd {

DraftPrintSource::DraftPrintSource(const WaybillDraft &draft, VisibleControls visible)
    : m_draft(&draft), m_visible(std::move(visible))
{
}

int DraftPrintSource::currentTemplateId() const
{
    return m_draft->templateId();
}

QString DraftPrintSource::templateChooserText() const
{
    return m_draft->templateTitle();
}

void DraftPrintSource::revealTemplateChooser()
{
    // With no reveal callback set, nothing happens.
    if (m_reveal)
        m_reveal();
}

QString DraftPrintSource::controlText(const QString &controlName) const
{
    return m_draft->text(controlName);
}

bool DraftPrintSource::controlVisible(const QString &controlName) const
{
    return m_visible.contains(controlName);
}

bool DraftPrintSource::optionTicked(PrintOption option) const
{
    const EntryOptions &o = m_draft->options;
    switch (option) {
    case PrintOption::SenderOnly: return o.senderOnly;
    case PrintOption::ReceiverOnly: return o.receiverOnly;
    case PrintOption::PrintSign: return o.printSign;
    case PrintOption::PrintDate: return o.printDate;
    }
    // Reached only for a value outside the four options, which counts as unticked.
    return false;
}

QList<int> DraftPrintSource::tickedOptions() const
{
    return m_draft->tickedIndexes();
}

} // namespace kdd
