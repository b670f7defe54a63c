#pragma once

#include "WaybillSource.h"
#include "core/entry/WaybillDraft.h"

#include <functional>

namespace kdd {

// What the print job reads when it prints a draft: the draft's texts and
// options, and which boxes the template's layout shows. Batch printing
// points it at one draft after another between pages.
class DraftPrintSource : public WaybillSource
{
public:
    DraftPrintSource(const WaybillDraft &draft, VisibleControls visible);

    void setDraft(const WaybillDraft &draft) { m_draft = &draft; }
    const WaybillDraft &draft() const { return *m_draft; }
    void setVisible(VisibleControls visible) { m_visible = std::move(visible); }
    const VisibleControls &visible() const { return m_visible; }
    // Called when the job needs the template chooser shown (no template).
    void setRevealChooser(std::function<void()> reveal) { m_reveal = std::move(reveal); }

    int currentTemplateId() const override;
    QString templateChooserText() const override;
    void revealTemplateChooser() override;
    QString controlText(const QString &controlName) const override;
    bool controlVisible(const QString &controlName) const override;
    bool optionTicked(PrintOption option) const override;
    QList<int> tickedOptions() const override;

private:
    const WaybillDraft *m_draft;
    VisibleControls m_visible;
    std::function<void()> m_reveal;
};

} // namespace kdd
