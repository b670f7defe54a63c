#pragma once

#include "core/recognition/AddressRecognizer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTextStream>

#include <optional>

namespace kdd::cli {

// Runs recognition for the command-line front: plain texts printed with the
// window's labels, or JSON lines in and out.
class RecognizeCommand
{
public:
    explicit RecognizeCommand(QList<ReplacementPair> replacements);

    // The ten fields of each text, one "label text" line each, a blank line
    // between texts.
    void printTexts(const QStringList &texts, const ExtractionOptions &options, QTextStream &out) const;

    // One output line per non-blank input line; a line that cannot be read
    // gives {"line": n, "error": ...}. Returns the number of failed records.
    int runJsonLines(QTextStream &in, QTextStream &out) const;

    // One input record to its output object (or an error object).
    QJsonObject recognizeRecord(const QByteArray &line, bool *ok) const;

    static QJsonObject resultToJson(const RecognitionResult &result);
    // The same object as one compact JSON line (no line break), written
    // directly: the bytes QJsonDocument gives for resultToJson, without
    // building the document for every text.
    static QByteArray resultToJsonLine(const RecognitionResult &result);

private:
    // Reads and recognises one record; the error object when it cannot.
    std::optional<RecognitionResult> recognizeLine(const QByteArray &line, QJsonObject *error) const;

    AddressRecognizer m_recognizer;
    QList<ReplacementPair> m_replacements;
};

} // namespace kdd::cli
