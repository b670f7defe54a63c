#pragma once

#include "ZipPackage.h"

#include <QXmlStreamReader>

#include <functional>

namespace kdd {

// Feeds one package part to a token handler while it unpacks, so a sheet
// of any size is parsed in pieces. Throws SpreadsheetError for XML that
// is broken or ends early.
void streamXmlPart(const ZipPackage &zip, const QString &path, const QString &part, qint64 limit,
                   const std::function<void(QXmlStreamReader &)> &onToken,
                   const std::function<void(qint64)> &advanced = {});

} // namespace kdd
