#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace kdd {

class ProgramFolder;

// The size of a template's paper form, in tenths of a millimetre, as the
// form lies in the printer (a form fed sideways is wider than high). It
// lives in the template's layout INI, config/kdd<ID>.ini, section [paper]:
//
//     [paper]
//     width=2300
//     height=1270
//
// so template packages, which carry the whole file, carry it too. The
// preview needs it to show the form's picture at true scale.
class TemplatePaper
{
public:
    // Sizes a form can have: 2 cm to 60 cm each way.
    static constexpr int kMinimum = 200;
    static constexpr int kMaximum = 6000;

    TemplatePaper(const ProgramFolder &folder, int templateId);

    const QString &layoutFile() const { return m_path; }

    // The stored size; nullopt when the section is missing or holds
    // anything but two whole numbers within the limits.
    std::optional<QSize> size() const;
    // Stores both values at once. False when a value is outside the limits
    // (nothing is written) or the file could not be written.
    bool setSize(QSize tenthsMm);
    // Forgets the size: the section stays, with empty values, as the mark
    // that the seller cleared it (fillMissingSizes never fills it again).
    // A template without a layout file keeps having none. False when the
    // file could not be written.
    bool clear();
    // Whether the layout has a [paper] section at all (a size, or one the
    // seller cleared).
    bool hasSection() const;

    static bool isValid(QSize tenthsMm);

    // Layout files laid out before the paper size existed: the layout of a
    // delivered form without a [paper] section takes the size the delivered
    // folder's layout gives that form. A form is the delivered one by what
    // identifies it, not by its number (imports give other forms numbers a
    // delivered form had): the same TypeName and the same picture, byte for
    // byte, as in the delivered database and Image/ (deliveredDir: the
    // delivered folder, with Data/, config/ and Image/). Once filled, the
    // section is there; a size the seller cleared leaves it there empty, so
    // neither is filled again. Nothing else in a file changes and no file is
    // created. Returns how many layouts took a size.
    static int fillMissingSizes(const ProgramFolder &folder, const QString &deliveredDir);

private:
    QString m_path;
};

} // namespace kdd
