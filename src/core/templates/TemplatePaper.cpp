#include "TemplatePaper.h"

#include "BillKinds.h"
#include "core/util/IniFile.h"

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

bool TemplatePaper::clear()
{
    IniFile ini(m_path);
    return ini.eraseSection(kSection);
}

} // namespace kdd
