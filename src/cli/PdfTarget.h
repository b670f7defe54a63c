#pragma once

#include <QString>

#include <sys/types.h>

// Where kddprint-batch writes its PDF. The path the seller names is checked
// before anything is drawn. A regular file (new or existing, also reached
// through symbolic links, which are followed to the file they name) is
// written beside itself as a ".part" file and renamed over it only when the
// job completed, with the mode an existing file had or the one the umask
// gives a new file; the ".part" file goes whenever the job does not
// complete. A FIFO or a device is written directly: renaming over it would
// replace it with a regular file.
class PdfTarget
{
public:
    // The process's umask, read once at start (before any other thread).
    static void captureUmask();

    // Checks the path and decides how it is written; false with *error
    // (a Chinese message) when it cannot be written.
    bool resolve(const QString &given, QString *error);
    // Creates the ".part" file (regular files only); false with *error.
    bool open(QString *error);
    // The file the printer writes: the ".part" file or the FIFO/device.
    QString writePath() const { return m_direct ? m_target : m_part; }
    // The file the PDF ends up in.
    const QString &target() const { return m_target; }
    // Puts the completed ".part" file in place; false with *error.
    bool commit(QString *error);

    PdfTarget() = default;
    ~PdfTarget();
    PdfTarget(const PdfTarget &) = delete;
    PdfTarget &operator=(const PdfTarget &) = delete;

private:
    QString m_target;     // the final file, symbolic links followed
    QString m_part;
    bool m_direct = false;
    mode_t m_mode = 0644;
};
