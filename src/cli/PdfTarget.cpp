/*
 * Prepares the PDF destination through a call order of resolve, then open, then writing to
 * writePath(), then commit. resolve fixes the final path and the mode, and decides between direct
 * writing and a ".part" file. open creates that file with the mode already chosen. commit renames
 * it over the target. The destructor deletes any ".part" file that was not committed.
 */
#include "PdfTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stays at 022 unless captureUmask is called.
mode_t g_umask = 022;

// Symbolic links followed one by one (a link may name a file that does not
// exist yet); too many links in a row is a loop.
bool followLinks(QString &path, QString *error)
{
    // Allows up to 40 links in a row. Each link's target replaces the path, even when that target
    // does not exist yet.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return true;
        path = QDir::cleanPath(info.symLinkTarget());
    }
    *error = QStringLiteral("符号链接层数太多，找不到要写入的文件：%1").arg(path);
    return false;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

void PdfTarget::captureUmask()
{
    // The umask can only be read by setting it. This sets it to 0 for a moment across the whole
    // process and then restores it at once.
    g_umask = ::umask(0);
    ::umask(g_umask);
}

bool PdfTarget::resolve(const QString &given, QString *error)
{
    if (given.trimmed().isEmpty()) {
        *error = QStringLiteral("--pdf 需要一个文件名（no file name）");
        return false;
    }
    QString path = QFileInfo(given).absoluteFilePath();
    if (!followLinks(path, error))
        return false;
    m_target = path;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *error = QStringLiteral("%1 是一个文件夹，请给出 PDF 文件名（is a folder）").arg(path);
            return false;
        }
        m_direct = !S_ISREG(st.st_mode);
        // The permission bits of the existing file, special bits included, are kept for the new
        // file that replaces it.
        m_mode = st.st_mode & 07777;
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0) {
            *error = QStringLiteral("无法写入文件：%1（%2）").arg(path, systemError());
            return false;
        }
        return true;
    }
    // Any stat failure other than a missing file, such as a permission error on the path, is
    // refused.
    if (errno != ENOENT) {
        *error = QStringLiteral("无法写入文件：%1（%2）").arg(path, systemError());
        return false;
    }
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir()) {
        *error = QStringLiteral("文件夹不存在：%1（no such folder）").arg(folder.filePath());
        return false;
    }
    // A new file gets what the umask leaves: umask 022 gives 0644, and 077 gives 0600.
    m_mode = 0666 & ~g_umask;
    return true;
}

bool PdfTarget::open(QString *error)
{
    if (m_direct)
        return true;
    QTemporaryFile part(m_target + QStringLiteral(".XXXXXX.part"));
    // Automatic removal is turned off so the file survives close() below. The destructor takes
    // over its cleanup.
    part.setAutoRemove(false);
    if (!part.open()) {
        *error = QStringLiteral("无法写入文件：%1（%2）").arg(m_target, part.errorString());
        return false;
    }
    // m_part is set before fchmod, so the destructor also removes the file when fchmod fails.
    m_part = part.fileName();
    // The file holds names, addresses and phone numbers: it gets the mode
    // the file had, or what the umask allows a new one.
    if (::fchmod(part.handle(), m_mode) != 0) {
        *error = QStringLiteral("无法写入文件：%1（%2）").arg(m_target, systemError());
        return false;
    }
    part.close();
    return true;
}

bool PdfTarget::commit(QString *error)
{
    if (m_direct || m_part.isEmpty())
        return true;
    // The ".part" file lies in the target's own folder, so rename replaces the target in one step.
    if (std::rename(QFile::encodeName(m_part).constData(), QFile::encodeName(m_target).constData()) != 0) {
        *error = QStringLiteral("无法写入文件：%1（%2）").arg(m_target, systemError());
        return false;
    }
    // Once cleared, m_part tells the destructor that the file is now the target and must be kept.
    m_part.clear();
    return true;
}

PdfTarget::~PdfTarget()
{
    if (!m_part.isEmpty())
        QFile::remove(m_part);
}
