/*
 * Keeps a waybill's control texts in one hash keyed by control name, plus the template's
 * tick-option captions and the set of ticked indexes. key() maps any spelling of a name to the
 * catalogue's spelling through WaybillControls::find. setText and setTicked clear isSaved when a
 * change counts. toTexts and restore carry the texts, and the ticks as comma-joined captions, to
 * and from a WaybillTexts.
 */
#include "WaybillDraft.h"

#include "WaybillControls.h"

#include <algorithm>

namespace kdd {

namespace {

const QString kChooser = QStringLiteral("zdZYYYQC");

} // namespace

QString WaybillDraft::key(const QString &control)
{
    const WaybillControl *c = WaybillControls::find(control);
    // A tick-box control, or a name the catalogue does not find, is keyed under the spelling
    // passed in. Any other control is keyed under c->name, so two spellings of one control share
    // one entry.
    return c && c->kind != ControlKind::TickBoxes ? c->name : control;
}

QString WaybillDraft::text(const QString &control) const
{
    return m_texts.value(key(control));
}

bool WaybillDraft::setText(const QString &control, const QString &text)
{
    const QString k = key(control);
    const QString old = m_texts.value(k);   // a control never set reads as empty
    // Inserted even when the text is equal, so afterwards the key is always present in texts().
    m_texts.insert(k, text);
    if (old == text)
        return false;
    const WaybillControl *c = WaybillControls::find(k);
    // Only a control the catalogue marks marksChanged makes a changed text unsave the draft. Other
    // controls still report the change but leave isSaved alone.
    if (c && c->marksChanged)
        isSaved = false;
    return true;
}

void WaybillDraft::clearTexts()
{
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        it.value().clear();
    m_ticked.clear();
}

QString WaybillDraft::templateTitle() const
{
    return text(kChooser);
}

void WaybillDraft::setTemplateTitle(const QString &title)
{
    // Written directly rather than through setText, so setting the title never touches isSaved.
    m_texts.insert(kChooser, title);
}

void WaybillDraft::setTickCaptions(const QStringList &captions)
{
    m_tickCaptions = captions;
    QSet<int> kept;
    // Ticks beyond the new caption list are dropped: ticked {0,4} with three captions leaves {0}.
    for (int i : std::as_const(m_ticked))
        if (i < captions.size())
            kept.insert(i);
    m_ticked = kept;
}

void WaybillDraft::setTicked(int index, bool ticked)
{
    // An out-of-range index, or a state that is already the requested one, returns without marking
    // the draft unsaved.
    if (index < 0 || index >= m_tickCaptions.size() || isTicked(index) == ticked)
        return;
    if (ticked)
        m_ticked.insert(index);
    else
        m_ticked.remove(index);
    // The ticked captions are saved with the waybill.
    isSaved = false;
}

QList<int> WaybillDraft::tickedIndexes() const
{
    QList<int> out(m_ticked.cbegin(), m_ticked.cend());
    // The QSet's order is arbitrary, so sorting restores option order: ticks {2,0} over [A,B,C]
    // join as "A,C".
    std::sort(out.begin(), out.end());
    return out;
}

QString WaybillDraft::tickedTitles() const
{
    QStringList ticked;
    for (int i : tickedIndexes())
        ticked << m_tickCaptions.at(i);
    return ticked.join(QLatin1Char(','));
}

void WaybillDraft::setTickedTitles(const QString &titles)
{
    if (titles.isEmpty()) {
        // Nothing was ticked: an option with an empty caption stays unticked too.
        m_ticked.clear();
        return;
    }
    const QStringList parts = titles.split(QLatin1Char(','));
    // Ticks are added to any already set, and nothing is unticked here. Every option whose caption
    // appears is ticked, so "A,C" over [A,B,C] ticks 0 and 2.
    for (int i = 0; i < m_tickCaptions.size(); ++i)
        if (parts.contains(m_tickCaptions.at(i)))
            m_ticked.insert(i);
}

WaybillTexts WaybillDraft::toTexts() const
{
    WaybillTexts w;
    w.controls = m_texts;
    w.tickedOptions = tickedTitles();
    return w;
}

void WaybillDraft::restore(const WaybillTexts &texts)
{
    for (auto it = texts.controls.constBegin(); it != texts.controls.constEnd(); ++it)
        m_texts.insert(key(it.key()), it.value());
    setTickedTitles(texts.tickedOptions);
}

} // namespace kdd
