#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace kdd {

// One result box of address recognition: an editable drop-down with its
// candidates and the text it shows. The text is normally the selected
// candidate, but the rules may rewrite it (the address province rule, the
// city without its province), so both are kept.
struct RecognizedField
{
    QStringList candidates;
    QString text;
    int selected = -1;

    void clear()
    {
        candidates.clear();
        text.clear();
        selected = -1;
    }
    void select(int index)
    {
        selected = index;
        text = candidates.at(index);
    }
    // A new list with its first entry shown.
    void setCandidates(const QStringList &list)
    {
        candidates = list;
        selected = -1;
        if (!candidates.isEmpty())
            select(0);
    }
    // Removing the shown entry leaves the box without a selection; its text
    // stays until something else is selected.
    void removeAt(int index)
    {
        candidates.removeAt(index);
        if (selected == index)
            selected = -1;
        else if (selected > index)
            --selected;
    }
};

enum class RecognizedFieldId {
    Unit,
    Contact,
    Telephone,
    Mobile,
    Country,
    Province,
    City,
    Town,
    Address,
    Postcode,
};

inline constexpr int kRecognizedFieldCount = 10;

// The label the recognition window shows beside the box, and the key the
// field has in machine-readable output.
QString recognizedFieldLabel(RecognizedFieldId id);
QString recognizedFieldKey(RecognizedFieldId id);

struct RecognitionResult
{
    // The input text as the normalisation pass left it.
    QString normalizedText;
    std::array<RecognizedField, kRecognizedFieldCount> fields;

    RecognizedField &field(RecognizedFieldId id) { return fields[size_t(id)]; }
    const RecognizedField &field(RecognizedFieldId id) const { return fields[size_t(id)]; }
    QString text(RecognizedFieldId id) const { return field(id).text; }
};

} // namespace kdd
