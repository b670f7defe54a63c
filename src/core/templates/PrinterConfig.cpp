/*
 * Reads and writes PrinterConfig.ini in the program's config folder. The printerweknow section
 * lists known models with their default offsets, board, direction and picture, and the printeruse
 * section names the model in use with its own values. Keys are the model name plus a suffix, so
 * isUsableModelName screens names that would break INI syntax, and oneLine keeps every written
 * value on one line. picturePath turns a stored picture name into a path under the run folder.
 */
#include "PrinterConfig.h"

#include "core/util/ProgramFolder.h"

#include <QCollator>

#include <algorithm>

namespace kdd {

namespace {

const QString kKnown = QStringLiteral("printerweknow");
const QString kInUse = QStringLiteral("printeruse");
const QString kPrinters = QStringLiteral("printers");

// A value on one line: a line break inside it would start a new key.
QString oneLine(const QString &value)
{
    QString out = value;
    // CRLF is replaced first so that it becomes one space, not two; "a\r\nb" gives "a b".
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

} // namespace

QString PrinterConfigFile::pathIn(const ProgramFolder &folder)
{
    return folder.configFile(QStringLiteral("PrinterConfig.ini"));
}

PrinterConfigFile::PrinterConfigFile(const ProgramFolder &folder)
    : m_ini(pathIn(folder))
{
}

KnownPrinterList PrinterConfigFile::knownModels() const
{
    KnownPrinterList list;
    const QString printers = m_ini.readString(kKnown, kPrinters);
    if (printers.isEmpty())
        return list;
    const QStringList pieces = printers.split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        const QString model = piece.trimmed();
        // Empty and repeated models are dropped, keeping the first occurrence, before the
        // case-insensitive collator sort.
        if (!model.isEmpty() && !list.models.contains(model))
            list.models << model;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(list.models.begin(), list.models.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    // shownFirst comes from the second-to-last raw piece, not from the sorted list. For "A,B,C" it
    // is "B"; for "A,B," it is also "B", since the trailing empty piece counts; for "A,," it is
    // empty.
    if (pieces.size() >= 2)
        list.shownFirst = pieces.at(pieces.size() - 2).trimmed();
    return list;
}

KnownPrinterModel PrinterConfigFile::knownModel(const QString &model) const
{
    const QString prefix = QStringLiteral("default.") + model;
    KnownPrinterModel m;
    m.name = model;
    m.x = m_ini.readString(kKnown, prefix + QStringLiteral(".x"));
    m.y = m_ini.readString(kKnown, prefix + QStringLiteral(".y"));
    m.board = m_ini.readString(kKnown, prefix + QStringLiteral(".board"));
    m.direction = m_ini.readString(kKnown, prefix + QStringLiteral(".d"));
    m.picture = m_ini.readString(kKnown, prefix + QStringLiteral(".img"));
    return m;
}

std::optional<AdaptedPrinter> PrinterConfigFile::adaptedPrinter() const
{
    const QString model = m_ini.readString(kInUse, kPrinters);
    // When printeruse names no model under printers, there is no adapted printer.
    if (model.isEmpty())
        return std::nullopt;
    AdaptedPrinter a;
    a.model = model;
    a.printerName = m_ini.readString(kInUse, model + QStringLiteral(".printerName"));
    // x and y stay unset only when their keys are absent, so an absent key differs from one
    // written empty.
    if (m_ini.hasKey(kInUse, model + QStringLiteral(".x")))
        a.x = m_ini.readString(kInUse, model + QStringLiteral(".x"));
    if (m_ini.hasKey(kInUse, model + QStringLiteral(".y")))
        a.y = m_ini.readString(kInUse, model + QStringLiteral(".y"));
    a.direction = m_ini.readString(kInUse, model + QStringLiteral(".d"));
    a.board = m_ini.readString(kInUse, model + QStringLiteral(".board"));
    return a;
}

bool PrinterConfigFile::writeAdaptedPrinter(const AdaptedPrinter &adapted)
{
    const QString &model = adapted.model;
    // An unset x or y is written as an empty value, so afterwards adaptedPrinter reads it as set
    // but empty. Only the values pass through oneLine; the model inside the key names does not.
    return m_ini.writeValues(kInUse, {
        {kPrinters, oneLine(model)},
        {model + QStringLiteral(".printerName"), oneLine(adapted.printerName)},
        {model + QStringLiteral(".x"), oneLine(adapted.x.value_or(QString()))},
        {model + QStringLiteral(".y"), oneLine(adapted.y.value_or(QString()))},
        {model + QStringLiteral(".d"), oneLine(adapted.direction)},
        {model + QStringLiteral(".board"), oneLine(adapted.board)},
    });
}

bool PrinterConfigFile::isUsableModelName(const QString &model)
{
    // A leading ';' or '#' reads as a comment, and '=', '[', ']' or control characters would split
    // a key or a section, so such names are refused.
    if (model.isEmpty() || model.startsWith(QLatin1Char(';')) || model.startsWith(QLatin1Char('#')))
        return false;
    for (const QChar c : model) {
        if (c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString PrinterConfigFile::picturePath(const ProgramFolder &folder, const QString &picture)
{
    QString rel = picture.trimmed();
    if (rel.isEmpty())
        return {};
    // Backslashes become slashes and leading slashes are stripped, so the path hangs under
    // runPath: "\img\p.jpg" gives runPath() + "img/p.jpg".
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return folder.runPath() + rel;
}

} // namespace kdd
