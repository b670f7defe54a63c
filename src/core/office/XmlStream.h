#pragma once

#include "SpreadsheetReader.h"
#include "ZipPackage.h"

#include <QXmlStreamReader>

#include <functional>

namespace kdd {

// Watches the bytes of an XML part for a run of text, or a tag, longer
// than any real sheet has: the XML reader holds such a run whole, so a
// gigabyte of blanks would otherwise fill memory before any check sees it.
class XmlRunGuard
{
public:
    XmlRunGuard(QString part, qint64 limit) : m_part(std::move(part)), m_limit(limit) {}
    // Throws SpreadsheetError (too large) past the limit.
    void check(QByteArrayView bytes);

private:
    QString m_part;
    qint64 m_limit;
    qint64 m_run = 0;
};

// A small part (workbook, relations, styles) whole, within the run limit.
constexpr qint64 kSmallXmlPartBytes = 32 * 1024 * 1024;
QByteArray readSmallXmlPart(const ZipPackage &zip, const QString &part, const ReadLimits &limits);

// Feeds one package part to a token handler while it unpacks, so a sheet
// of any size is parsed in pieces. Throws SpreadsheetError for XML that
// is broken or ends early.
void streamXmlPart(const ZipPackage &zip, const QString &path, const QString &part, const ReadLimits &limits,
                   const std::function<void(QXmlStreamReader &)> &onToken,
                   const std::function<void(qint64)> &advanced = {});

} // namespace kdd
