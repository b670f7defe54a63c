#pragma once

#include "WaybillStore.h"
#include "core/templates/VisibleControls.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kdd {

// The entry window's options bar as far as it decides what a waybill
// prints and how boxes fill.
struct EntryOptions
{
    bool printDate = false;        // WantPrintRQ "打印寄件日期"
    bool printSign = false;        // ckPrintSign "打印签名"
    bool destSiteIsCity = false;   // ckDestSiteIsCity "目的站关联城市"
    bool handset2Phone = false;    // ckHandset2Phone "合并手机到电话"
    bool senderOnly = false;       // ckPrintFJROnly "仅打印发件人"
    bool receiverOnly = false;     // ckPrintSJROnly "仅打印收件人"
};

// A waybill being typed: the texts of its controls, its tick options, the
// options that decide what prints, and its record state. The entry window
// is a view over one; printing, saving, batch printing and the preview work
// on drafts without any window.
class WaybillDraft
{
public:
    WaybillDraft() = default;

    // ---- texts, by control name (any letter case)
    QString text(const QString &control) const;
    // Sets a control's text. A change to a control whose edits count (a
    // stored box) makes a saved waybill unsaved. True when the text changed.
    bool setText(const QString &control, const QString &text);
    // Every text the draft holds, by the catalogue's spelling of the name.
    const QHash<QString, QString> &texts() const { return m_texts; }
    // Empties every text and tick; keeps the template, options and state.
    void clearTexts();

    // ---- the template
    int templateId() const { return m_templateId; }
    void setTemplateId(int id) { m_templateId = id; }
    // The chooser's text (the template's TypeDescribe).
    QString templateTitle() const;
    void setTemplateTitle(const QString &title);

    // ---- tick options of the template, in option order
    void setTickCaptions(const QStringList &captions);
    const QStringList &tickCaptions() const { return m_tickCaptions; }
    bool isTicked(int index) const { return m_ticked.contains(index); }
    void setTicked(int index, bool ticked);
    QList<int> tickedIndexes() const;
    // The captions of the ticked options joined by ",", as saved.
    QString tickedTitles() const;
    // Ticks the options whose captions the saved text names; an empty text
    // unticks every option.
    void setTickedTitles(const QString &titles);

    // ---- options and record state
    EntryOptions options;
    int recordId = -1;        // 流水号 of the saved row, -1 when not saved
    bool fromHistory = false; // opened from the history
    bool isSaved = false;     // saved or opened, unchanged since

    // ---- saving
    // What a save writes (texts by control name and the ticked captions).
    WaybillTexts toTexts() const;
    // Puts a saved waybill's texts back (ticks by caption); the record state
    // is the caller's.
    void restore(const WaybillTexts &texts);

private:
    static QString key(const QString &control);

    QHash<QString, QString> m_texts;
    int m_templateId = 0;
    QStringList m_tickCaptions;
    QSet<int> m_ticked;
};

} // namespace kdd
