#pragma once

#include "core/util/IniFile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kdd {

class ProgramFolder;

// A printer model the program ships recommended settings for
// ([printerweknow] "default." + model + ".x", ".y", ".board", ".d", ".img").
// Values are the texts as stored.
struct KnownPrinterModel
{
    QString name;
    QString x;            // 0.1 mm to the right
    QString y;            // 0.1 mm downwards
    QString board;        // where the paper guide goes
    QString direction;    // "纵向" or "横向"
    QString picture;      // path below the program folder, or empty
};

// The model the user adapted the templates for ([printeruse]).
struct AdaptedPrinter
{
    QString model;
    QString printerName;             // the installed printer it was adapted for
    std::optional<QString> x;        // 0.1 mm; only when stored
    std::optional<QString> y;
    QString direction;
    QString board;
};

// The known models as the adaptation window lists them: every trimmed
// non-empty piece of "printers", sorted, and the model shown first, the
// next-to-last piece (the last model when the list ends with a comma;
// nothing with fewer than two pieces).
struct KnownPrinterList
{
    QStringList models;
    QString shownFirst;
};

// config/PrinterConfig.ini: the known printer models shipped with the
// program and the model in use. Read once when opened; writes go through
// the program's INI class (whole file written anew, then renamed).
class PrinterConfigFile
{
public:
    static QString pathIn(const ProgramFolder &folder);

    explicit PrinterConfigFile(const ProgramFolder &folder);

    const QString &path() const { return m_ini.path(); }

    KnownPrinterList knownModels() const;
    KnownPrinterModel knownModel(const QString &model) const;
    // The model printeruse/"printers" names with its values; nullopt when
    // it names none.
    std::optional<AdaptedPrinter> adaptedPrinter() const;
    // Writes section printeruse in one go; false when the file could not
    // be written (it is then unchanged).
    bool writeAdaptedPrinter(const AdaptedPrinter &adapted);

    // Model names become parts of INI keys: a name holding "=", a bracket,
    // a line break or a leading comment mark would break the file.
    static bool isUsableModelName(const QString &model);

    // The picture of a known model: program folder + its path ("\" as
    // folder separator allowed); empty when the model has none.
    static QString picturePath(const ProgramFolder &folder, const QString &picture);

private:
    IniFile m_ini;
};

} // namespace kdd
