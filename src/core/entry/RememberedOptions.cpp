/*
 * Reads and writes the four remembered ticks, as "1" or "0", and the amount style text under fixed
 * keys of the config section of the file layoutIniPath gives for a template. It also copies the
 * ticks between such a set and an EntryOptions. read and write share the same key constants, so a
 * written value is read back under the same name. of and applyTo carry the ticks only; the amount
 * style travels apart as a plain string.
 */
#include "RememberedOptions.h"

#include "AmountStyle.h"
#include "WaybillDraft.h"
#include "core/templates/BillKinds.h"
#include "core/util/IniFile.h"
#include "core/util/ProgramFolder.h"

#include <QDir>

namespace kdd {

namespace {

const QString kSection = QStringLiteral("config");
const QString kPrintDate = QStringLiteral("WantPrintRQ");
const QString kDestSiteIsCity = QStringLiteral("ckDestSiteIsCity");
const QString kHandset2Phone = QStringLiteral("ckHandset2Phone");
const QString kPrintSign = QStringLiteral("ckPrintSign");
const QString kAmountStyle = QStringLiteral("cbJEDXFormat");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

RememberedOptions RememberedOptions::read(const ProgramFolder &folder, int templateId)
{
    const IniFile ini(layoutIniPath(folder, templateId));
    // Only exactly "1" is ticked; a missing key falls back to "0" and reads as unticked.
    const auto ticked = [&](const QString &key) {
        return ini.readString(kSection, key, QStringLiteral("0")) == QLatin1String("1");
    };
    RememberedOptions o;
    o.printDate = ticked(kPrintDate);
    o.destSiteIsCity = ticked(kDestSiteIsCity);
    o.handset2Phone = ticked(kHandset2Phone);
    o.printSign = ticked(kPrintSign);
    o.amountStyle = ini.readString(kSection, kAmountStyle, AmountStyle::Lowercase);
    return o;
}

bool RememberedOptions::write(const ProgramFolder &folder, int templateId, QString *failedPath) const
{
    // The configuration folder is made before the file is written; an existing folder is left as
    // it is.
    QDir().mkpath(folder.configDir());
    IniFile ini(layoutIniPath(folder, templateId));
    // An empty style is written as lowercase, the same default read uses, so the key is never
    // written empty.
    const bool ok = ini.writeValues(kSection, {{kPrintDate, flag(printDate)},
                                               {kDestSiteIsCity, flag(destSiteIsCity)},
                                               {kHandset2Phone, flag(handset2Phone)},
                                               {kPrintSign, flag(printSign)},
                                               {kAmountStyle, amountStyle.isEmpty() ? AmountStyle::Lowercase
                                                                                    : amountStyle}});
    if (!ok && failedPath)
        *failedPath = ini.path();
    return ok;
}

// Only the four ticks are copied; the amount style is not part of this.
void RememberedOptions::applyTo(EntryOptions &options) const
{
    options.printDate = printDate;
    options.destSiteIsCity = destSiteIsCity;
    options.handset2Phone = handset2Phone;
    options.printSign = printSign;
}

RememberedOptions RememberedOptions::of(const EntryOptions &options, const QString &amountStyle)
{
    RememberedOptions o;
    o.printDate = options.printDate;
    o.destSiteIsCity = options.destSiteIsCity;
    o.handset2Phone = options.handset2Phone;
    o.printSign = options.printSign;
    o.amountStyle = amountStyle;
    return o;
}

} // namespace kdd
