#pragma once

#include <QString>

namespace kdd {

class ProgramFolder;
struct EntryOptions;

// The options the seller asked the entry window to remember for a template
// ("记住选项"), kept in the [config] section of the template's layout file
// (config/kdd<ID>.ini). The entry window and the command line read them
// here, the entry window writes them here.
struct RememberedOptions
{
    bool printDate = false;        // WantPrintRQ
    bool destSiteIsCity = false;   // ckDestSiteIsCity
    bool handset2Phone = false;    // ckHandset2Phone
    bool printSign = false;        // ckPrintSign
    QString amountStyle;           // cbJEDXFormat, the style's text

    // What the file holds; a missing file or key reads as unticked and the
    // lowercase amount style.
    static RememberedOptions read(const ProgramFolder &folder, int templateId);
    // Writes the five keys, keeping the rest of the file. False when the
    // file could not be written; failedPath then names it.
    bool write(const ProgramFolder &folder, int templateId, QString *failedPath = nullptr) const;

    // The options a remembered set decides, over a draft's options.
    void applyTo(EntryOptions &options) const;
    static RememberedOptions of(const EntryOptions &options, const QString &amountStyle);
};

} // namespace kdd
