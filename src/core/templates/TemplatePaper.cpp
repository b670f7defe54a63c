#include "TemplatePaper.h"

#include "BillKinds.h"
#include "core/util/IniFile.h"
#include "core/util/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kdd {

namespace {

const QString kSection = QStringLiteral("paper");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

TemplatePaper::TemplatePaper(const ProgramFolder &folder, int templateId)
    : m_path(layoutIniPath(folder, templateId))
{
}

bool TemplatePaper::isValid(QSize s)
{
    return s.width() >= kMinimum && s.width() <= kMaximum && s.height() >= kMinimum && s.height() <= kMaximum;
}

std::optional<QSize> TemplatePaper::size() const
{
    const IniFile ini(m_path);
    const std::optional<int> w = wholeNumber(ini.readString(kSection, kWidth));
    const std::optional<int> h = wholeNumber(ini.readString(kSection, kHeight));
    if (!w || !h || !isValid(QSize(*w, *h)))
        return std::nullopt;
    return QSize(*w, *h);
}

bool TemplatePaper::setSize(QSize s)
{
    if (!isValid(s))
        return false;
    IniFile ini(m_path);
    return ini.writeValues(kSection, {{kWidth, QString::number(s.width())}, {kHeight, QString::number(s.height())}});
}

int TemplatePaper::fillMissingSizes(const ProgramFolder &folder, const QString &deliveredDir)
{
    if (deliveredDir.isEmpty())
        return 0;
    const ProgramFolder delivered(deliveredDir);
    if (QDir(delivered.configDir()) == QDir(folder.configDir()))
        return 0;
    const QRegularExpression layoutName(QStringLiteral("^kdd(\\d+)\\.ini$"), QRegularExpression::CaseInsensitiveOption);
    int filled = 0;
    for (const QString &name : QDir(delivered.configDir()).entryList({QStringLiteral("kdd*.ini")}, QDir::Files)) {
        const QRegularExpressionMatch m = layoutName.match(name);
        if (!m.hasMatch())
            continue;
        const int id = m.captured(1).toInt();
        TemplatePaper own(folder, id);
        if (!QFileInfo::exists(own.layoutFile()) || own.size())
            continue;
        if (const std::optional<QSize> size = TemplatePaper(delivered, id).size(); size && own.setSize(*size))
            ++filled;
    }
    return filled;
}

bool TemplatePaper::clear()
{
    IniFile ini(m_path);
    return ini.eraseSection(kSection);
}

} // namespace kdd
