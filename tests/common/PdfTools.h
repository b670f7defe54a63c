#pragma once

// Reading what a print produced: the poppler tools on a PDF file, and the
// PDF files the cups-pdf test queues write.

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

namespace kdd::test {

// Runs a tool to its end; its standard output.
inline QString runTool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPageCount(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

// The text of one page (counted from 1), as pdftotext copies it out.
inline QString pdfPageText(const QString &pdf, int page)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

// cups-pdf writes <HOME>/PDF/<title>…-job_<n>.pdf a moment after the job,
// in one go by ps2pdf: the path once pdfinfo reads it whole, or empty when
// none came within a minute.
inline QString waitForCupsPdf(const QString &title)
{
    const QDir dir(QDir::homePath() + QStringLiteral("/PDF"));
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const QStringList found = dir.entryList({title + QStringLiteral("*-job_*.pdf")}, QDir::Files);
        if (!found.isEmpty()) {
            const QString path = dir.filePath(found.first());
            int code = 1;
            runTool(QStringLiteral("pdfinfo"), {path}, &code);
            if (code == 0)
                return path;
        }
        QThread::msleep(250);
    }
    return {};
}

} // namespace kdd::test
