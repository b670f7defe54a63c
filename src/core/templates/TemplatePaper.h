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
    // Removes the section: the size is unknown again. False when the file
    // could not be written.
    bool clear();

    static bool isValid(QSize tenthsMm);

    // Layout files laid out before the paper size existed: each template
    // layout in the folder without a size takes the size of the delivered
    // layout of the same template (deliveredDir: a delivered folder with
    // config/kdd<ID>.ini). Nothing else in the file changes and no file is
    // created. Returns how many layouts took a size.
    static int fillMissingSizes(const ProgramFolder &folder, const QString &deliveredDir);

private:
    QString m_path;
};

} // namespace kdd
