/*
 * Keeps a template's paper size as whole numbers under width and height in the [paper] section of
 * its layout INI file. Each call reads the file anew, and only sizes within kMinimum to kMaximum
 * are accepted. fillMissingSizes copies sizes from the templates of a delivered program folder
 * into this folder's layout files that have no [paper] section yet. It matches templates by
 * trimmed TypeName and by identical picture bytes. clear empties both keys, after which size()
 * reports no size.
 */
#include "TemplatePaper.h"

#include "BillKinds.h"
#include "TemplateAdmin.h"
#include "core/storage/Database.h"
#include "core/util/IniFile.h"
#include "core/util/Log.h"
#include "core/util/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kdd {

namespace {

const QString kSection = QStringLiteral("paper");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // toInt parses base ten only: " 210 " gives 210, while "21.0" or an empty text gives nullopt.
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
    // A missing, non-integer or out-of-range value on either side makes the whole size unknown,
    // never half a size.
    if (!w || !h || !isValid(QSize(*w, *h)))
        return std::nullopt;
    return QSize(*w, *h);
}

bool TemplatePaper::setSize(QSize s)
{
    // An invalid size leaves the file untouched; a valid one has both keys written in a single
    // call.
    if (!isValid(s))
        return false;
    IniFile ini(m_path);
    return ini.writeValues(kSection, {{kWidth, QString::number(s.width())}, {kHeight, QString::number(s.height())}});
}

namespace {

// A picture of Image/ as it is on disk; empty when missing, not a plain
// name or unreasonably large for a form's picture.
QByteArray pictureBytes(const ProgramFolder &folder, const QString &imgFile)
{
    // 32 MiB; a larger file is treated like a missing one and so never matches.
    constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024;
    // A blank ImgFile stands for the default picture, as in the template table.
    const QString name = imgFile.trimmed().isEmpty() ? QStringLiteral("dhd_default.jpg") : imgFile.trimmed();
    const QString path = TemplateAdmin::picturePath(folder, name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes)
        return {};
    return file.readAll();
}

struct FormIdentity
{
    int id = 0;
    QString typeName;
    QString imgFile;
};

QList<FormIdentity> templatesOf(Database &db)
{
    QList<FormIdentity> out;
    const RowSet rows = db.openQuery(QStringLiteral("select CheckTypeID, TypeName, ImgFile from CKTypeTable"));
    for (int r = 0; r < rows.recordCount(); ++r)
        out.append({rows.at(r, 0).toInt(), rows.at(r, 1).toString().trimmed(), rows.at(r, 2).toString()});
    return out;
}

} // namespace

int TemplatePaper::fillMissingSizes(const ProgramFolder &folder, const QString &deliveredDir)
{
    if (deliveredDir.isEmpty())
        return 0;
    const ProgramFolder delivered(deliveredDir);
    // Nothing is copied when the delivered folder shares this folder's config folder, where every
    // layout file would be its own source.
    if (QDir(delivered.configDir()) == QDir(folder.configDir()))
        return 0;
    QList<FormIdentity> deliveredForms, ownForms;
    // Both template lists are read up front; a failure on either database leaves every layout file
    // unchanged.
    try {
        Database deliveredDb(delivered.dataFile(), QStringLiteral("DeliveredForms"), Database::Mode::ReadOnly);
        deliveredForms = templatesOf(deliveredDb);
        Database ownDb(folder, QStringLiteral("PaperSizes"));
        ownForms = templatesOf(ownDb);
    } catch (const DbError &e) {
        qCWarning(lcFiles).noquote() << "paper sizes not filled:" << e.message();
        return 0;
    }

    int filled = 0;
    for (const FormIdentity &form : std::as_const(deliveredForms)) {
        const std::optional<QSize> size = TemplatePaper(delivered, form.id).size();
        if (!size)
            continue;
        // Left null until a name matches, so delivered pictures are read only for forms that have
        // a counterpart; a picture that cannot be read stays null and is tried again at the next
        // match.
        QByteArray picture;   // read when a template of that name is found
        for (const FormIdentity &own : std::as_const(ownForms)) {
            if (own.typeName.isEmpty() || own.typeName != form.typeName)
                continue;
            TemplatePaper paper(folder, own.id);
            // Only existing layout files without any [paper] section are filled; a section already
            // there, even with empty keys, is never overwritten.
            if (!QFileInfo::exists(paper.layoutFile()) || paper.hasSection())
                continue;
            if (picture.isNull())
                picture = pictureBytes(delivered, form.imgFile);
            if (picture.isEmpty() || pictureBytes(folder, own.imgFile) != picture)
                continue;   // another form under a delivered name
            // Each matching local template is filled, so two local templates sharing one delivered
            // name and picture add 2 to the count.
            if (paper.setSize(*size))
                ++filled;
        }
    }
    return filled;
}

bool TemplatePaper::hasSection() const
{
    return IniFile(m_path).sections().contains(kSection, Qt::CaseInsensitive);
}

bool TemplatePaper::clear()
{
    // A missing layout file already has no size and is not created.
    if (!QFileInfo::exists(m_path))
        return true;
    IniFile ini(m_path);
    // Empty values read back through wholeNumber as no size.
    return ini.writeValues(kSection, {{kWidth, QString()}, {kHeight, QString()}});
}

} // namespace kdd
